#include "datafile.h"

#include "bytebuffer.h"
#include "datascan.h"
#include "datasource.h"
#include "entryrecord.h"
#include "twoparts.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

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

// The lines of the data as its bytes arrive, looked at once while they are still in the cache:
// each line's end becomes a NUL (so that a record is a piece of the buffer with the NUL a
// QByteArray needs), its place is noted, and on request its name's heads. The first NUL ends the
// data. Offsets rather than pointers: the buffer moves when the file turns out to be longer.
class LineSplitter {
public:
  // Splits the data from `from` on, a line's start.
  LineSplitter(qsizetype from, bool withHeads, size_t expectedLines)
      : at(from), lineStart(from), withHeads(withHeads)
  {
    places.reserve(expectedLines);
    if (withHeads) {
      heads.collation.reserve(expectedLines);
      heads.lower.reserve(expectedLines);
    }
  }

  // Splits what arrived up to `to`; after a NUL, or past the most lines read, nothing more.
  void feed(char *bytes, qsizetype to)
  {
    if (stopped() || at >= to)
      return;
    if (afterCr) {
      // A CR ended the last piece: an LF right after it is part of that line end.
      afterCr = false;
      if (bytes[at] == '\n')
        ++at;
      lineStart = at;
    }
    qsizetype limit = to;
    if (const void *z = at < to ? std::memchr(bytes + at, '\0', size_t(to - at)) : nullptr)
      limit = nul = static_cast<const char *>(z) - bytes;
    const char *const end = bytes + limit;
    // A line's end becomes its NUL only once the walk has looked at it and gone past.
    char *ended = nullptr;
    ForEachDataLine(bytes + at, end, [&](const char *, const char *stop) {
      if (stop == end)  // the line under way
        return true;
      if (ended)
        *ended = '\0';
      if (!endLine(bytes, stop - bytes))
        return false;
      ended = bytes + (stop - bytes);
      lineStart = stop + 1 - bytes;
      if (*stop == '\r' && stop + 1 == end)
        afterCr = nul < 0;
      else if (*stop == '\r' && stop[1] == '\n')
        ++lineStart;
      return true;
    });
    if (ended)
      *ended = '\0';
    at = limit;
  }

  // The data ends at `end` (its first NUL, or what was read): the line under way ends there.
  void finish(char *bytes, qsizetype end)
  {
    if (!tooMany && lineStart < end && endLine(bytes, end))
      bytes[end] = '\0';
  }

  bool stopped() const { return nul >= 0 || tooMany; }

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
  // Notes the line from lineStart to `stop`; false past the most lines read.
  bool endLine(const char *bytes, qsizetype stop)
  {
    if (places.size() >= size_t(MaxDataFileLines)) {
      tooMany = true;
      return false;
    }
    const qsizetype size = stop - lineStart;
    places.push_back({quint32(lineStart), quint32(size)});
    // The heads need the name's first 8 bytes at most.
    if (withHeads)
      heads.add(EntryNameView(QByteArrayView(bytes + lineStart, std::min<qsizetype>(size, sizeof(quint64)))));
    return true;
  }

  qsizetype at;         // looked at up to here
  qsizetype lineStart;  // the line under way
  bool withHeads;
  bool afterCr = false;  // the last byte looked at was a CR that ended a line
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

#endif

// Reads [from, to) of the file to the same offsets of `bytes`, in pieces that are split while
// they are still in the cache. Stops early at the file's end.
struct PartRead {
  qsizetype got = 0;  // bytes read
  bool failed = false;
};
PartRead readPart(DataSource &source, char *bytes, qsizetype from, qsizetype to, LineSplitter &lines)
{
  PartRead part;
  qsizetype at = from;
  while (at < to) {
    int error = 0;
    const qint64 n = source.readAt(bytes + at, size_t(std::min<qsizetype>(ReadPieceBytes, to - at)), at, error);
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
// under way at the end is left to the caller); a large file in two parts at once, the second
// from the first line start after the middle.
DataFileContent::Status readWhole(const QString &path, QByteArray &data, std::optional<LineSplitter> &lines,
                                  DataFileStamp &stamp, bool withHeads)
{
  DataSource source;
  qint64 fileSize = 0;
  int error = 0;
  switch (source.open(path, fileSize, error)) {
  case DataScan::Read:
    break;
  case DataScan::Missing:
    return DataFileContent::Missing;
  default:
    return DataFileContent::Unreadable;
  }

  // One byte to spare shows a file that grew since it was opened; it then grows the buffer.
  const qsizetype size = qsizetype(fileSize);
  data = LargeBuffer(size + 1);
  const qsizetype middle = DataSource::canReadInTwoParts() && size >= std::max(TwoPartsMinimumBytes, 2LL)
                               ? qsizetype(source.lineStartFrom(size / 2, size))
                               : size;
  char *const bytes = data.data();
  // The first part's lines are kept for all of the file; the second part's join them.
  std::optional<LineSplitter> parts[2];
  parts[0].emplace(0, withHeads, expectedLines(size));
  PartRead read[2];
  InTwoParts([&](int i) {
    if (i == 0) {
      read[0] = readPart(source, bytes, 0, middle, *parts[0]);
    } else if (middle < size) {
      parts[1].emplace(middle, withHeads, expectedLines(size - middle));
      read[1] = readPart(source, bytes, middle, size, *parts[1]);
    }
  }, middle < size);
  if (read[0].failed || read[1].failed)
    return DataFileContent::Unreadable;
  LineSplitter &split = *parts[0];
  qsizetype got = read[0].got;
  // A first part cut short means the file shrank meanwhile: what the second read is dropped.
  if (got == middle && parts[1]) {
    got += read[1].got;
    if (!split.stopped())
      split.append(*parts[1]);
  }
  for (;;) {
    if (got == data.size()) {
      if (got > MaxDataFileSize)
        return DataFileContent::Unreadable;
      data.resize(std::min<qsizetype>(2 * got, MaxDataFileSize + 1));
    }
    const PartRead more = readPart(source, data.data(), got, data.size(), split);
    if (more.failed)
      return DataFileContent::Unreadable;
    got += more.got;
    if (got < data.size())
      break;
  }
  data.resize(got);
#ifdef Q_OS_UNIX
  struct stat st;
  if (::fstat(source.handle(), &st) != 0)
    return DataFileContent::Unreadable;
  stamp = stampOf(st);
#else
  currentStamp(path, stamp);
#endif
  lines = std::move(split);
  return DataFileContent::Read;
}

}  // namespace

bool CurrentDataFileStamp(const QString &path, DataFileStamp &stamp)
{
  return currentStamp(path, stamp);
}

QList<QByteArray> SplitDataLines(QByteArrayView data, bool *stoppedAtNul)
{
  const char *end = endAtNul(data, stoppedAtNul);
  QList<QByteArray> lines;
  ForEachDataLine(data.data(), end, [&](const char *start, const char *stop) {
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
