#include "datafile.h"

#include "bytebuffer.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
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

// Calls `line(start, stop)` for each line in [begin, end), in order.
template <typename Line>
void forEachLine(const char *begin, const char *end, Line line)
{
  // Next CR and next LF are each searched for only once they have been passed, so a file
  // with CR LF ends costs two memchr runs per line.
  auto find = [end](const char *from, char c) {
    const void *p = from < end ? std::memchr(from, c, size_t(end - from)) : nullptr;
    return p ? static_cast<const char *>(p) : end;
  };
  const char *cr = find(begin, '\r');
  const char *lf = find(begin, '\n');
  const char *start = begin;
  while (start < end) {
    const char *stop = std::min(cr, lf);
    line(start, stop);
    if (stop == end)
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

// The file's bytes in one buffer of their own.
bool readWhole(QFile &file, QByteArray &data)
{
  const qint64 size = file.size();
  if (size > 0) {
    data = LargeBuffer(size);
    const qint64 got = file.read(data.data(), size);
    if (got < 0)
      return false;
    data.resize(got);  // another program may have cut the file since we asked its size
  }
  // ... or made it longer; and some files tell no size beforehand.
  const QByteArray rest = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return false;
  if (!rest.isEmpty())
    data += rest;
  return true;
}

}  // namespace

QList<QByteArray> SplitDataLines(QByteArrayView data, bool *stoppedAtNul)
{
  const char *end = endAtNul(data, stoppedAtNul);
  QList<QByteArray> lines;
  forEachLine(data.data(), end, [&](const char *start, const char *stop) {
    lines.append(QByteArray(start, stop - start));
  });
  return lines;
}

DataFileContent ReadDataFile(const QString &path)
{
  DataFileContent content;
  if (!QFile::exists(path))
    return content;
  content.status = DataFileContent::Unreadable;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
    return content;
  QByteArray data;
  if (!readWhole(file, data))
    return content;
  // The records are pieces of the buffer rather than copies: half the memory to touch. Each
  // line's end (or the NUL that cut the data, or the buffer's own) becomes its piece's NUL.
  char *bytes = data.isEmpty() ? nullptr : data.data();
  bool cut = false;
  const char *end = endAtNul(QByteArrayView(bytes, data.size()), &cut);
  forEachLine(bytes, end, [&](const char *start, const char *stop) {
    bytes[stop - bytes] = '\0';
    content.records.append(SharedPiece(data, start, stop - start));
  });
  content.status = cut ? DataFileContent::CutAtNul : DataFileContent::Read;
  return content;
}

namespace {

// QSaveFile syncs before its rename but ignores a failed sync; a disk that fills up only when
// the data reaches it must still count as a failed write.
bool syncToDisk(QSaveFile &file)
{
#ifdef Q_OS_UNIX
  return ::fsync(file.handle()) == 0;
#else
  Q_UNUSED(file);
  return true;
#endif
}

}  // namespace

DataFileWrite WriteDataFile(const QString &path, const QList<QByteArray> &records)
{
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
  if (!file.flush() || !syncToDisk(file) || !file.commit())
    return DataFileWrite::WriteError;
  return DataFileWrite::Written;
}
