#pragma once
// Follows the data file while the window is open: when another program saves it, the store reads
// it again, or tells the user why not (EntryStore::FollowDataFile). The window's own saves leave
// the file as the store knows it, so they bring nothing. On Linux inotify tells when a writer has
// closed the file, so half a file is never read; elsewhere the file must stay as it is a moment.

#include "datafile.h"
#include "entrystore.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QTimer>

class QSocketNotifier;

class DataFileWatch : public QObject {
  Q_OBJECT
public:
  explicit DataFileWatch(EntryStore *store, QObject *parent = nullptr);
  ~DataFileWatch() override;

  // How long the file must stay as it is before it is read, where no close of a writer is told.
  static constexpr int SettleMs = 200;

signals:
  // After each look at a settled file, with what the store made of it.
  void followed(EntryStore::FileFollow result);

private:
  void changed();
  void settled();
  void follow();
  void watchFile();
  bool watchClosings();
  void readClosings();

  EntryStore *store;
  QString path;
  QFileSystemWatcher watcher;
  QTimer settle;
  QTimer stillWritten;  // a writer that keeps the file open this long is told of
  DataFileStamp lastLook;
  int inotify = -1;
  QSocketNotifier *closings = nullptr;
  // By inotify watch: the file's names in that folder. A symlink beside its target shares the
  // folder's watch with it, and both names count.
  QMultiHash<int, QByteArray> watchedNames;
};
