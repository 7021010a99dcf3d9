#include "datascan.h"

#include "bytebuffer.h"
#include "datafile.h"
#include "datasource.h"
#include "twoparts.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

LineEndSearch DataLineEndSearch = [] {
#ifdef KWILLO_DATALINES_X86
  __builtin_cpu_init();  // static initializers may run before the one that fills what the next line reads
  return __builtin_cpu_supports("avx2") ? LineEndSearch::Avx2 : LineEndSearch::Memchr;
#else
  return LineEndSearch::Memchr;
#endif
}();

namespace {

// Small enough to stay in the cache between its read and its scan.
constexpr size_t Piece = 256 << 10;

// The end of the whole lines among `size` bytes that more bytes may follow: after the last LF,
// or after a later CR that is not the last byte (an LF after it would belong to it).
size_t wholeLinesEnd(const char *data, size_t size)
{
  for (size_t i = size; i > 0; --i) {
    if (data[i - 1] == '\n' || (data[i - 1] == '\r' && i < size))
      return i;
  }
  return 0;
}

struct PartEnd {
  int error = -1;  // set when reading failed
  qint64 nulAt = -1;
  bool stopped = false;
};

// Reads [from, to) and hands out its whole lines.
PartEnd scanPart(DataSource &source, int part, qint64 from, qint64 to, const DataBlock &block,
                 std::atomic<int> &stopFrom)
{
  PartEnd result;
  // Grown for a line longer than it.
  UnsetLargeVector<char> buffer;
  const size_t piece = size_t(std::clamp<qint64>(to - from, 1, qint64(Piece)));
  // A whole piece in one huge page where there are any: one fault, not one per 4 KiB.
  if (piece == Piece)
    buffer.reserve(WholeHugePages(Piece));
  buffer.resize(piece);
  size_t have = 0;  // the start of a line whose end has not been read yet
  qint64 at = from;
  for (bool end = false; !end;) {
    if (stopFrom.load(std::memory_order_relaxed) <= part) {
      result.stopped = true;
      return result;
    }
    if (have == buffer.size())  // a line longer than the buffer
      buffer.resize(2 * buffer.size());
    char *fresh = buffer.data() + have;
    const size_t want = size_t(std::min<qint64>(qint64(buffer.size() - have), to - at));
    int error = 0;
    qint64 n = want > 0 ? source.readAt(fresh, want, at, error) : 0;
    if (n < 0) {
      result.error = error;
      return result;
    }
    end = n == 0;
    if (const void *nul = n > 0 ? std::memchr(fresh, '\0', size_t(n)) : nullptr) {
      n = static_cast<const char *>(nul) - fresh;
      result.nulAt = at + n;
      end = true;
    }
    have += size_t(n);
    at += n;
    const size_t whole = end ? have : wholeLinesEnd(buffer.data(), have);
    if (whole > 0 && !block(part, buffer.data(), buffer.data() + whole)) {
      result.stopped = true;
      return result;
    }
    std::memmove(buffer.data(), buffer.data() + whole, have - whole);
    have -= whole;
  }
  return result;
}

}  // namespace

DataScan ScanDataFile(const QString &path, bool twoParts, const DataBlock &block,
                      const std::function<void(qint64 size)> &opened)
{
  DataScan scan;
  DataSource source;
  qint64 size = 0;
  scan.status = source.open(path, size, scan.error);
  if (scan.status != DataScan::Read)
    return scan;

  const qint64 middle = twoParts && DataSource::canReadInTwoParts() && size >= TwoPartsMinimumBytes
                            ? source.lineStartFrom(size / 2, size)
                            : size;
  const bool inTwo = middle < size;
  if (opened)
    opened(size);
  std::atomic<int> stopFrom{2};
  PartEnd ends[2];
  const auto work = [&](int part) {
    if (part == 1 && !inTwo)
      return;
    ends[part] = scanPart(source, part, part == 0 ? 0 : middle, part == 0 && inTwo ? middle : size, block, stopFrom);
    // A part stopped by its blocks, or ended by a NUL, makes the parts after it needless.
    if (ends[part].stopped || ends[part].nulAt >= 0) {
      int current = stopFrom.load();
      while (current > part + 1 && !stopFrom.compare_exchange_weak(current, part + 1)) {
      }
    }
  };
  InTwoParts(work, inTwo);

  const int last = inTwo && !ends[0].stopped && ends[0].nulAt < 0 ? 1 : 0;
  scan.secondPartCounts = last == 1;
  for (int part = 0; part <= last; ++part) {
    if (ends[part].error >= 0) {
      scan.status = DataScan::Unreadable;
      scan.error = ends[part].error;
      return scan;
    }
    if (ends[part].nulAt >= 0) {
      scan.nulAt = ends[part].nulAt;
      // A NUL that is the file's last byte hides nothing.
      if (scan.nulAt + 1 < size)
        scan.status = DataScan::CutAtNul;
    }
  }
  return scan;
}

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
  std::vector<char> window(size_t(std::clamp<qint64>(size - from + 1, 2, 4 << 10)));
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
