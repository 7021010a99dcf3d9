#include "datafile.h"

#include "bytebuffer.h"
#include "entryrecord.h"
#include "twoparts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The end of what counts of `data`: its first NUL, or its end.
const char *endAtNul(QByteArrayView data, bool *stoppedAtNul)
{
  if (stoppedAtNul)
    *stoppedAtNul = false;
  const char *end = data.data() + data.size();
  if (data.isEmpty())
    return end;
  if (const void *nul = std::memchr(data.data(), '\0', size_t(data.size()))) {
    if (stoppedAtNul)
      *stoppedAtNul = static_cast<const char *>(nul) + 1 < end;
    end = static_cast<const char *>(nul);
  }
  return end;
}

// The first `c` in [from, end), or `end`.
const char *findOrEnd(const char *from, const char *end, char c)
{
  const void *p = from < end ? std::memchr(from, c, size_t(end - from)) : nullptr;
  return p ? static_cast<const char *>(p) : end;
}

// Calls `line(start, stop)` for each line in [begin, end), in order, until it returns false.
template <typename Line>
void forEachLine(const char *begin, const char *end, Line line)
{
  // Next CR and next LF are each searched for only once they have been passed, so a file
  // with CR LF ends costs two memchr runs per line.
  auto find = [end](const char *from, char c) { return findOrEnd(from, end, c); };
  const char *cr = find(begin, '\r');
  const char *lf = find(begin, '\n');
  const char *start = begin;
  while (start < end) {
    const char *stop = std::min(cr, lf);
    if (!line(start, stop) || stop == end)
      break;
    start = stop + 1;
    if (stop == cr && start == lf)
      ++start;
    if (cr < start)
      cr = find(start, '\r');
    if (lf < start)
      lf = find(start, '\n');
  }
}

// The first CR, LF or NUL in [p, end), or `end`: one look at each byte for all three.
const char *nextLineByte(const char *p, const char *end)
{
#ifdef __SSE2__
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i nul = _mm_setzero_si128();
  const auto hits = [&](const char *at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
    return quint64(unsigned(_mm_movemask_epi8(_mm_or_si128(ends, _mm_cmpeq_epi8(v, nul)))));
  };
  // Lines are hundreds of bytes long: most blocks of 64 hold no line end.
  for (; end - p >= 64; p += 64) {
    const quint64 mask = hits(p) | hits(p + 16) << 16 | hits(p + 32) << 32 | hits(p + 48) << 48;
    if (mask)
      return p + std::countr_zero(mask);
  }
  for (; end - p >= 16; p += 16)
    if (const quint64 mask = hits(p))
      return p + std::countr_zero(mask);
#endif
  for (; p < end; ++p)
    if (*p == '\r' || *p == '\n' || *p == '\0')
      return p;
  return end;
}

// The lines of the data as its bytes arrive, looked at once while they are still in the cache:
// each line's end becomes a NUL (so that a record is a piece of the buffer with the NUL a
// QByteArray needs), its place is noted, and on request its name's heads. The first NUL ends the
// data. Offsets rather than pointers: the buffer moves when the file turns out to be longer.
class LineSplitter {
public:
  // Splits the data from `from` on. A splitter for a part after the data's start is given the
  // byte before its part: unless that byte ended a line, the line under way belongs to the part
  // before, and this part's own lines begin after the first line end.
  LineSplitter(qsizetype from, std::optional<char> before, bool withHeads, size_t expectedLines)
      : at(from), lineStart(from), withHeads(withHeads)
  {
    if (before && *before != '\n') {
      afterCr = *before == '\r';
      skipping = !afterCr;
    }
    if (!skipping && !afterCr)
      first = from;
    places.reserve(expectedLines);
    if (withHeads) {
      heads.collation.reserve(expectedLines);
      heads.lower.reserve(expectedLines);
    }
  }

  // Splits what arrived up to `to`; after a NUL, or past the most lines read, nothing more.
  void feed(char *bytes, qsizetype to)
  {
    if (stopped())
      return;
    if (afterCr && at < to) {
      // A CR ended the last piece: an LF right after it is part of that line end.
      afterCr = false;
      if (bytes[at] == '\n')
        ++at;
      lineStart = at;
      first = first < 0 ? at : first;
    }
    const char *const end = bytes + to;
    for (const char *p = bytes + at; p < end;) {
      const char *const q = nextLineByte(p, end);
      if (q == end)
        break;
      if (*q == '\0') {
        nul = q - bytes;
        at = nul;
        return;
      }
      const bool cr = *q == '\r';
      if (skipping)
        skipping = false;
      else if (!endLine(bytes, q - bytes))
        return;
      p = q + 1;
      lineStart = p - bytes;
      if (cr && p == end) {
        afterCr = true;
        break;
      }
      if (cr && *p == '\n')
        lineStart = ++p - bytes;
      first = first < 0 ? lineStart : first;
    }
    at = to;
  }

  // The data ends at `end` (its first NUL, or what was read): the line under way ends there.
  void finish(char *bytes, qsizetype end)
  {
    if (!skipping && !tooMany && lineStart < end)
      endLine(bytes, end);
  }

  bool stopped() const { return nul >= 0 || tooMany; }
  // Where this part's first own line begins; -1 while that is not known.
  qsizetype firstLine() const { return first; }
  qsizetype scannedTo() const { return at; }

  // Takes the lines of the part after this one, which began where this one's last line ended.
  void append(LineSplitter &next)
  {
    places.insert(places.end(), next.places.begin(), next.places.end());
    LargeVector<RecordList::Place>().swap(next.places);
    for (auto [to, from] : {std::pair(&heads.collation, &next.heads.collation),
                            std::pair(&heads.lower, &next.heads.lower)}) {
      to->insert(to->end(), from->begin(), from->end());
      LargeVector<quint64>().swap(*from);
    }
    at = next.at;
    lineStart = next.lineStart;
    afterCr = next.afterCr;
    nul = next.nul;
    tooMany = next.tooMany || places.size() > size_t(MaxDataFileLines);
  }

  LargeVector<RecordList::Place> places;
  NameHeads heads;
  qsizetype nul = -1;    // the first NUL seen
  bool tooMany = false;  // more lines than are read

private:
  bool endLine(char *bytes, qsizetype stop)
  {
    if (places.size() >= size_t(MaxDataFileLines)) {
      tooMany = true;
      return false;
    }
    bytes[stop] = '\0';
    const qsizetype size = stop - lineStart;
    places.push_back({quint32(lineStart), quint32(size)});
    if (withHeads) {
      // The heads need the name's first 8 bytes at most, and where it ends if sooner.
      const char *line = bytes + lineStart;
      const qsizetype n = std::min<qsizetype>(size, sizeof(quint64));
      const void *mark = n > 0 ? std::memchr(line, EntryMark, size_t(n)) : nullptr;
      heads.add(QByteArrayView(line, mark ? static_cast<const char *>(mark) - line : n));
    }
    return true;
  }

  qsizetype at;         // looked at up to here
  qsizetype lineStart;  // the line under way
  qsizetype first = -1;
  bool withHeads;
  bool afterCr = false;   // the last byte looked at was a CR that ended a line
  bool skipping = false;  // still in the line that the part before splits
};

// About 300 bytes a record is usual; a guess only spares most of the regrowth.
size_t expectedLines(qsizetype bytes)
{
  return size_t(std::min<qsizetype>(bytes / 256 + 16, MaxDataFileLines));
}

#ifdef Q_OS_UNIX

DataFileStamp stampOf(const struct stat &st)
{
  DataFileStamp stamp;
  stamp.exists = true;
  stamp.device = quint64(st.st_dev);
  stamp.inode = quint64(st.st_ino);
  stamp.size = qint64(st.st_size);
  stamp.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

bool currentStamp(const QString &path, DataFileStamp &stamp)
{
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
    stamp = {};
    return errno == ENOENT;
  }
  stamp = stampOf(st);
  return true;
}

class FileDescriptor {
public:
  explicit FileDescriptor(int fd) : fd(fd) {}
  ~FileDescriptor()
  {
    if (fd >= 0)
      ::close(fd);
  }
  FileDescriptor(const FileDescriptor &) = delete;
  FileDescriptor &operator=(const FileDescriptor &) = delete;
  int get() const { return fd; }

private:
  int fd;
};

// Reads [from, to) of the file to the same offsets of `bytes`, in pieces that are split while
// they are still in the cache. Stops early at the file's end.
struct PartRead {
  qsizetype got = 0;  // bytes read
  bool failed = false;
};
PartRead readPart(int fd, char *bytes, qsizetype from, qsizetype to, LineSplitter &lines)
{
  PartRead part;
  qsizetype at = from;
  while (at < to) {
    const ssize_t n = ::pread(fd, bytes + at, size_t(std::min<qsizetype>(ReadPieceBytes, to - at)), off_t(at));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      part.failed = true;
      break;
    }
    if (n == 0)
      break;
    at += n;
    lines.feed(bytes, at);
  }
  part.got = at - from;
  return part;
}

// The file's bytes in one buffer of their own, split into lines as they come (`lines`; the line
// under way at the end is left to the caller). It is opened without waiting (a FIFO would hold
// open() until a writer came) and read only when it is a regular file (a device such as
// /dev/zero never ends).
DataFileContent::Status readWhole(const QString &path, QByteArray &data, std::optional<LineSplitter> &lines,
                                  DataFileStamp &stamp, bool withHeads)
{
  int raw;
  do
    raw = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (raw < 0 && errno == EINTR);
  if (raw < 0)
    return errno == ENOENT ? DataFileContent::Missing : DataFileContent::Unreadable;
  const FileDescriptor fd(raw);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxDataFileSize)
    return DataFileContent::Unreadable;

  // One byte to spare shows a file that grew since fstat; it then grows the buffer.
  const qsizetype size = qsizetype(st.st_size);
  data = LargeBuffer(size + 1);
  // A second part begins after a byte of the first.
  const qsizetype half = size >= std::max(TwoPartsMinimumBytes, 2LL) ? size / 2 : size;
  char *const bytes = data.data();
  // The first part's lines are kept for all of the file; the second part's join them.
  std::optional<LineSplitter> parts[2];
  parts[0].emplace(0, std::nullopt, withHeads, expectedLines(size));
  PartRead read[2];
  const auto readHalf = [&](int i) {
    if (i == 0) {
      read[0] = readPart(fd.get(), bytes, 0, half, *parts[0]);
      return;
    }
    if (half == size)
      return;
    // The byte before the second part tells whether a line begins where it does.
    char before;
    ssize_t n;
    do
      n = ::pread(fd.get(), &before, 1, off_t(half - 1));
    while (n < 0 && errno == EINTR);
    read[1].failed = n < 0;
    if (n != 1)
      return;  // the file shrank: the first part comes out short too
    parts[1].emplace(half, before, withHeads, expectedLines(size - half));
    read[1] = readPart(fd.get(), bytes, half, size, *parts[1]);
  };
  InTwoParts(readHalf, half < size);
  if (read[0].failed || read[1].failed)
    return DataFileContent::Unreadable;
  LineSplitter &split = *parts[0];
  qsizetype got = read[0].got;
  // A first part cut short means the file shrank meanwhile: what the second read is dropped.
  if (got == half && parts[1]) {
    LineSplitter &second = *parts[1];
    got += read[1].got;
    // The first part's last line goes on to where the second part's first line begins.
    if (second.firstLine() >= 0) {
      split.feed(bytes, second.firstLine());
      if (!split.stopped())
        split.append(second);
    } else {
      split.feed(bytes, second.nul >= 0 ? second.nul + 1 : second.scannedTo());
    }
  }
  for (;;) {
    if (got == data.size()) {
      if (got > MaxDataFileSize)
        return DataFileContent::Unreadable;
      data.resize(std::min<qsizetype>(2 * got, MaxDataFileSize + 1));
    }
    const PartRead more = readPart(fd.get(), data.data(), got, data.size(), split);
    if (more.failed)
      return DataFileContent::Unreadable;
    got += more.got;
    if (got < data.size())
      break;
  }
  data.resize(got);
  if (::fstat(fd.get(), &st) != 0)
    return DataFileContent::Unreadable;
  stamp = stampOf(st);
  lines = std::move(split);
  return DataFileContent::Read;
}

#else

bool currentStamp(const QString &path, DataFileStamp &stamp)
{
  const QFileInfo info(path);
  stamp = {};
  if (!info.exists())
    return true;
  stamp.exists = true;
  stamp.size = info.size();
  stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
  return true;
}

DataFileContent::Status readWhole(const QString &path, QByteArray &data, std::optional<LineSplitter> &lines,
                                  DataFileStamp &stamp, bool withHeads)
{
  const QFileInfo info(path);
  if (!info.exists())
    return DataFileContent::Missing;
  if (!info.isFile() || info.size() > MaxDataFileSize)
    return DataFileContent::Unreadable;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return DataFileContent::Unreadable;
  data = file.read(MaxDataFileSize + 1);
  if (file.error() != QFileDevice::NoError || data.size() > MaxDataFileSize)
    return DataFileContent::Unreadable;
  currentStamp(path, stamp);
  lines.emplace(0, std::nullopt, withHeads, expectedLines(data.size()));
  if (!data.isEmpty())
    lines->feed(data.data(), data.size());
  return DataFileContent::Read;
}

#endif

}  // namespace

bool CurrentDataFileStamp(const QString &path, DataFileStamp &stamp)
{
  return currentStamp(path, stamp);
}

QList<QByteArray> SplitDataLines(QByteArrayView data, bool *stoppedAtNul)
{
  const char *end = endAtNul(data, stoppedAtNul);
  QList<QByteArray> lines;
  forEachLine(data.data(), end, [&](const char *start, const char *stop) {
    lines.append(QByteArray(start, stop - start));
    return true;
  });
  return lines;
}

DataFileContent ReadDataFile(const QString &path, bool withHeads)
{
  DataFileContent content;
  try {
    QByteArray data;
    std::optional<LineSplitter> lines;
    content.status = readWhole(path, data, lines, content.stamp, withHeads);
    if (content.status != DataFileContent::Read)
      return content;
    // The records are places in the buffer rather than copies or pieces: 8 bytes each.
    const qsizetype nul = lines->nul;
    const bool cut = nul >= 0 && nul + 1 < data.size();
    if (!data.isEmpty())
      lines->finish(data.data(), nul >= 0 ? nul : data.size());
    if (lines->tooMany) {
      content.status = DataFileContent::Unreadable;
      return content;
    }
    content.records = RecordList(std::move(data), std::move(lines->places));
    content.heads = std::move(lines->heads);
    content.status = cut ? DataFileContent::CutAtNul : DataFileContent::Read;
  } catch (const std::bad_alloc &) {
    content.records = RecordList();
    content.heads = NameHeads();
    content.status = DataFileContent::Unreadable;
  }
  return content;
}

void RemoveStaleTemporaryFiles(const QString &path)
{
  const QFileInfo data(path);
  QDir dir = data.absoluteDir();
  const QRegularExpression pattern(
      QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(data.fileName())));
  const QStringList names = dir.entryList({data.fileName() + QStringLiteral(".??????")},
                                          QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  // A younger one may be another program's save under way (kwillo-cli, or a second window).
  const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-StaleTemporaryFileAge);
  for (const QString &name : names)
    if (pattern.match(name).hasMatch() && QFileInfo(dir, name).lastModified().toUTC() < stale)
      dir.remove(name);
}
