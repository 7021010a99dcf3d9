#pragma once
// Follows the data file while the window is open: when another program saves it, the store reads
// it again, or tells the user why not (EntryStore::FollowDataFile). The window's own saves leave
// the file as the store knows it, so they bring nothing.

#include "datafile.h"
#include "entrystore.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

class DataFileWatch : public QObject {
  Q_OBJECT
public:
  explicit DataFileWatch(EntryStore *store, QObject *parent = nullptr);

  // How long the file must stay as it is before it is read: another program may write it in steps.
  static constexpr int SettleMs = 200;

signals:
  // After each look at a settled file, with what the store made of it.
  void followed(EntryStore::FileFollow result);

private:
  void changed();
  void settled();
  void watchFile();

  EntryStore *store;
  QString path;
  QFileSystemWatcher watcher;
  QTimer settle;
  DataFileStamp lastLook;
};
