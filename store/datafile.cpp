#include "datafile.h"

#include "bytebuffer.h"
#include "durablefile.h"
#include "twoparts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

#include <new>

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

// The first line's start at or after `from` (which is past the data's beginning), or `end`: the
// place after a line end, where CR LF counts as one. A line end just before `from` makes `from`
// a start.
const char *lineStartFrom(const char *from, const char *end)
{
  const char *at = from - 1;
  const char *lf = findOrEnd(at, end, '\n');
  // A CR before that LF ends a line first; CR LF ends it after the LF.
  if (const char *cr = findOrEnd(at, lf, '\r'); cr < lf)
    return cr + 1 < end && cr[1] == '\n' ? cr + 2 : cr + 1;
  return lf == end ? end : lf + 1;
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

// The file's stamp, or one that does not exist; false when it could not be looked at.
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

// Reads [from, to) of the file to the same offsets of `data`, in pieces that are looked at for a
// NUL while they are still in the cache. Stops early at the file's end.
struct PartRead {
  qsizetype got = 0;   // bytes read
  qsizetype nul = -1;  // offset of the first NUL read, or -1
  bool failed = false;
};
PartRead readPart(int fd, char *data, qsizetype from, qsizetype to)
{
  constexpr qsizetype Piece = 1 << 20;
  PartRead part;
  qsizetype at = from;
  while (at < to) {
    const ssize_t n = ::pread(fd, data + at, size_t(std::min(Piece, to - at)), off_t(at));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      part.failed = true;
      break;
    }
    if (n == 0)
      break;
    if (part.nul < 0)
      if (const void *nul = std::memchr(data + at, '\0', size_t(n)))
        part.nul = static_cast<const char *>(nul) - data;
    at += n;
  }
  part.got = at - from;
  return part;
}

// The file's bytes in one buffer of their own, and the offset of the first NUL in them (or -1).
// It is opened without waiting (a FIFO would hold open() until a writer came) and read only
// when it is a regular file (a device such as /dev/zero never ends).
DataFileContent::Status readWhole(const QString &path, QByteArray &data, qsizetype &firstNul,
                                  DataFileStamp &stamp)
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
  const qsizetype half = size >= TwoPartsMinimumBytes ? size / 2 : size;
  PartRead parts[2];
  char *const bytes = data.data();
  const auto readHalf = [&](int i) {
    parts[i] = i == 0 ? readPart(fd.get(), bytes, 0, half) : readPart(fd.get(), bytes, half, size);
  };
  InTwoParts(readHalf, half < size);
  if (parts[0].failed || parts[1].failed)
    return DataFileContent::Unreadable;
  // A first half cut short means the file shrank meanwhile: what the second read is dropped.
  const bool whole = parts[0].got == half;
  qsizetype got = whole ? half + parts[1].got : parts[0].got;
  firstNul = parts[0].nul >= 0 || !whole ? parts[0].nul : parts[1].nul;
  for (;;) {
    if (got == data.size()) {
      if (got > MaxDataFileSize)
        return DataFileContent::Unreadable;
      data.resize(std::min<qsizetype>(2 * got, MaxDataFileSize + 1));
    }
    const PartRead more = readPart(fd.get(), data.data(), got, data.size());
    if (more.failed)
      return DataFileContent::Unreadable;
    if (firstNul < 0)
      firstNul = more.nul;
    got += more.got;
    if (got < data.size())
      break;
  }
  data.resize(got);
  if (::fstat(fd.get(), &st) != 0)
    return DataFileContent::Unreadable;
  stamp = stampOf(st);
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

DataFileContent::Status readWhole(const QString &path, QByteArray &data, qsizetype &firstNul,
                                  DataFileStamp &stamp)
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
  firstNul = data.indexOf('\0');
  currentStamp(path, stamp);
  return DataFileContent::Read;
}

#endif

}  // namespace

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

DataFileContent ReadDataFile(const QString &path)
{
  DataFileContent content;
  try {
    QByteArray data;
    qsizetype firstNul = -1;
    content.status = readWhole(path, data, firstNul, content.stamp);
    if (content.status != DataFileContent::Read)
      return content;
    // The records are places in the buffer rather than copies or pieces: 8 bytes each. Each
    // line's end (or the NUL that cut the data, or the buffer's own) becomes a NUL, so that a
    // record handed out later is a piece of the buffer with the NUL a QByteArray needs.
    char *bytes = data.isEmpty() ? nullptr : data.data();
    const char *end = bytes + (firstNul >= 0 ? firstNul : data.size());
    const bool cut = firstNul >= 0 && firstNul + 1 < data.size();
    // A large file is split in two parts at once, the second beginning at a line's start.
    const char *middle = end - bytes >= TwoPartsMinimumBytes ? lineStartFrom(bytes + (end - bytes) / 2, end) : end;
    LargeVector<RecordList::Place> parts[2];
    const auto split = [&](int i) {
      LargeVector<RecordList::Place> &places = parts[i];
      const char *from = i == 0 ? bytes : middle;
      const char *to = i == 0 ? middle : end;
      if (from == to)
        return;
      // About 300 bytes a record is usual; a guess only spares most of the regrowth.
      places.reserve(size_t(std::min<qsizetype>((to - from) / 256 + 16, MaxDataFileLines)));
      forEachLine(from, to, [&](const char *start, const char *stop) {
        if (qsizetype(places.size()) > MaxDataFileLines)
          return false;
        bytes[stop - bytes] = '\0';
        places.push_back({quint32(start - bytes), quint32(stop - start)});
        return true;
      });
    };
    InTwoParts(split, middle < end);
    if (qsizetype(parts[0].size() + parts[1].size()) > MaxDataFileLines) {
      content.status = DataFileContent::Unreadable;
      return content;
    }
    parts[0].insert(parts[0].end(), parts[1].begin(), parts[1].end());
    LargeVector<RecordList::Place>().swap(parts[1]);
    content.records = RecordList(std::move(data), std::move(parts[0]));
    content.status = cut ? DataFileContent::CutAtNul : DataFileContent::Read;
  } catch (const std::bad_alloc &) {
    content.records = RecordList();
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
  for (const QString &name : names)
    if (pattern.match(name).hasMatch())
      dir.remove(name);
}

namespace {

// The stamp the file will have once `file` is committed.
DataFileStamp committedStamp(QSaveFile &file, const QString &path)
{
  DataFileStamp stamp;
#ifdef Q_OS_UNIX
  struct stat st;
  if (::fstat(file.handle(), &st) == 0)
    return stampOf(st);
#else
  Q_UNUSED(file);
#endif
  currentStamp(path, stamp);
  return stamp;
}

// Whether the file may be replaced: it is gone, or it is still the one this copy last saw.
DataFileWrite checkUnchanged(const QString &path, const DataFileStamp *known)
{
  if (!known)
    return DataFileWrite::Written;
  DataFileStamp now;
  if (!currentStamp(path, now))
    return DataFileWrite::CannotCreate;
  return !now.exists || now == *known ? DataFileWrite::Written : DataFileWrite::Changed;
}

}  // namespace

namespace {

template <typename Records>
DataFileWrite writeRecords(const QString &path, const Records &records, DataFileStamp *stamp)
{
  if (const DataFileWrite check = checkUnchanged(path, stamp); check != DataFileWrite::Written)
    return check;

  // The records go out in large pieces of our own; the file itself stays unbuffered so that
  // every failed write shows at once.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return DataFileWrite::CannotCreate;

  constexpr qsizetype ChunkSize = 1 << 20;
  QByteArray chunk;
  chunk.reserve(ChunkSize);
  auto writeChunk = [&] {
    const bool ok = file.write(chunk) == chunk.size();
    chunk.resize(0);
    return ok;
  };
  for (const QByteArray &record : records) {
    if (chunk.size() + record.size() + 2 > ChunkSize && !chunk.isEmpty() && !writeChunk())
      return DataFileWrite::WriteError;
    if (record.size() + 2 > ChunkSize) {
      if (file.write(record) != record.size())
        return DataFileWrite::WriteError;
    } else {
      chunk.append(record);
    }
    chunk.append("\r\n", 2);
  }
  if (!chunk.isEmpty() && !writeChunk())
    return DataFileWrite::WriteError;
  if (!file.flush() || !SyncToDisk(file))
    return DataFileWrite::WriteError;
  // Looked at again just before the rename: the write took time.
  if (const DataFileWrite check = checkUnchanged(path, stamp); check != DataFileWrite::Written)
    return check;
  const DataFileStamp written = committedStamp(file, path);
  if (!file.commit())
    return DataFileWrite::WriteError;
  SyncFolderOf(path);
  if (stamp)
    *stamp = written;
  return DataFileWrite::Written;
}

}  // namespace

DataFileWrite WriteDataFile(const QString &path, const QList<QByteArray> &records, DataFileStamp *stamp)
{
  return writeRecords(path, records, stamp);
}

DataFileWrite WriteDataFile(const QString &path, const RecordList &records, DataFileStamp *stamp)
{
  return writeRecords(path, records, stamp);
}
