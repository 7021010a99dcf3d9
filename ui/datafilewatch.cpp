#include "datafilewatch.h"

#include "saveroad.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

DataFileWatch::DataFileWatch(EntryStore *store, QObject *parent)
    : QObject(parent), store(store), path(QFileInfo(store->DataFilePath()).absoluteFilePath())
{
  settle.setSingleShot(true);
  settle.setInterval(SettleMs);
  connect(&settle, &QTimer::timeout, this, &DataFileWatch::settled);
  stillWritten.setSingleShot(true);
  stillWritten.setInterval(WriterWaitMs);
  connect(&stillWritten, &QTimer::timeout, this, [this] { this->store->TellStillWritten(); });
  if (!watchClosings()) {
    // The folder shows the file come back after a delete, or a rename onto it.
    watcher.addPath(QFileInfo(path).absolutePath());
    watchFile();
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &DataFileWatch::changed);
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &DataFileWatch::changed);
  }
}

DataFileWatch::~DataFileWatch()
{
#ifdef Q_OS_LINUX
  if (inotify >= 0)
    ::close(inotify);
#endif
}

// The folders of the file (and of its target, when it is a symlink) hold every change of it: a
// write in place, its writer's close, a rename onto it, its removal.
bool DataFileWatch::watchClosings()
{
#ifdef Q_OS_LINUX
  inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify < 0)
    return false;
  const QFileInfo info(path);
  QList<QFileInfo> files{info};
  if (info.isSymLink())
    files.append(QFileInfo(info.symLinkTarget()));
  for (const QFileInfo &file : files) {
    const int wd = ::inotify_add_watch(inotify, QFile::encodeName(file.absolutePath()).constData(),
                                       IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                           IN_DELETE | IN_ATTRIB);
    if (wd >= 0)
      watchedNames.insert(wd, QFile::encodeName(file.fileName()));
  }
  if (watchedNames.isEmpty()) {
    ::close(inotify);
    inotify = -1;
    return false;
  }
  closings = new QSocketNotifier(inotify, QSocketNotifier::Read, this);
  connect(closings, &QSocketNotifier::activated, this, &DataFileWatch::readClosings);
  return true;
#else
  return false;
#endif
}

void DataFileWatch::readClosings()
{
#ifdef Q_OS_LINUX
  alignas(inotify_event) char buffer[8192];
  bool written = false;  // a write seen without its close
  bool done = false;     // a writer closed the file, or it was replaced or removed
  for (;;) {
    const ssize_t n = ::read(inotify, buffer, sizeof buffer);
    if (n <= 0)
      break;
    for (const char *p = buffer; p < buffer + n;) {
      const auto *event = reinterpret_cast<const inotify_event *>(p);
      p += sizeof(inotify_event) + event->len;
      if (event->mask & IN_Q_OVERFLOW) {
        done = true;
        continue;
      }
      if (event->len == 0 || !watchedNames.contains(event->wd, QByteArray(event->name)))
        continue;
      if (event->mask & IN_ISDIR) {
        done = true;  // a folder in its place, to be told of as unreadable
      } else if (event->mask & (IN_MODIFY | IN_CREATE)) {
        written = true;
        done = false;
      }
      if (event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE)) {
        written = false;
        done = true;
      }
      if (event->mask & IN_ATTRIB)
        done = true;  // a touch; during a write it waits for the close all the same
    }
  }
  if (written) {
    // Half a file is never read: it is read once its writer closes it.
    if (!stillWritten.isActive())
      stillWritten.start();
    return;
  }
  if (done) {
    stillWritten.stop();
    follow();
  }
#endif
}

// A save by rename replaces the file, and the watch on the old one ends with it.
void DataFileWatch::watchFile()
{
  if (!watcher.files().contains(path) && QFileInfo::exists(path))
    watcher.addPath(path);
}

void DataFileWatch::changed()
{
  if (inotify >= 0) {
    follow();
    return;
  }
  watchFile();
  CurrentDataFileStamp(path, lastLook);
  settle.start();
}

void DataFileWatch::settled()
{
  if (inotify >= 0) {
    follow();
    return;
  }
  watchFile();
  DataFileStamp now;
  CurrentDataFileStamp(path, now);
  // Still being written: looked at again later.
  if (now != lastLook) {
    lastLook = now;
    settle.start();
    return;
  }
  follow();
}

void DataFileWatch::follow()
{
  // A dialog of the program is open (a handler waits in it on the records as they are): looked
  // at again later.
  if (QApplication::activeModalWidget()) {
    settle.start();
    return;
  }
  const EntryStore::FileFollow result = store->FollowDataFile();
  // Changed again while it was read: with inotify the writer's next event brings the next look,
  // a moment later at the latest, never a read again at once.
  if (result == EntryStore::FileFollow::Unsettled)
    inotify >= 0 ? settle.start() : changed();
  else if (result == EntryStore::FileFollow::BeingWritten && !stillWritten.isActive())
    stillWritten.start();  // its writer's close brings the next look
  if (result != EntryStore::FileFollow::BeingWritten)
    stillWritten.stop();
  emit followed(result);
}
