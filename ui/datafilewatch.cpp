#include "datafilewatch.h"

#include <QApplication>
#include <QFileInfo>

DataFileWatch::DataFileWatch(EntryStore *store, QObject *parent)
    : QObject(parent), store(store), path(QFileInfo(store->DataFilePath()).absoluteFilePath())
{
  settle.setSingleShot(true);
  settle.setInterval(SettleMs);
  connect(&settle, &QTimer::timeout, this, &DataFileWatch::settled);
  // The folder shows the file come back after a delete, or a rename onto it.
  watcher.addPath(QFileInfo(path).absolutePath());
  watchFile();
  connect(&watcher, &QFileSystemWatcher::fileChanged, this, &DataFileWatch::changed);
  connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &DataFileWatch::changed);
  // Unsaved changes given up: a change kept back until then is read now.
  connect(store, &EntryStore::textModifiedChanged, this, [this](bool modified) {
    if (!modified)
      changed();
  });
}

// A save by rename replaces the file, and the watch on the old one ends with it.
void DataFileWatch::watchFile()
{
  if (!watcher.files().contains(path) && QFileInfo::exists(path))
    watcher.addPath(path);
}

void DataFileWatch::changed()
{
  watchFile();
  CurrentDataFileStamp(path, lastLook);
  settle.start();
}

void DataFileWatch::settled()
{
  watchFile();
  DataFileStamp now;
  CurrentDataFileStamp(path, now);
  // Still being written, or a dialog of the program is open (a handler waits in it on the
  // records as they are): looked at again later.
  if (now != lastLook || QApplication::activeModalWidget()) {
    lastLook = now;
    settle.start();
    return;
  }
  const EntryStore::FileFollow result = store->FollowDataFile();
  if (result == EntryStore::FileFollow::Unsettled)
    changed();
  emit followed(result);
}
