// Files from elsewhere beside the data file: the program's files named in other letter case, and
// the conflict copies sync tools leave, with what such a copy holds that the data file does not.
#include "conflictcopy.h"
#include "cp1250.h"
#include "entryrecord.h"
#include "programfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The first two tests work on real files in temporary folders, because the functions under test
// look into a folder; compare and conflictName need nothing but memory.
class TestConflictCopy : public QObject {
  Q_OBJECT
private slots:
  void programFile_data();
  void programFile();
  void copyNames_data();
  void copyNames();
  void compare_data();
  void compare();
  void conflictName();
};

void TestConflictCopy::programFile_data()
{
  QTest::addColumn<QStringList>("present");  // files in the folder; a trailing "/" makes a folder
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("found");        // the file used
  QTest::addColumn<QStringList>("clashes");
  const QStringList none;
  QTest::newRow("exact") << QStringList{"Vorlyx.DAT"} << "Vorlyx.DAT" << "Vorlyx.DAT" << none;
  QTest::newRow("data file in capitals") << QStringList{"VORLYX.DAT"} << "Vorlyx.DAT" << "VORLYX.DAT" << none;
  QTest::newRow("settings file in small letters") << QStringList{"vorlyx.ini"} << "Vorlyx.INI" << "vorlyx.ini" << none;
  QTest::newRow("help page in capitals") << QStringList{"POMOC.HTM"} << "pomoc.htm" << "POMOC.HTM" << none;
  // Only letter case may differ: Vorlyx.BAK has another extension and is no match. The path
  // returned then names a file that does not exist yet.
  QTest::newRow("none: the exact name, to be made") << QStringList{"Vorlyx.BAK"} << "Vorlyx.DAT" << "Vorlyx.DAT" << none;
  // An exact match settles it, so clashes stays empty although a second spelling lies beside it.
  // Like the next row, this needs a file system that tells letter case apart.
  QTest::newRow("exact wins over another case") << QStringList{"VORLYX.DAT", "Vorlyx.DAT"} << "Vorlyx.DAT"
                                                << "Vorlyx.DAT" << none;
  // With no exact name and two others, path falls back to the exact name, which is not on disk,
  // and clashes lists both. A caller has to ask ambiguous() before using path.
  QTest::newRow("two candidates") << QStringList{"VORLYX.DAT", "vorlyx.dat"} << "Vorlyx.DAT" << "Vorlyx.DAT"
                                  << QStringList{"VORLYX.DAT", "vorlyx.dat"};
  // Taking the folder for the data file would hand callers a path they cannot open as a file.
  QTest::newRow("a folder of that name is no file") << QStringList{"VORLYX.DAT/"} << "Vorlyx.DAT" << "Vorlyx.DAT"
                                                    << none;
}

void TestConflictCopy::programFile()
{
  QFETCH(QStringList, present);
  QFETCH(QString, name);
  QFETCH(QString, found);
  QFETCH(QStringList, clashes);
  QTemporaryDir dir;
  for (const QString &entry : present) {
    // Cuts the slash off and makes a folder of what is left: "VORLYX.DAT/" becomes the folder
    // VORLYX.DAT.
    if (entry.endsWith(u'/')) {
      QVERIFY(QDir(dir.path()).mkdir(entry.chopped(1)));
      continue;
    }
    QFile file(dir.filePath(entry));
    // Opening for writing is enough to create the file; it stays empty, as only names matter here.
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  const ProgramFile file = FindProgramFile(dir.path(), name);
  QCOMPARE(file.path, dir.filePath(found));
  QCOMPARE(file.clashes, clashes);
  // ambiguous() must agree with the list: true exactly when there are clashes.
  QCOMPARE(file.ambiguous(), !clashes.isEmpty());
  if (file.ambiguous()) {
    // The message has to name every clashing file, so that the user knows which ones to sort out.
    const QString message = ProgramFileClashMessage(file);
    for (const QString &clash : clashes)
      QVERIFY2(message.contains(clash), qPrintable(message));
  }
}

// A name counts as a copy only if it has the data file's base name and extension, in whatever
// letter case, and a known conflict mark with a real date between them.
void TestConflictCopy::copyNames_data()
{
  QTest::addColumn<QString>("fileName");
  QTest::addColumn<QString>("dataFile");
  QTest::addColumn<QDate>("date");  // null: not a conflict copy
  const QDate day(2027, 1, 2);
  QTest::newRow("Syncthing") << "Vorlyx.sync-conflict-20270102-101530-ABCD123.DAT" << "Vorlyx.DAT" << day;
  QTest::newRow("Dropbox") << "Vorlyx (Ania's conflicted copy 2027-01-02).DAT" << "Vorlyx.DAT" << day;
  // The counter comes after the date, so the pattern must allow for it and still read 2027-01-02.
  QTest::newRow("Dropbox, a second one") << "Vorlyx (Ania's conflicted copy 2027-01-02 (1)).DAT" << "Vorlyx.DAT"
                                         << day;
  QTest::newRow("Nextcloud") << "Vorlyx (conflicted copy 2027-01-02 101530).DAT" << "Vorlyx.DAT" << day;
  QTest::newRow("of a data file in capitals") << "VORLYX.sync-conflict-20270102-101530-ABCD123.DAT" << "VORLYX.DAT"
                                              << day;
  QTest::newRow("letter case does not count") << "vorlyx.SYNC-CONFLICT-20270102-101530-abcd123.dat" << "Vorlyx.DAT"
                                              << day;
  QTest::newRow("the data file itself") << "Vorlyx.DAT" << "Vorlyx.DAT" << QDate();
  QTest::newRow("another file's copy") << "Notes.sync-conflict-20270102-101530-ABCD123.DAT" << "Vorlyx.DAT" << QDate();
  // The base name fits but the extension does not, so a copy of the settings is not offered for
  // merging into the data file.
  QTest::newRow("the settings file's copy") << "Vorlyx.sync-conflict-20270102-101530-ABCD123.INI" << "Vorlyx.DAT"
                                            << QDate();
  // The id here has six characters, ABC123, where the accepted rows have seven.
  QTest::newRow("Syncthing, short id") << "Vorlyx.sync-conflict-20270102-101530-ABC123.DAT" << "Vorlyx.DAT" << QDate();
  // The form is right, but February has no 30th day, so the date cannot be built and the name is
  // refused.
  QTest::newRow("no such day") << "Vorlyx (conflicted copy 2027-02-30 101530).DAT" << "Vorlyx.DAT" << QDate();
  // Here the extra part follows the extension instead of standing before it.
  QTest::newRow("a save's temporary file") << "Vorlyx.DAT.aB3dE9" << "Vorlyx.DAT" << QDate();
}

void TestConflictCopy::copyNames()
{
  QFETCH(QString, fileName);
  QFETCH(QString, dataFile);
  QFETCH(QDate, date);
  QDate found;
  QCOMPARE(IsConflictCopyName(fileName, dataFile, &found), date.isValid());
  // In the refused rows date is null, so this also demands that found is left null when the answer
  // is no.
  QCOMPARE(found, date);

  // Found in a folder beside the data file, and only such copies.
  QTemporaryDir dir;
  // In the row for the data file itself two of these names are the same; the file is simply opened
  // twice. other.txt is there to be passed over.
  for (const QString &name : {dataFile, fileName, QStringLiteral("other.txt")}) {
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  // The result holds bare file names, not paths.
  QCOMPARE(ConflictCopiesOf(dir.filePath(dataFile)), date.isValid() ? QStringList{fileName} : QStringList());
}

namespace {

// Turns a row's text into the records CompareEntries takes: "a|1|" becomes the Windows-1250 bytes
// 61 EC 31 EC. Empty pieces are skipped, so the last newline adds no empty record and "" gives an
// empty list. A row cannot use "|" as an ordinary character.
QList<QByteArray> records(const QString &text)
{
  QList<QByteArray> out;
  for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
    QByteArray bytes;
    // replace() changes the string in place, so it works on a copy of the line.
    UnicodeToCp1250(QString(line).replace(u'|', QChar(0x011B)), bytes);  // "|" stands for the mark
    out.append(bytes);
  }
  return out;
}

// Back to Unicode, so that names such as żaba can be compared with the table and a failure prints
// them legibly.
QStringList names(const QList<QByteArray> &list)
{
  QStringList out;
  for (const QByteArray &name : list)
    out << Cp1250ToUnicode(name);
  return out;
}

}  // namespace

void TestConflictCopy::compare_data()
{
  QTest::addColumn<QString>("ours");
  QTest::addColumn<QString>("theirs");
  QTest::addColumn<QStringList>("onlyOurs");
  QTest::addColumn<QStringList>("onlyTheirs");
  QTest::addColumn<QStringList>("differing");
  const QStringList none;
  QTest::newRow("identical, in another order") << "a|1|\nb|2|\n" << "b|2|\na|1|\n" << none << none << none;
  QTest::newRow("both empty") << "" << "" << none << none << none;
  // The result follows the alphabet, not the byte values and not the order in theirs: by bytes
  // Zebra would come before alfa, because capitals have lower codes.
  QTest::newRow("only there, in the list's order") << "m|1|\n" << "m|1|\nżaba|z|\nZebra|x|\nalfa|a|\n" << none
                                                   << QStringList{"alfa", "Zebra", "żaba"} << none;
  QTest::newRow("only here") << "a|1|\nb|2|\n" << "a|1|\n" << QStringList{"b"} << none << none;
  QTest::newRow("text differs") << "a|1|\nb|2|\n" << "a|1|x|\nb|2|\n" << none << none << QStringList{"a"};
  // The whole text counts: 1 and 2 against 1 alone is a difference, though the shorter text is the
  // beginning of the longer one.
  QTest::newRow("a line fewer differs") << "a|1|2|\n" << "a|1|\n" << none << none << QStringList{"a"};
  QTest::newRow("letter case makes another name") << "Ala|1|\n" << "ala|1|\n" << QStringList{"Ala"}
                                                  << QStringList{"ala"} << none;
  // Ours holds a twice. Only the first, with text 1, is compared, and it matches; the second is
  // reported nowhere.
  QTest::newRow("the first of a name counts") << "a|1|\na|2|\n" << "a|1|\n" << none << none << none;
  QTest::newRow("all three kinds") << "a|1|\nb|2|\nc|3|\n" << "b|x|\nc|3|\nd|4|\n" << QStringList{"a"}
                                   << QStringList{"d"} << QStringList{"b"};
}

void TestConflictCopy::compare()
{
  QFETCH(QString, ours);
  QFETCH(QString, theirs);
  QFETCH(QStringList, onlyOurs);
  QFETCH(QStringList, onlyTheirs);
  QFETCH(QStringList, differing);
  const EntryDifferences d = CompareEntries(records(ours), records(theirs));
  QCOMPARE(names(d.onlyOurs), onlyOurs);
  QCOMPARE(names(d.onlyTheirs), onlyTheirs);
  QCOMPARE(names(d.differing), differing);
  // same() must be true exactly when the three lists are empty.
  QCOMPARE(d.same(), onlyOurs.isEmpty() && onlyTheirs.isEmpty() && differing.isEmpty());
}

void TestConflictCopy::conflictName()
{
  const QDate day(2027, 1, 2);
  QList<QByteArray> taken;
  // The lambda holds taken by reference, so each name appended below is seen by the next call
  // without making a new one.
  const auto isTaken = [&](const QByteArray &name) { return taken.contains(name); };
  QCOMPARE(ConflictName("Ala", day, isTaken), QByteArray("Ala (konflikt 2027-01-02)"));
  // The first marked name has no number and counting starts at 2, so with one name taken the next
  // is ", 2" and with two taken ", 3".
  taken << "Ala (konflikt 2027-01-02)";
  QCOMPARE(ConflictName("Ala", day, isTaken), QByteArray("Ala (konflikt 2027-01-02, 2)"));
  taken << "Ala (konflikt 2027-01-02, 2)";
  QCOMPARE(ConflictName("Ala", day, isTaken), QByteArray("Ala (konflikt 2027-01-02, 3)"));
}

QTEST_GUILESS_MAIN(TestConflictCopy)
#include "tst_conflictcopy.moc"
