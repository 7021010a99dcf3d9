/*
 * Opens one regular file and serves positioned reads from it. On Unix every read passes its own
 * offset to pread, so several threads can read through the one descriptor at once; elsewhere a
 * seek and a read share the QFile's position, so reads must go one at a time. open() has to
 * succeed first; lineStartFrom then uses readAt to move a rough split point to a line start.
 */
#include "datasource.h"

#include "datafile.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

DataSource::~DataSource()
{
#ifdef Q_OS_UNIX
  if (fd >= 0)
    ::close(fd);
#endif
}

DataScan::Status DataSource::open(const QString &path, qint64 &size, int &error)
{
#ifdef Q_OS_UNIX
  do
    fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    error = errno;
    return error == ENOENT ? DataScan::Missing : DataScan::Unreadable;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error = errno;
    return DataScan::Unreadable;
  }
  if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : 0;
    return DataScan::Unreadable;
  }
  size = qint64(st.st_size);
#else
  const QFileInfo info(path);
  if (!info.exists())
    return DataScan::Missing;
  file.setFileName(path);
  if (!info.isFile() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return DataScan::Unreadable;
  size = file.size();
#endif
  return size > MaxDataFileSize ? DataScan::TooLarge : DataScan::Read;
}

qint64 DataSource::readAt(char *to, size_t size, qint64 at, int &error)
{
#ifdef Q_OS_UNIX
  for (;;) {
    const ssize_t n = ::pread(fd, to, size, off_t(at));
    if (n >= 0)
      return n;
    if (errno != EINTR) {
      error = errno;
      return -1;
    }
  }
#else
  error = 0;
  return file.seek(at) ? file.read(to, qint64(size)) : -1;
#endif
}

qint64 DataSource::lineStartFrom(qint64 from, qint64 size)
{
  // At least 2 bytes, so that a CR and the byte after it fit in one read.
  std::vector<char> window(size_t(std::clamp<qint64>(size - from + 1, 2, 4 << 10)));
  // From one byte early, so that a line end just before `from` makes `from` itself the answer: in
  // "ab", LF, "cd" with from 3, the read at 2 finds the LF and returns 3.
  qint64 at = from - 1;
  while (at < size) {
    int error = 0;
    const qint64 n = readAt(window.data(), window.size(), at, error);
    if (n <= 0)
      break;
    const char *w = window.data();
    qint64 i = 0;
    while (i < n && w[i] != '\n' && w[i] != '\r')
      ++i;
    if (i == n) {
      at += n;
    } else if (w[i] == '\n') {
      return at + i + 1;
    } else if (i + 1 < n) {
      return at + i + (w[i + 1] == '\n' ? 2 : 1);
    } else if (at + i + 1 >= size) {
      break;
    } else {
      at += i;  // the window ends at this CR: read on from it, to see what follows
    }
  }
  return size;
}
