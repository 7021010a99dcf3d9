/*
 * Syncs a written file, and separately its folder, on Unix; elsewhere both calls do nothing.
 */
#include "durablefile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

bool SyncToDisk(QSaveFile &file)
{
#ifdef Q_OS_UNIX
  // Call after flush() and before commit(), which closes this handle.
  return ::fsync(file.handle()) == 0;
#else
  Q_UNUSED(file);
  return true;
#endif
}

void SyncFolderOf(const QString &filePath)
{
#ifdef Q_OS_UNIX
  // A bare file name gives the current folder.
  const QByteArray folder = QFile::encodeName(QFileInfo(filePath).absolutePath());
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
#else
  Q_UNUSED(filePath);
#endif
}
