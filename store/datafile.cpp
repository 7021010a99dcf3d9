#include "datafile.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QList<QByteArray> SplitDataLines(QByteArrayView data, bool *stoppedAtNul)
{
  if (stoppedAtNul)
    *stoppedAtNul = false;
  if (data.isEmpty())
    return {};
  const char *begin = data.data();
  const char *end = begin + data.size();
  if (const void *nul = std::memchr(begin, '\0', size_t(data.size()))) {
    if (stoppedAtNul)
      *stoppedAtNul = static_cast<const char *>(nul) + 1 < end;
    end = static_cast<const char *>(nul);
  }

  // Next CR and next LF are each searched for only once they have been passed, so a file
  // with CR LF ends costs two memchr runs per line.
  auto find = [end](const char *from, char c) {
    const void *p = from < end ? std::memchr(from, c, size_t(end - from)) : nullptr;
    return p ? static_cast<const char *>(p) : end;
  };
  QList<QByteArray> lines;
  const char *cr = find(begin, '\r');
  const char *lf = find(begin, '\n');
  const char *start = begin;
  while (start < end) {
    const char *stop = std::min(cr, lf);
    lines.append(QByteArray(start, stop - start));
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
  return lines;
}

DataFileContent ReadDataFile(const QString &path)
{
  DataFileContent content;
  if (!QFile::exists(path))
    return content;
  content.status = DataFileContent::Unreadable;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return content;
  const QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return content;
  bool cut = false;
  content.records = SplitDataLines(data, &cut);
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
