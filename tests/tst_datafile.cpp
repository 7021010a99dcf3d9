/*
 * Checks how a data file is split into records, read from disk and written back. The split tests
 * compare SplitDataLines with fixed answers; the tests of large files and small pieces then use
 * that function as the yardstick for ReadDataFile, so a wrong rule should show in the split rows
 * first. The write tests compare the bytes on disk, and what else lies in the folder, after
 * success and after failure. TwoPartsMinimumBytes and ReadPieceBytes are globals that steer the
 * reader: initTestCase lowers the first for the whole run, and a test that changes either must put
 * it back. Files are made in a temporary folder of the test's own.
 */
#include "cp1250.h"
#include "saveroad.h"
#include "entryrecord.h"
#include "twoparts.h"
#include "tst_tmpfs.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Lines = QList<QByteArray>;

}  // namespace

// Qt Test runs the private slots in the order declared here, initTestCase first, and pairs each
// "_data" slot with the test of the same name, which then runs once per row.
class TestDataFile : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void split_data();
  void split();
  void read_data();
  void read();
  void readLargeInTwoParts_data();
  void readLargeInTwoParts();
  void readInSmallPieces_data();
  void readInSmallPieces();
  void write_data();
  void write();
  void roundTrip();
  void recordsStandAlone();
  void fullDiskKeepsOldFile();
  void readOnlyFolderKeepsOldFile();
  void symlinkKeptTargetReplaced();
};

void TestDataFile::initTestCase()
{
  // The value is 4 MiB. The "large" row of read, 6 MiB and 5 bytes, lies above it, and
  // readLargeInTwoParts derives its file size from it.
  TwoPartsMinimumBytes = 4 << 20;  // small files take the large files' path too
}

void TestDataFile::split_data()
{
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<Lines>("lines");
  // True where a NUL hides bytes after it; a NUL that is the very last byte hides nothing and does
  // not count.
  QTest::addColumn<bool>("cut");
  QTest::newRow("empty") << QByteArray() << Lines{} << false;
  QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"} << false;
  QTest::newRow("LF only") << QByteArray("a\nb\n") << Lines{"a", "b"} << false;
  QTest::newRow("CR only") << QByteArray("a\rb\r") << Lines{"a", "b"} << false;
  // Only CR then LF pair up. Here the LF ends "a", the CR ends an empty line, and "b" is left as
  // the last line.
  QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << Lines{"a", "", "b"} << false;
  // The first CR stands alone and ends "a"; the second pairs with the LF and ends an empty line.
  QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << Lines{"a", "", "b"} << false;
  QTest::newRow("no end on last line") << QByteArray("a\r\nb") << Lines{"a", "b"} << false;
  QTest::newRow("empty line") << QByteArray("a\r\n\r\nb\r\n") << Lines{"a", "", "b"} << false;
  QTest::newRow("only a line end") << QByteArray("\r\n") << Lines{""} << false;
  QTest::newRow("two line ends") << QByteArray("\n\n") << Lines{"", ""} << false;
  // The length is given because a QByteArray made from a bare literal stops at the first NUL. Of
  // these 11 bytes, the "b" before the NUL still counts as a line, though no line end follows it.
  QTest::newRow("NUL cuts") << QByteArray("a\r\nb\0c\r\nd\r\n", 11) << Lines{"a", "b"} << true;
  // Nothing stands between the line end and the NUL, so no empty line is added after "a".
  QTest::newRow("NUL at line start") << QByteArray("a\r\n\0c", 5) << Lines{"a"} << true;
  QTest::newRow("NUL last") << QByteArray("a\r\n\0", 4) << Lines{"a"} << false;
  QTest::newRow("NUL first") << QByteArray("\0a", 2) << Lines{} << true;
}

void TestDataFile::split()
{
  QFETCH(QByteArray, data);
  QFETCH(Lines, lines);
  QFETCH(bool, cut);
  // Starts as the opposite of the expected answer, so the test also fails if SplitDataLines leaves
  // the flag unset.
  bool stopped = !cut;
  QCOMPARE(SplitDataLines(data, &stopped), lines);
  QCOMPARE(stopped, cut);
}

void TestDataFile::read_data()
{
  QTest::addColumn<QString>("kind");  // "file", "none" or "directory"
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("status");
  QTest::addColumn<Lines>("records");
  QTest::newRow("missing") << "none" << QByteArray() << int(DataFileContent::Missing) << Lines{};
  // Something of that name exists but is no file to read, which must be told apart from Missing.
  QTest::newRow("a directory of that name") << "directory" << QByteArray() << int(DataFileContent::Unreadable)
                                            << Lines{};
  QTest::newRow("empty file") << "file" << QByteArray() << int(DataFileContent::Read) << Lines{};
  QTest::newRow("whole") << "file" << QByteArray("x\xECy\xEC\r\nz\n") << int(DataFileContent::Read)
                         << Lines{"x\xECy\xEC", "z"};
  QTest::newRow("NUL hides data") << "file" << QByteArray("x\r\n\0z\r\n", 7) << int(DataFileContent::CutAtNul)
                                  << Lines{"x"};
  // In turn: CR ends "a", LF ends "b", CR LF ends "c"; then CR LF, LF and CR each end an empty
  // line, and "d" has no end.
  QTest::newRow("every kind of line end") << "file" << QByteArray("a\rb\nc\r\n\r\n\n\rd")
                                          << int(DataFileContent::Read) << Lines{"a", "b", "c", "", "", "", "d"};
  QTest::newRow("NUL right after a record") << "file" << QByteArray("x\0", 2) << int(DataFileContent::Read)
                                            << Lines{"x"};
  const QByteArray big(3 << 20, 'b');  // a buffer of its own pages
  // The middle of these 6,291,461 bytes is the last byte of the first long line, so the second
  // part starts with the second long line.
  QTest::newRow("large") << "file" << "a\r\n" + big + "\r\n" + big << int(DataFileContent::Read)
                         << Lines{"a", big, big};
}

void TestDataFile::read()
{
  QFETCH(QString, kind);
  QFETCH(QByteArray, bytes);
  QFETCH(int, status);
  QFETCH(Lines, records);
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.DAT");
  // For "none" nothing is made, and the path stays free.
  if (kind == "file")
    writeBytes(path, bytes);
  else if (kind == "directory")
    QVERIFY(QDir(dir.path()).mkdir("Vorlyx.DAT"));
  const DataFileContent content = ReadDataFile(path);
  QCOMPARE(int(content.status), status);
  QCOMPARE(content.records.toList(), records);
  // As every QByteArray's data, each record's ends with a NUL.
  for (const QByteArray &record : content.records)
    QCOMPARE(record.constData()[record.size()], '\0');
}

// A large file is split in two parts at once, the second from the first line start after the
// middle: wherever a line end falls about the middle, the records are those of a plain split.
void TestDataFile::readLargeInTwoParts_data()
{
  QTest::addColumn<QByteArray>("middle");  // put about the middle, between two long lines
  QTest::addColumn<bool>("lastLineEnds");
  QTest::newRow("CR LF") << QByteArray("\r\n") << true;
  QTest::newRow("CR") << QByteArray("a\rb") << true;
  QTest::newRow("LF") << QByteArray("a\nb") << true;
  QTest::newRow("CR CR LF") << QByteArray("\r\r\n") << true;
  QTest::newRow("LF CR") << QByteArray("\n\r") << true;
  QTest::newRow("empty line") << QByteArray("\r\n\r\n") << false;
  // The line end written before the middle is the only one in this file, so for most shifts no
  // line starts after the middle and a second part has nowhere to begin.
  QTest::newRow("no line end after the middle") << QByteArray("m") << false;
  // What is split ends at the NUL, so its middle is in the first line.
  QTest::newRow("NUL") << QByteArray("\r\nz\0y\r\n", 7) << true;
}

void TestDataFile::readLargeInTwoParts()
{
  QFETCH(QByteArray, middle);
  QFETCH(bool, lastLineEnds);
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.DAT");
  // With the threshold at 4 MiB this is 8,388,672 bytes. Twice the threshold keeps even the "NUL"
  // row large: its NUL is at offset 4,194,335 or later, so more than 4 MiB remain to be split.
  const qsizetype size = 2 * TwoPartsMinimumBytes + 64;
  for (qsizetype shift = -3; shift <= 2; ++shift) {
    // The offset where the middle bytes begin, right after a CR LF. The shifts move it from 4
    // bytes before half the size to 1 byte after, so the line ends pass over the halfway point
    // byte by byte.
    const qsizetype before = size / 2 + shift - 1;
    QByteArray bytes = QByteArray(before - 2, 'p') + "\r\n" + middle;
    // Fills up to exactly the chosen size. "ss" takes the two bytes of the missing line end, so
    // the halfway point is the same with or without it.
    bytes += QByteArray(size - bytes.size() - 2, 's') + (lastLineEnds ? "\r\n" : "ss");
    writeBytes(path, bytes);
    bool cut = false;
    const Lines expected = SplitDataLines(bytes, &cut);
    const DataFileContent content = ReadDataFile(path);
    QCOMPARE(int(content.status), int(cut ? DataFileContent::CutAtNul : DataFileContent::Read));
    QCOMPARE(content.records.toList(), expected);
    for (const QByteArray &record : content.records)
      QCOMPARE(record.constData()[record.size()], '\0');
  }
}

// Each piece is split as it arrives, and a second part from its first line start on: wherever
// the pieces' and the parts' edges fall, the records are those of a plain split, and the heads
// taken on the way are those of their names.
void TestDataFile::readInSmallPieces_data()
{
  QTest::addColumn<QByteArray>("data");
  QTest::newRow("one byte") << QByteArray("a");
  QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\nef\r\n");
  QTest::newRow("CR") << QByteArray("ab\rcd\ref\r");
  QTest::newRow("LF CR") << QByteArray("ab\n\rcd\n\r");
  QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb\r\r\nc");
  QTest::newRow("empty lines") << QByteArray("\r\n\r\n\n\n\r\r");
  // The 40-byte line spans many of the pieces of 1 to 5 bytes; a piece of 64 holds any of these
  // files whole, prefix included.
  QTest::newRow("long line") << QByteArray("x\r\n") + QByteArray(40, 'y') + "\r\nz";
  // The literal is broken before "c" because a hex escape takes in every hex digit that follows,
  // and "c" is one.
  QTest::newRow("marks") << QByteArray("Ab\xEC" "c\xEC\r\n\xEC" "x\r\nabcdefghijkl\xEC\r\nZ\xA5\xEC\r\n");
  QTest::newRow("NUL") << QByteArray("ab\r\ncd\0ef\r\ngh", 13);
  // The CR alone ends "ab". The NUL comes before the LF, so the two must not be taken for one line
  // end.
  QTest::newRow("NUL after CR") << QByteArray("ab\r\0\ncd", 7);
  QTest::newRow("NUL last") << QByteArray("ab\r\ncd\r\n\0", 9);
}

void TestDataFile::readInSmallPieces()
{
  QFETCH(QByteArray, data);
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.DAT");
  const qsizetype pieces = ReadPieceBytes;
  const long long parts = TwoPartsMinimumBytes;
  // The first limit is beyond the size of any file here, so they are read in one part; the second,
  // 1 byte, lets them be read in two.
  for (const long long twoPartsFrom : {qsizetype(1) << 30, qsizetype(1)}) {
    // A few bytes before the data move the middle across it.
    for (const QByteArray &before : {QByteArray(), QByteArray("p"), QByteArray("pp\n"), QByteArray("ppp\r")}) {
      const QByteArray bytes = before + data;
      writeBytes(path, bytes);
      bool cut = false;
      const Lines expected = SplitDataLines(bytes, &cut);
      for (const qsizetype piece : {1, 2, 3, 5, 64}) {
        TwoPartsMinimumBytes = twoPartsFrom;
        ReadPieceBytes = piece;
        const DataFileContent content = ReadDataFile(path, true);
        // Both globals go back before the checks, since a failing QVERIFY2 or QCOMPARE returns
        // from the function at once and would leave the tiny values to the tests that follow.
        ReadPieceBytes = pieces;
        TwoPartsMinimumBytes = parts;
        const QByteArray where = before + " in pieces of " + QByteArray::number(piece) +
                                 (twoPartsFrom == 1 ? " in two parts" : "");
        QVERIFY2(content.status == (cut ? DataFileContent::CutAtNul : DataFileContent::Read), where);
        QVERIFY2(content.records.toList() == expected, where);
        // Heads and records share one index, so the counts are compared before the loop uses it.
        QCOMPARE(content.heads.collation.size(), size_t(expected.size()));
        QCOMPARE(content.heads.lower.size(), size_t(expected.size()));
        for (qsizetype i = 0; i < expected.size(); ++i) {
          const QByteArray name = EntryName(expected[i]);
          QVERIFY2(content.heads.collation[size_t(i)] == CollationHead(name), where + ": " + name);
          QVERIFY2(content.heads.lower[size_t(i)] == LowerHead(name), where + ": " + name);
        }
        for (const QByteArray &record : content.records)
          QCOMPARE(record.constData()[record.size()], '\0');
      }
    }
  }
}

void TestDataFile::write_data()
{
  QTest::addColumn<Lines>("records");
  QTest::addColumn<QByteArray>("bytes");
  const QByteArray big(3 << 20, 'b');  // larger than one piece of the writer
  // No records make a file of zero bytes, not one with an empty line.
  QTest::newRow("empty store") << Lines{} << QByteArray();
  QTest::newRow("one record") << Lines{"a\xEC"} << QByteArray("a\xEC\r\n");
  QTest::newRow("empty record") << Lines{"", "b"} << QByteArray("\r\nb\r\n");
  // Equal records are both written; the writer must not merge them.
  QTest::newRow("duplicates") << Lines{"x\xEC", "x\xEC"} << QByteArray("x\xEC\r\nx\xEC\r\n");
  QTest::newRow("large records") << Lines{"a", big, "c", big} << "a\r\n" + big + "\r\nc\r\n" + big + "\r\n";
}

void TestDataFile::write()
{
  QFETCH(Lines, records);
  QFETCH(QByteArray, bytes);
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.DAT");
  // An older, longer file is replaced whole.
  writeBytes(path, QByteArray(4096, 'o'));
  QCOMPARE(WriteDataFile(path, records), DataFileWrite::Written);
  QVERIFY(QFile::exists(path));
  QCOMPARE(readBytes(path), bytes);
  // The lock file stays beside the data file after the write, so it belongs in the expected list.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"Vorlyx.DAT", "Vorlyx.DAT.lock"}));
}

void TestDataFile::roundTrip()
{
  // The 253 byte values a record can hold: NUL would cut the data, and CR or LF would split the
  // record in two.
  QByteArray every;
  for (int b = 1; b < 256; ++b)
    if (b != '\r' && b != '\n')
      every.append(char(b));
  const Lines records = {every, "", "\xA5\xB9\xEC\xEC", every.right(7)};
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.DAT");
  QCOMPARE(WriteDataFile(path, records), DataFileWrite::Written);
  const DataFileContent content = ReadDataFile(path);
  QCOMPARE(int(content.status), int(DataFileContent::Read));
  QCOMPARE(content.records.toList(), records);
}

// Records read together share memory; each must still behave as a string of its own.
void TestDataFile::recordsStandAlone()
{
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.DAT");
  writeBytes(path, "first\r\nsecond\nthird");
  QByteArray kept;
  {
    // The block ends the life of this list, so that "kept" is afterwards the last of these records
    // still in use.
    Lines records = ReadDataFile(path).records.toList();
    kept = records[1];
    records[0][0] = 'F';
    // Nine more bytes written in place in shared memory could run into the next record, so
    // "second" is compared below.
    records[0].append(" and more");
    records[2].prepend("a ");
    QCOMPARE(records, (Lines{"First and more", "second", "a third"}));
  }
  // Outlives the others; alone now, it may change in place.
  QCOMPARE(kept, QByteArray("second"));
  // First one byte, then a hundred: a small growth that might fit in place and one that needs more
  // room, with the closing NUL checked after both.
  kept.append('!');
  QCOMPARE(kept, QByteArray("second!"));
  kept.append(QByteArray(100, '!'));
  QCOMPARE(kept, "second" + QByteArray(101, '!'));
  QCOMPARE(kept.constData()[kept.size()], '\0');

  // A new read leaves records of the old one as they were.
  Lines old = ReadDataFile(path).records.toList();
  // The same path is rewritten while "old" is still held, so its records must not depend on what
  // the file now contains.
  writeBytes(path, "new\r\n");
  const Lines fresh = ReadDataFile(path).records.toList();
  QCOMPARE(old, (Lines{"first", "second", "third"}));
  QCOMPARE(fresh, Lines{"new"});
  old.removeFirst();
  old.last().chop(2);
  QCOMPARE(old, (Lines{"second", "thi"}));
}

void TestDataFile::fullDiskKeepsOldFile()
{
  QTemporaryDir dir;
  // Declared after the folder, hence destroyed before it: the mount object is gone by the time
  // QTemporaryDir removes the directory.
  TmpfsMount disk(dir.path(), 64 * 1024);
  MOUNT_OR_SKIP(disk);
  const QString path = dir.filePath("Vorlyx.DAT");
  QCOMPARE(WriteDataFile(path, {"old\xEC"}), DataFileWrite::Written);

  // With line ends this comes to 100,200 bytes, more than the 65,536 the disk is given. The write
  // therefore fails on the way, with WriteError, and not at the start as in the read-only folder.
  const Lines tooMuch(100, QByteArray(1000, 'x'));
  QCOMPARE(WriteDataFile(path, tooMuch), DataFileWrite::WriteError);
  QCOMPARE(readBytes(path), QByteArray("old\xEC\r\n"));
  // No half-written temporary file is left to fill the disk.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"Vorlyx.DAT", "Vorlyx.DAT.lock"}));
}

void TestDataFile::readOnlyFolderKeepsOldFile()
{
  QTemporaryDir dir;
  TmpfsMount disk(dir.path(), 64 * 1024);
  MOUNT_OR_SKIP(disk);
  const QString path = dir.filePath("Vorlyx.DAT");
  // The old file has to be written while the disk still takes writes; makeReadOnly comes after it.
  QCOMPARE(WriteDataFile(path, {"old\xEC"}), DataFileWrite::Written);
  QVERIFY(disk.makeReadOnly());

  QCOMPARE(WriteDataFile(path, {"new\xEC"}), DataFileWrite::CannotCreate);
  QCOMPARE(readBytes(path), QByteArray("old\xEC\r\n"));
  // A list without records must fail in the same way, and must not leave an empty file under the
  // new name.
  QCOMPARE(WriteDataFile(dir.filePath("Other.DAT"), QList<QByteArray>{}), DataFileWrite::CannotCreate);
  QVERIFY(!QFile::exists(dir.filePath("Other.DAT")));
}

// A symlinked data file: the target is replaced, the link stays, the lock lies beside the target.
void TestDataFile::symlinkKeptTargetReplaced()
{
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir("real"));
  const QString target = dir.filePath("real/Vorlyx.DAT");
  const QString link = dir.filePath("Vorlyx.DAT");
  writeBytes(target, "old\xEC\r\n");
  QVERIFY(QFile::link(target, link));
  // Read through the link and handed to the write below. Afterwards it must equal the stamp of a
  // fresh read, although the content has changed.
  DataFileStamp stamp = ReadDataFile(link).stamp;
  QCOMPARE(WriteDataFile(link, {"new\xEC"}, &stamp), DataFileWrite::Written);
  QVERIFY(QFileInfo(link).isSymLink());
  QCOMPARE(readBytes(target), QByteArray("new\xEC\r\n"));
  // Hidden files are listed too, so a temporary file left beside the target would show.
  QCOMPARE(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden),
           (QStringList{"Vorlyx.DAT", "Vorlyx.DAT.lock"}));
  QCOMPARE(ReadDataFile(link).stamp, stamp);
}

// Runs the tests without an application object, so nothing here may rely on QCoreApplication. The
// moc file is included below because a class with Q_OBJECT is defined in this source file itself.
QTEST_APPLESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
