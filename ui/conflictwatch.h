#pragma once
// Tells the user of the conflict copies that sync tools leave beside the data file when two
// machines saved it at once: each copy once, when the window starts or when it appears, with
// what it holds that the data file does not and how to bring that in.

#include "entrystore.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QTimer>

class QWidget;

class ConflictCopyWatch : public QObject {
  Q_OBJECT
public:
  // The message box's parent is `window` once it is shown.
  ConflictCopyWatch(EntryStore *store, QWidget *window);

  // How long the folder must rest before it is looked at: a copy may be written in steps.
  static constexpr int SettleMs = 300;

  // The text told of a copy: its name, what only it holds, what differs, and the command.
  static QString Message(const QString &dataFilePath, const QString &copyName, qsizetype onlyThere,
                         qsizetype differing);

signals:
  // After the user was told of this copy (its file name).
  void told(const QString &copyName);

private:
  void look();

  EntryStore *store;
  QWidget *window;
  QFileSystemWatcher watcher;
  QTimer settle;
  QSet<QString> toldOf;
  bool telling = false;
  bool lookAgain = false;  // the folder changed while a message was open
};
