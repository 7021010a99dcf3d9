// The history beside the data file: what each save leaves in it, what the thinning keeps, and
// what reading it makes of files it did not write.
#include "datafile.h"
#include "history.h"
#include "tst_fatfs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

using Saves = QList<QPair<int, int>>;  // day, minute

const QDateTime Noon(QDate(2026, 6, 1), QTime(12, 0), Qt::LocalTime);

// A folder with a data file saved as the save road saves it: the new file renamed over the old,
// which is linked aside first and handed to the history with the records the save replaced.
struct Folder {
  QTemporaryDir dir;
  QString data = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  bool moveAside = false;  // where links cannot be made, the old file renamed aside instead
  bool copyAside = false;  // or copied aside, with a time of the copy's own
  QString history = HistoryFolderOf(data);

  void save(const QByteArray &bytes, const QDateTime &at, const QList<QByteArray> &changed = {},
            const QList<QByteArray> &removed = {})
  {
    const QString next = data + QStringLiteral(".next");
    QVERIFY(writeAll(next, bytes));
    const QString aside = data + QStringLiteral(".aside");
    const bool had = QFile::exists(data);
    if (had && copyAside) {
      QVERIFY(QFile::copy(data, aside));
      setModified(aside, Noon.addYears(-1));  // where the file system keeps the time it is given
    } else if (had && moveAside)
      QCOMPARE(::rename(QFile::encodeName(data).constData(), QFile::encodeName(aside).constData()), 0);
    else if (had)
      QCOMPARE(::link(QFile::encodeName(data).constData(), QFile::encodeName(aside).constData()), 0);
    QCOMPARE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(data).constData()), 0);
    QCOMPARE(KeepVersion({data, had ? aside : QString(), changed, removed, -1, at}), QString());
    QVERIFY(!QFile::exists(aside));
  }
  // Another program's save by rename, without the history, written at `at`.
  void replaceByOther(const QByteArray &bytes, const QDateTime &at)
  {
    const QString next = data + QStringLiteral(".other");
    QVERIFY(writeAll(next, bytes));
    setModified(next, at);
    QCOMPARE(::rename(QFile::encodeName(next).constData(), QFile::encodeName(data).constData()), 0);
  }
  static void setModified(const QString &path, const QDateTime &at)
  {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(at, QFileDevice::FileModificationTime));
  }
  QStringList historyFiles() const { return QDir(history).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
};


QDateTime when(int day, int minute)
{
  return Noon.addDays(day).addSecs(60 * minute);
}

}  // namespace

class TestHistory : public QObject {
  Q_OBJECT
private slots:
  void thinning_data();
  void thinning();
  void replacedFileKeptOnce();
  void otherProgramsFileKept();
  void writtenInPlaceThroughTheLink();
  void journal();
  void oldJournalsGo();
  void foreignAndDamagedFilesSkipped();
  void copiesOnFat();
  void noFolderLosesOnlyHistory();
};

void TestHistory::thinning_data()
{
  QTest::addColumn<Saves>("saves");
  QTest::addColumn<QList<int>>("remain");  // indexes into saves

  Saves hour, daily, threeDays, gap, stale;
  QList<int> lastOfHour, lastOfDaily, ofThreeDays, ofStale;
  for (int i = 0; i < 25; ++i)
    hour.append({0, i});
  for (int i = 5; i < 25; ++i)
    lastOfHour.append(i);
  for (int i = 0; i < 40; ++i)
    daily.append({i, 0});
  for (int i = 10; i < 40; ++i)
    lastOfDaily.append(i);
  for (int day = 0; day < 3; ++day)
    for (int i = 0; i < 30; ++i)
      threeDays.append({day, i});
  ofThreeDays = {29, 59};
  for (int i = 70; i < 90; ++i)
    ofThreeDays.append(i);
  gap = {{0, 0}, {0, 1}, {60, 0}};
  stale.append({0, 0});
  for (int i = 0; i < 20; ++i) {
    stale.append({40, i});
    ofStale.append(i + 1);
  }
  QTest::newRow("the last 20 saves of an hour") << hour << lastOfHour;
  QTest::newRow("the end of each of the last 30 days") << daily << lastOfDaily;
  QTest::newRow("the last 20 and the ends of the days before") << threeDays << ofThreeDays;
  QTest::newRow("an old save among the last 20 stays") << gap << QList<int>{0, 1, 2};
  QTest::newRow("a day past 30 goes once 20 newer saves are kept") << stale << ofStale;
}

void TestHistory::thinning()
{
  QFETCH(Saves, saves);
  QFETCH(QList<int>, remain);
  Folder f;
  for (qsizetype i = 0; i < saves.size(); ++i)
    f.save("save " + QByteArray::number(i) + "\r\n", when(saves[i].first, saves[i].second));

  const History history = ReadHistory(f.data);
  QCOMPARE(history.problems, QStringList());
  QList<int> kept;
  for (const KeptVersion &version : history.versions)
    kept.prepend(readAll(version.path).mid(5).trimmed().toInt());
  QCOMPARE(kept, remain);
  // Times of the saves, newest first.
  for (qsizetype i = 0; i < history.versions.size(); ++i)
    QCOMPARE(history.versions[i].time, when(saves[remain[remain.size() - 1 - i]].first,
                                            saves[remain[remain.size() - 1 - i]].second));
}

void TestHistory::replacedFileKeptOnce()
{
  // The last save's file comes back as the next one's replaced file: the same file, kept once.
  Folder f;
  f.save("one\r\n", when(0, 0));
  f.save("two\r\n", when(0, 1));
  const History history = ReadHistory(f.data);
  QCOMPARE(history.versions.size(), 2);
  QCOMPARE(readAll(history.versions[0].path), QByteArray("two\r\n"));
  QCOMPARE(readAll(history.versions[1].path), QByteArray("one\r\n"));
  QCOMPARE(f.historyFiles().size(), 2);
  QVERIFY(!history.versions[0].changedInPlace);
}

void TestHistory::otherProgramsFileKept()
{
  // A sync tool's copy that replaced ours, replaced in turn by our next save, is kept as it was,
  // and the records that save replaced are journalled as the sync tool's version's. Of the
  // size of ours and with its time, it is still another file.
  Folder f;
  f.save("ours\r\n", when(0, 0));
  f.replaceByOther("ouRs\r\n", QFileInfo(f.data).lastModified());
  f.save("ours again\r\n", when(0, 2), {"ouRs"});
  const History history = ReadHistory(f.data);
  QCOMPARE(history.versions.size(), 3);
  QStringList texts;
  QString theirs;
  for (const KeptVersion &version : history.versions) {
    texts.append(QString::fromLatin1(readAll(version.path).trimmed()));
    if (texts.back() == QLatin1String("ouRs"))
      theirs = version.id;
  }
  texts.sort();
  QCOMPARE(texts, QStringList({"ouRs", "ours", "ours again"}));
  QCOMPARE(history.journal.size(), 1);
  QCOMPARE(history.journal[0].version, theirs);
}

void TestHistory::writtenInPlaceThroughTheLink()
{
  // An editor writing the data file in place writes the newest version too (one file, two
  // names): the history says so rather than calling it ours, and keeps it once.
  Folder f;
  f.save("ours\r\n", when(0, 0));
  QVERIFY(writeAll(f.data, "edited\r\n"));
  Folder::setModified(f.data, when(0, 0).addSecs(30));
  History history = ReadHistory(f.data);
  QCOMPARE(history.versions.size(), 1);
  QVERIFY(history.versions[0].changedInPlace);
  QCOMPARE(history.versions[0].entries, -1);

  f.save("ours again\r\n", when(0, 1));
  history = ReadHistory(f.data);
  QCOMPARE(history.versions.size(), 2);
  QCOMPARE(readAll(history.versions[1].path), QByteArray("edited\r\n"));
  QVERIFY(history.versions[1].changedInPlace);
  QVERIFY(!history.versions[0].changedInPlace);
}

void TestHistory::journal()
{
  Folder f;
  f.save("a\xEC" "1\xEC\r\nb\xEC" "2\xEC\r\n", when(0, 0));
  const QString first = ReadHistory(f.data).versions.value(0).id;
  // One save replaced a's record and removed b's.
  f.save("a\xEC" "one\xEC\r\n", when(0, 5), {"a\xEC" "1\xEC", "b\xEC" "2\xEC"}, {"b\xEC" "2\xEC"});
  f.save("a\xEC" "uno\xEC\r\n", when(1, 0), {"a\xEC" "one\xEC"});

  const History history = ReadHistory(f.data);
  QCOMPARE(history.problems, QStringList());
  QCOMPARE(history.journal.size(), 3);
  QCOMPARE(history.journal[0].record, QByteArray("a\xEC" "one\xEC"));
  QCOMPARE(history.journal[0].time, when(1, 0));
  QVERIFY(!history.journal[0].removed);
  QCOMPARE(history.journal[0].version, history.versions[1].id);
  QCOMPARE(history.journal[1].record, QByteArray("a\xEC" "1\xEC"));
  QVERIFY(!history.journal[1].removed);
  QCOMPARE(history.journal[2].record, QByteArray("b\xEC" "2\xEC"));
  QVERIFY(history.journal[2].removed);
  QCOMPARE(history.journal[2].version, first);
  QCOMPARE(history.journal[2].time, when(0, 5));
}

void TestHistory::oldJournalsGo()
{
  Folder f;
  f.save("a\xEC\r\n", when(0, 0));
  f.save("a\xEC" "x\xEC\r\n", when(0, 1), {"a\xEC"});
  f.save("a\xEC" "y\xEC\r\n", when(KeepDays + 1, 0), {"a\xEC" "x\xEC"});
  QCOMPARE(ReadHistory(f.data).journal.size(), 2);
  f.save("a\xEC" "z\xEC\r\n", when(KeepDays + 2, 0), {"a\xEC" "y\xEC"});
  const History history = ReadHistory(f.data);
  QCOMPARE(history.journal.size(), 2);
  QCOMPARE(history.journal[1].record, QByteArray("a\xEC" "x\xEC"));
  QCOMPARE(history.journal[1].time.date(), when(KeepDays + 1, 0).toUTC().date());
}

void TestHistory::foreignAndDamagedFilesSkipped()
{
  Folder f;
  f.save("a\xEC\r\n", when(0, 0));
  f.save("a\xEC" "x\xEC\r\n", when(0, 1), {"a\xEC"});
  QDir history(f.history);
  QVERIFY(writeAll(history.filePath(QStringLiteral("notatki.txt")), "mine"));
  QVERIFY(history.mkdir(QStringLiteral("20260101-000000-000_abcdef_m0.ver")));
  const QString journal = history.entryList({QStringLiteral("*.jnl")}).value(0);
  QFile file(history.filePath(journal));
  QVERIFY(file.open(QIODevice::Append));
  file.write("not a journal line\r\n20260601-1200");  // and one cut off by a kill
  file.close();

  History read = ReadHistory(f.data);
  QCOMPARE(read.versions.size(), 2);
  QCOMPARE(read.journal.size(), 1);
  QCOMPARE(read.problems.size(), 3);
  QVERIFY(read.problems.join(u'\n').contains(QLatin1String("notatki.txt")));
  QVERIFY(read.problems.join(u'\n').contains(QLatin1String("uszkodzonych wierszy: 2")));
  // A save goes on beside them, and leaves them alone.
  f.save("a\xEC" "y\xEC\r\n", when(0, 2), {"a\xEC" "x\xEC"});
  read = ReadHistory(f.data);
  QCOMPARE(read.versions.size(), 3);
  QCOMPARE(read.journal.size(), 2);
  QVERIFY(QFile::exists(history.filePath(QStringLiteral("notatki.txt"))));
}

void TestHistory::copiesOnFat()
{
  Folder f;
  FatMount fat(f.dir.path(), 16 << 20);
  FAT_OR_SKIP(fat);
  f.moveAside = true;
  f.save("one\r\n", when(0, 0));
  f.save("two\r\n", when(0, 1), {"one"});
  // The file replaced is the one whose copy the last save kept: known again, not kept twice;
  // so is a copy of it made with a time of its own.
  f.copyAside = true;
  f.save("two and\r\n", when(0, 1), {"two"});
  f.copyAside = false;
  f.replaceByOther("theirs\r\n", when(0, 2));
  f.save("three\r\n", when(0, 3), {"theirs"});
  const History history = ReadHistory(f.data);
  QCOMPARE(history.problems, QStringList());
  QStringList texts;
  for (const KeptVersion &version : history.versions)
    texts.append(QString::fromLatin1(readAll(version.path).trimmed()));
  // FUSE's FAT keeps no time it is given: the other program's file may list as the newest.
  texts.sort();
  QCOMPARE(texts, QStringList({"one", "theirs", "three", "two", "two and"}));
  QCOMPARE(f.historyFiles().size(), 6);  // and the journal
}

void TestHistory::noFolderLosesOnlyHistory()
{
  // A file where the folder would be: the save stands, nothing is left beside it, the user is told.
  Folder f;
  QVERIFY(writeAll(f.history, "in the way"));
  QVERIFY(writeAll(f.data, "old\r\n"));
  const QString aside = f.data + QStringLiteral(".aside");
  QCOMPARE(::link(QFile::encodeName(f.data).constData(), QFile::encodeName(aside).constData()), 0);
  QVERIFY(writeAll(f.data + QStringLiteral(".next"), "new\r\n"));
  QVERIFY(QFile::remove(f.data) && QFile::rename(f.data + QStringLiteral(".next"), f.data));
  const QString told = KeepVersion({f.data, aside, {"old"}, {}, 1, when(0, 0)});
  QVERIFY2(told.contains(f.history), qPrintable(told));
  QVERIFY(!QFile::exists(aside));
  QCOMPARE(readAll(f.data), QByteArray("new\r\n"));
  QCOMPARE(QDir(f.dir.path()).entryList(QDir::Files).size(), 2);
  const History history = ReadHistory(f.data);
  QVERIFY(history.versions.isEmpty());
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
