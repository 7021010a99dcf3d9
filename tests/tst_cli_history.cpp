// kwillo-cli's history commands, run for real on a data file saved by kwillo-cli itself.
#include "cli_fixture.h"
#include "history.h"
#include "tst_fatfs.h"

#include <QDir>

namespace {

// The VERSION ids of `kwillo-cli history NAME` or `history`, newest first.
QStringList ids(const QByteArray &out)
{
  // The output ends with a line end, so split() leaves an empty last piece; it is skipped, or it
  // would count as an id. A version line begins with its id, taken here as the first six bytes.
  QStringList found;
  for (const QByteArray &line : out.split('\n'))
    if (!line.isEmpty())
      found.append(QString::fromUtf8(line.left(6)));
  return found;
}

}  // namespace

// Each test builds its own data file and shares nothing with the others. Versions come from real
// saves through the command, so the order and number of the add, delete and restore calls decide
// what the history must hold.
class TestCliHistory : public QObject {
  Q_OBJECT
private slots:
  void versionsListed();
  void entryChanges();
  void showAt();
  void restoreEntry();
  void restoreWholeFile();
  void badUsage_data();
  void badUsage();
  void noDataFile();
  void damagedFileSkipped();
  void onFat();
};

void TestCliHistory::versionsListed()
{
  CliFolder f;
  QCOMPARE(f.run({"add", "Alfa"}, "raz\n").exitCode, 0);
  QCOMPARE(f.run({"add", "Beta"}, "dwa\n").exitCode, 0);
  const CliRun run = f.run({"history"});
  QCOMPARE(run.exitCode, 0);
  const QList<QByteArray> lines = run.out.trimmed().split('\n');
  // A failed QCOMPARE returns from the test, so lines[0] and lines[1] exist below. Two saves give
  // two versions: the list of whole files includes the file as it is now.
  QCOMPARE(lines.size(), 2);
  // Newest first: the file of two entries.
  QVERIFY2(lines[0].contains("wpisów: 2  bajtów: 22"), lines[0]);
  // Alfa, a mark, raz, a mark and a two-byte line end: 4 + 1 + 3 + 1 + 2 = 11 bytes. Beta with dwa
  // is as long, hence 22 above.
  QVERIFY2(lines[1].contains("wpisów: 1  bajtów: 11"), lines[1]);
  QCOMPARE(run.err, QByteArray());

  // Through a link to the data file: the history lies beside the real file.
  QTemporaryDir elsewhere;
  const QString link = elsewhere.filePath(QStringLiteral("Vorlyx.DAT"));
  QVERIFY(QFile::link(f.data, link));
  QCOMPARE(runCli({"--file", link, "add", "Gamma"}, "g\n").exitCode, 0);
  QVERIFY(!QFile::exists(HistoryFolderOf(link)));
  // The two saves made under the real path and the one made through the link are in one history.
  QCOMPARE(runCli({"--file", link, "history"}).out.count('\n'), 3);
}

void TestCliHistory::entryChanges()
{
  CliFolder f;
  QCOMPARE(f.run({"add", "Żuraw"}, "pierwsza\n").exitCode, 0);
  QCOMPARE(f.run({"add", "--replace", "Żuraw"}, "druga\n").exitCode, 0);
  QCOMPARE(f.run({"add", "--replace", "Żuraw"}, "trzecia\n").exitCode, 0);
  QCOMPARE(f.run({"add", "Gone"}, "był\n").exitCode, 0);
  QCOMPARE(f.run({"add", "Stays"}, "x\n").exitCode, 0);
  QCOMPARE(f.run({"delete", "Gone"}).exitCode, 0);

  CliRun run = f.run({"history", "Żuraw"});
  QCOMPARE(run.exitCode, 0);
  QList<QByteArray> lines = run.out.trimmed().split('\n');
  // Three texts were saved but two are listed: an entry's history holds the texts that were
  // replaced, and "trzecia" is still the current one.
  QCOMPARE(lines.size(), 2);
  QVERIFY2(lines[0].endsWith("zmieniony  druga"), lines[0]);
  QVERIFY2(lines[1].endsWith("zmieniony  pierwsza"), lines[1]);

  run = f.run({"history", "Gone"});
  QCOMPARE(run.exitCode, 0);
  // A deletion is listed with the text the entry had when it was deleted, which is what a restore
  // would need.
  QVERIFY2(run.out.trimmed().endsWith("usunięty  był"), run.out);

  // Never changed, and never there.
  for (const char *name : {"Stays", "Nikt"}) {
    run = f.run({"history", name});
    // An entry that exists but never changed gets the same answer as a name that was never there:
    // exit code 1, the message on standard error and nothing on standard output.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains("nie zna zmian"), run.err);
  }
}

void TestCliHistory::showAt()
{
  CliFolder f;
  QCOMPARE(f.run({"add", "Alfa"}, "raz\nzażółć\n").exitCode, 0);
  QCOMPARE(f.run({"add", "--replace", "Alfa"}, "dwa\n").exitCode, 0);
  const QStringList versions = ids(f.run({"history", "Alfa"}).out);
  // One replacement, so one version: the file that still held the two-line text.
  QCOMPARE(versions.size(), 1);
  CliRun run = f.run({"show", "--at", versions[0], "Alfa"});
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(run.out, QByteArray("raz\nzażółć\n"));
  // The whole files too: the newest holds the text of now.
  const QStringList files = ids(f.run({"history"}).out);
  // The version may also be joined to the option with an equals sign; the calls around this one
  // pass it as a separate argument.
  QCOMPARE(f.run({"show", "--at=" + files[0], "Alfa"}).out, QByteArray("dwa\n"));

  run = f.run({"show", "--at", "zzzzzz", "Alfa"});
  QCOMPARE(run.exitCode, 1);
  QVERIFY2(run.err.contains("Nie ma w historii wersji zzzzzz"), run.err);
  // Here the version exists but holds no such entry, so the message differs from the one for an
  // unknown version.
  run = f.run({"show", "--at", files[0], "Nikt"});
  QCOMPARE(run.exitCode, 1);
  QVERIFY2(run.err.contains("nie ma wpisu o nazwie „Nikt”"), run.err);
}

void TestCliHistory::restoreEntry()
{
  CliFolder f;
  QCOMPARE(f.run({"add", "Alfa"}, "stara\n").exitCode, 0);
  QCOMPARE(f.run({"add", "Beta"}, "b\n").exitCode, 0);
  QCOMPARE(f.run({"add", "--replace", "Alfa"}, "nowa\n").exitCode, 0);

  // Other text now: refused without --replace, the file untouched.
  const QByteArray changed = f.read();
  CliRun run = f.run({"restore", "Alfa"});
  QCOMPARE(run.exitCode, 1);
  QVERIFY2(run.err.contains("--replace"), run.err);
  // Compared byte for byte, since a refused restore must not even reorder the records.
  QCOMPARE(f.read(), changed);

  run = f.run({"restore", "--replace", "Alfa"});
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(f.run({"show", "Alfa"}).out, QByteArray("stara\n"));
  // Saved as a save does: the record replaced goes to the end, as after the first save's edit.
  QCOMPARE(f.read(), dataFile("Betaěbě\nAlfaěstaraě\n"));

  // Deleted, then brought back.
  QCOMPARE(f.run({"delete", "Beta"}).exitCode, 0);
  // No --replace this time: Beta is gone from the file, so there is no other text to overwrite.
  QCOMPARE(f.run({"restore", "Beta"}).exitCode, 0);
  QCOMPARE(f.run({"show", "Beta"}).out, QByteArray("b\n"));
  // Already so: nothing to do.
  run = f.run({"restore", "Beta"});
  QVERIFY2(run.err.contains("nie zna wcześniejszej") || run.err.contains("ma już"), run.err);

  run = f.run({"restore", "Nikt"});
  QCOMPARE(run.exitCode, 1);
  QVERIFY2(run.err.contains("nie zna wcześniejszej treści wpisu „Nikt”"), run.err);
}

void TestCliHistory::restoreWholeFile()
{
  CliFolder f;
  QCOMPARE(f.run({"add", "Alfa"}, "a\n").exitCode, 0);
  QCOMPARE(f.run({"add", "Beta"}, "b\n").exitCode, 0);
  const QByteArray old = f.read();
  // Taken before the two saves below, so it names the file whose bytes are in old. value(0) gives
  // an empty string for an empty list, where [0] would be out of range.
  const QString version = ids(f.run({"history"}).out).value(0);
  QCOMPARE(f.run({"delete", "Alfa"}).exitCode, 0);
  QCOMPARE(f.run({"add", "Gamma"}, "g\n").exitCode, 0);
  const QByteArray replaced = f.read();

  QCOMPARE(f.run({"restore", "--all", "--at", version}).exitCode, 0);
  QCOMPARE(f.read(), old);
  // The file it replaced was kept first: newest but one.
  const QStringList versions = ids(f.run({"history"}).out);
  // The restore is itself the newest version, so the file it replaced, the one with Gamma, is at
  // index 1.
  QCOMPARE(f.run({"show", "--at", versions.value(1), "Gamma"}).out, QByteArray("g\n"));
  bool keptReplaced = false;
  // Showing Gamma proves one entry; this looks for a kept file equal to the replaced one in all
  // its bytes.
  for (const KeptVersion &kept : ReadHistory(f.data).versions)
    keptReplaced = keptReplaced || f.read(kept.path) == replaced;
  QVERIFY(keptReplaced);

  // A data file deleted by hand comes back whole too.
  QVERIFY(QFile::remove(f.data));
  // The same id still works after the earlier restore and without a data file, as the history is
  // kept apart from it.
  QCOMPARE(f.run({"restore", "--all", "--at", version}).exitCode, 0);
  QCOMPARE(f.read(), old);
}

void TestCliHistory::badUsage_data()
{
  QTest::addColumn<QStringList>("arguments");
  QTest::newRow("--all without --at") << QStringList{"restore", "--all"};
  QTest::newRow("--all with a name") << QStringList{"restore", "--all", "--at", "abcdef", "Alfa"};
  QTest::newRow("--at without a version") << QStringList{"show", "Alfa", "--at"};
  QTest::newRow("--at for list") << QStringList{"list", "--at", "abcdef"};
  QTest::newRow("--all for show") << QStringList{"show", "--all", "Alfa"};
  QTest::newRow("restore without a name") << QStringList{"restore"};
  QTest::newRow("history of two names") << QStringList{"history", "a", "b"};
}

void TestCliHistory::badUsage()
{
  QFETCH(QStringList, arguments);
  CliFolder f;
  // The file must exist: without one a command ends with 1, not the 2 expected here. It also lets
  // the last check prove that nothing was written.
  QVERIFY(f.write(dataFile("Alfaěaě\n")));
  const CliRun run = f.run(arguments);
  QCOMPARE(run.exitCode, 2);
  QVERIFY2(run.err.contains("kwillo-cli --help"), run.err);
  QCOMPARE(f.read(), dataFile("Alfaěaě\n"));
}

void TestCliHistory::noDataFile()
{
  CliFolder f;
  for (const QStringList &arguments : {QStringList{"history"}, QStringList{"history", "Alfa"},
                                       QStringList{"show", "--at", "abcdef", "Alfa"}}) {
    const CliRun run = f.run(arguments);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("Nie ma pliku danych"), run.err);
  }
  // Commands that just read must not create the file they failed to find.
  QVERIFY(!QFile::exists(f.data));
}

void TestCliHistory::damagedFileSkipped()
{
  CliFolder f;
  QCOMPARE(f.run({"add", "Alfa"}, "a\n").exitCode, 0);
  QCOMPARE(f.run({"add", "--replace", "Alfa"}, "b\n").exitCode, 0);
  QDir history(HistoryFolderOf(f.data));
  // The saves above have already made the history folder, so a foreign file can be put in it.
  QVERIFY(f.write("obce", history.filePath(QStringLiteral("desktop.ini"))));
  // A version file gone bad: unreadable as a directory.
  QVERIFY(history.mkdir(QStringLiteral("20260101-000000-000_abcdef_e1_m0.ver")));
  const CliRun run = f.run({"history", "Alfa"});
  QCOMPARE(run.exitCode, 0);
  QVERIFY2(run.out.endsWith("zmieniony  a\n"), run.out);
  QVERIFY2(run.err.contains("desktop.ini"), run.err);
  QVERIFY2(run.err.contains("abcdef"), run.err);
  // Neither the foreign file nor the directory counts as a version: the two saves remain, and the
  // exit code above is still 0.
  QCOMPARE(ids(f.run({"history"}).out).size(), 2);
}

void TestCliHistory::onFat()
{
  // No hard links there: each version is a copy, and it all works the same.
  QTemporaryDir mountPoint;
  // Declared after mountPoint and so destroyed before it: the directory outlives the mount object.
  FatMount fat(mountPoint.path(), 32 << 20);
  FAT_OR_SKIP(fat);
  const QString data = QDir(mountPoint.path()).filePath(QStringLiteral("Vorlyx.DAT"));
  const auto run = [&](const QStringList &arguments, const QByteArray &input = {}) {
    return runCli(QStringList{QStringLiteral("--file"), data} + arguments, input);
  };
  QCOMPARE(run({"add", "Alfa"}, "raz\n").exitCode, 0);
  QCOMPARE(run({"add", "Beta"}, "b\n").exitCode, 0);
  QCOMPARE(run({"add", "--replace", "Alfa"}, "dwa\n").exitCode, 0);
  QCOMPARE(run({"delete", "Beta"}).exitCode, 0);

  const CliRun versions = run({"history"});
  QCOMPARE(versions.err, QByteArray());
  // Two adds, a replacement and a deletion: four saves, four versions.
  QCOMPARE(versions.out.count('\n'), 4);
  const History history = ReadHistory(data);
  QCOMPARE(history.problems, QStringList());
  QCOMPARE(history.versions.size(), 4);
  for (const KeptVersion &version : history.versions)
    QVERIFY2(!version.changedInPlace, qPrintable(version.path));
  // The newest version is the data file as it stands. The temporary CliFolder objects just lend
  // their read(), which takes a full path.
  QCOMPARE(CliFolder().read(history.versions[0].path), CliFolder().read(data));

  QVERIFY(run({"history", "Alfa"}).out.endsWith("zmieniony  raz\n"));
  QCOMPARE(run({"restore", "Beta"}).exitCode, 0);
  QCOMPARE(run({"show", "Beta"}).out, QByteArray("b\n"));
  // Bringing Beta back is a save too, so it adds a fifth version.
  QCOMPARE(ReadHistory(data).versions.size(), 5);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCliHistory)
#include "tst_cli_history.moc"
