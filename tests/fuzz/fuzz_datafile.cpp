// The data file's reader on arbitrary bytes: the splitter against a plain byte-by-byte model,
// ReadDataFile against the splitter, and the round trip: a loaded file, written and read again,
// gives the same records.
#include "saveroad.h"
#include "fuzzcheck.h"
#include "twoparts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstring>
#include <utility>

namespace {

// Lines end at CR LF, CR or LF; an unended last line counts; a NUL ends the data.
QList<QByteArray> modelLines(QByteArrayView data)
{
  QList<QByteArray> lines;
  QByteArray line;
  bool open = false;
  for (qsizetype i = 0; i < data.size() && data[i] != '\0'; ++i) {
    const char c = data[i];
    if (c == '\r' || c == '\n') {
      lines.append(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
        ++i;
    } else {
      line.append(c);
      open = true;
    }
  }
  if (open)
    lines.append(line);
  return lines;
}

// Each run writes two files; on tmpfs the syncs of WriteDataFile cost next to nothing.
const QTemporaryDir &scratch()
{
  static const QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                     ? QStringLiteral("/dev/shm/kwillo-fuzz-XXXXXX")
                                     : QDir::tempPath() + QStringLiteral("/kwillo-fuzz-XXXXXX"));
  FUZZ_CHECK(dir.isValid());
  return dir;
}

void writeRaw(const QString &path, QByteArrayView bytes)
{
  QFile file(path);
  FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  FUZZ_CHECK(file.write(bytes.data(), bytes.size()) == bytes.size());
}

QByteArray readRaw(const QString &path)
{
  QFile file(path);
  FUZZ_CHECK(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// The records share one buffer: each must still end in its own NUL and hold none.
void checkRecords(const QList<QByteArray> &records)
{
  for (const QByteArray &record : records)
    FUZZ_CHECK(std::strlen(record.constData()) == size_t(record.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const QByteArrayView bytes = FuzzBytes(data, size);
  const qsizetype nul = bytes.indexOf('\0');
  const bool dataAfterNul = nul >= 0 && nul + 1 < bytes.size();

  bool cut = !dataAfterNul;
  const QList<QByteArray> lines = SplitDataLines(bytes, &cut);
  FUZZ_CHECK(cut == dataAfterNul);
  FUZZ_CHECK(lines == modelLines(bytes));
  FUZZ_CHECK(SplitDataLines(bytes) == lines);

  const QString loaded = scratch().filePath(QStringLiteral("loaded.dat"));
  writeRaw(loaded, bytes);
  const DataFileContent first = ReadDataFile(loaded);
  FUZZ_CHECK(first.status == (dataAfterNul ? DataFileContent::CutAtNul : DataFileContent::Read));
  FUZZ_CHECK(first.records.toList() == lines);
  checkRecords(first.records.toList());
  // Read in tiny pieces and in two parts, the edges of both fall everywhere in the data.
  const qsizetype pieceBytes = std::exchange(ReadPieceBytes, 1 + qsizetype(size % 5));
  const long long twoPartsBytes = std::exchange(TwoPartsMinimumBytes, 1);
  const DataFileContent pieces = ReadDataFile(loaded, true);
  ReadPieceBytes = pieceBytes;
  TwoPartsMinimumBytes = twoPartsBytes;
  FUZZ_CHECK(pieces.status == first.status);
  FUZZ_CHECK(pieces.records.toList() == lines);
  FUZZ_CHECK(pieces.heads.lower.size() == size_t(lines.size()));
  checkRecords(pieces.records.toList());

  const QString saved = scratch().filePath(QStringLiteral("saved.dat"));
  FUZZ_CHECK(WriteDataFile(saved, first.records) == DataFileWrite::Written);
  FUZZ_CHECK(readRaw(saved) == (lines.isEmpty() ? QByteArray() : lines.join("\r\n") + "\r\n"));
  const DataFileContent again = ReadDataFile(saved);
  FUZZ_CHECK(again.status == DataFileContent::Read);
  FUZZ_CHECK(again.records.toList() == lines);
  checkRecords(again.records.toList());

  // A record written to gets memory of its own: the other records keep their bytes, also when
  // the one written to is the last piece left of the shared buffer.
  QList<QByteArray> records = ReadDataFile(saved).records.toList();
  if (!records.isEmpty()) {
    records.first().append('x');
    FUZZ_CHECK(records.first() == lines.first() + 'x');
    FUZZ_CHECK(records.sliced(1) == lines.sliced(1));
    checkRecords(records);
    QByteArray last = records.takeLast();
    records.clear();
    last.append("yz");
    FUZZ_CHECK(last == lines.last() + (lines.size() == 1 ? "xyz" : "yz"));
    checkRecords({last});
  }
  return 0;
}
