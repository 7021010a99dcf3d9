// kwillo-cli with files from elsewhere: conflict copies compared and merged, the data file named
// in other letter case, a data file named that is not there, and hostile bytes on a terminal.
#include "cli_fixture.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// The day inside this name, 20270102, is what the merge rows expect back in marked entry names as
// "konflikt 2027-01-02"; change one and the other has to follow.
const QString Copy = QStringLiteral("Vorlyx.sync-conflict-20270102-101530-ABCD123.DAT");

// kwillo-cli copied into a folder of its own, where it finds its data file as the window does.
struct ProgramFolder {
  QTemporaryDir dir;
  // Built from dir, so dir has to stay declared above it: members are initialised in that order.
  // The folder and the copied program go away when the struct does.
  QString program = dir.filePath(QStringLiteral("kwillo-cli"));

  // QFile::copy does not overwrite, so a second call for the same folder returns false. The
  // owner's rights are set outright after the copy, because the program must be executable
  // whatever rights came along with it.
  bool install() const
  {
    return QFile::copy(QStringLiteral(KWILLO_CLI), program) &&
           QFile::setPermissions(program, QFileDevice::ExeOwner | QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  bool write(const QString &name, const QByteArray &bytes) const
  {
    QFile file(dir.filePath(name));
    // False when the file cannot be opened or takes fewer bytes than given. The file closes as the
    // function returns, so the bytes are out of its buffer before a test starts the program.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  }
  // Beside the save's lock.
  QStringList files() const
  {
    // The pattern drops names ending in ".lock". Sorting by QDir::Name respects letter case, so
    // capitals come first: VORLYX.DAT, kwillo-cli, vorlyx.dat. The expected lists below rely on
    // that order.
    return QDir(dir.path()).entryList(QDir::Files, QDir::Name).filter(QRegularExpression(QStringLiteral("^(?!.*\\.lock$)")));
  }
};

// Through a pseudo-terminal, as in a terminal window: what the terminal received.
QByteArray onTerminal(const QStringList &arguments)
{
  QStringList quoted;
  // The command reaches script as one string that a shell takes apart again, so each argument goes
  // into single quotes. An apostrophe inside closes the quotes, is escaped, and opens them again:
  // a'b becomes 'a'\''b'.
  for (const QString &a : arguments)
    quoted << "'" + QString(a).replace(u'\'', QStringLiteral("'\\''")) + "'";
  QProcess script;
  // The program's output goes to the pseudo-terminal that script opens and from there to script's
  // own standard output, which is read below. The typescript file is not wanted, hence /dev/null.
  // KWILLO_CLI is joined to its neighbours by literal concatenation, so it must be a string
  // literal.
  script.start(QStringLiteral("script"), {QStringLiteral("-qec"),
                                          "'" KWILLO_CLI "' " + quoted.join(u' '), QStringLiteral("/dev/null")});
  // Also false when script could not be started at all. The text returned then equals no expected
  // output, so the caller's comparison fails and shows it.
  if (!script.waitForFinished(120000))
    return "<did not end>";
  return script.readAllStandardOutput();
}

}  // namespace

// Qt Test runs the private slots in the order declared here and fills the table for a slot from
// the one with the same name plus "_data". Rename such a pair together, or the test loses its
// rows.
class TestCliSync : public QObject {
  Q_OBJECT
private slots:
  void diff_data();
  void diff();
  void merge_data();
  void merge();
  void missingNamedFile_data();
  void missingNamedFile();
  void namesInOtherCase();
  void controlBytes_data();
  void controlBytes();
};

// Each line of ours and theirs is one entry: the name up to the first ě, then its text, closed by
// another ě.
void TestCliSync::diff_data()
{
  QTest::addColumn<QString>("ours");
  QTest::addColumn<QString>("theirs");
  QTest::addColumn<bool>("second");  // FILE2 names ours rather than --file
  QTest::addColumn<QString>("out");
  // The entries stand in a different order on the two sides, and that alone counts as no
  // difference.
  QTest::newRow("identical") << "aě1ě\nbě2ě\n" << "bě2ě\naě1ě\n" << false << "";
  // "-" marks a name only ours has, "+" one only the copy has, "*" one in both with different
  // text. The three kinds are mixed into one sorted list instead of being grouped. Żaba and żaba
  // differ in case alone, so they are two names, one on each side, with the capital first.
  QTest::newRow("all three kinds, the list's order") << "alfaě1ě\nŻabaě2ě\nzetaě3ě\n"
                                                     << "Betaěbě\nżabaě2ě\nzetaě4ě\n" << false
                                                     << "- alfa\n+ Beta\n* zeta\n- Żaba\n+ żaba\n";
  QTest::newRow("FILE2 instead of the data file") << "aě1ě\n" << "aě2ě\n" << true << "* a\n";
}

void TestCliSync::diff()
{
  QFETCH(QString, ours);
  QFETCH(QString, theirs);
  QFETCH(bool, second);
  QFETCH(QString, out);
  CliFolder folder;
  const QString copy = folder.dir.filePath(Copy);
  const QString other = folder.dir.filePath(QStringLiteral("other.DAT"));
  // With second set, ours goes to other.DAT and nothing here writes folder.data, so the row passes
  // only if the program really reads FILE2.
  QVERIFY(folder.write(dataFile(ours), second ? other : folder.data));
  QVERIFY(folder.write(dataFile(theirs), copy));
  const CliRun run = second ? folder.run({"diff", copy, other}) : folder.run({"diff", copy});
  QCOMPARE(QString::fromUtf8(run.out), out);
  QCOMPARE(run.err, QByteArray());
  // Differences are no failure: the exit code is 0 in every row, whether or not anything was
  // printed.
  QCOMPARE(run.exitCode, 0);
}

// The column said is only a part of the expected output, looked up with contains(), so the rest of
// the message may change freely.
void TestCliSync::merge_data()
{
  QTest::addColumn<QString>("ours");
  QTest::addColumn<QString>("theirs");
  QTest::addColumn<QString>("option");
  QTest::addColumn<QString>("after");  // null: unchanged, byte for byte
  QTest::addColumn<QString>("said");
  // QString() is null and means "unchanged"; an empty string in its place would demand an emptied
  // data file.
  QTest::newRow("identical: nothing saved") << "aě1ě\n" << "aě1ě\n" << "" << QString() << "Nic do dołączenia";
  // The copy has c before b, yet the added entries are saved as b, c.
  QTest::newRow("only there: added") << "aě1ě\n" << "aě1ě\ncě3ě\nbě2ě\n" << "" << "aě1ě\nbě2ě\ncě3ě\n"
                                     << "dołączono 2 nowych";
  // Without an option no text is lost: our a keeps its text 1, and the copy's text 2 comes in
  // under the marked name.
  QTest::newRow("different: beside ours, marked with the copy's day")
      << "aě1ě\n" << "aě2ě\n" << "" << "aě1ě\na (konflikt 2027-01-02)ě2ě\n" << "1 pod nazwą";
  QTest::newRow("marked name taken: the next one") << "aě1ě\na (konflikt 2027-01-02)ěoldě\n" << "aě2ě\n" << ""
                                                   << "aě1ě\na (konflikt 2027-01-02)ěoldě\na (konflikt 2027-01-02, 2)ě2ě\n"
                                                   << "1 pod nazwą";
  // The marked entry already holds the copy's text 2, so merging the same copy again adds nothing.
  // Without this check each repeat would add one more marked entry.
  QTest::newRow("merged before: not again") << "aě1ě\na (konflikt 2027-01-02)ě2ě\n" << "aě2ě\n" << "" << QString()
                                            << "Nic do dołączenia";
  // The exact name ala is missing from ours, but Ala is there, so the entry comes in marked and is
  // counted as renamed, not as new.
  QTest::newRow("only there but for letter case: marked") << "Alaě1ě\n" << "alaě2ě\n" << ""
                                                          << "Alaě1ě\nala (konflikt 2027-01-02)ě2ě\n" << "1 pod nazwą";
  // The replaced entry moves to the end: a was first and is saved after b.
  QTest::newRow("--theirs: the copy's text wins") << "aě1ě\nbě2ě\n" << "aě9ě\nbě2ě\n" << "--theirs"
                                                  << "bě2ě\naě9ě\n" << "zastąpiono 1";
  QTest::newRow("--ours: ours stays, new ones come") << "aě1ě\n" << "aě9ě\ncě3ě\n" << "--ours" << "aě1ě\ncě3ě\n"
                                                     << "dołączono 1 nowych";
}

void TestCliSync::merge()
{
  QFETCH(QString, ours);
  QFETCH(QString, theirs);
  QFETCH(QString, option);
  QFETCH(QString, after);
  QFETCH(QString, said);
  CliFolder folder;
  const QString copy = folder.dir.filePath(Copy);
  QVERIFY(folder.write(dataFile(ours)));
  QVERIFY(folder.write(dataFile(theirs), copy));
  // An option left empty must not be appended, as the program would receive it as an argument of
  // its own.
  QStringList arguments{"merge"};
  if (!option.isEmpty())
    arguments << option;
  // The operator appends copy to arguments itself and returns it, which puts the path last, after
  // any option.
  const CliRun run = folder.run(arguments << copy);
  QVERIFY2(QString::fromUtf8(run.out).contains(said), run.out.constData());
  QCOMPARE(run.err, QByteArray());
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(folder.read(), dataFile(after.isNull() ? ours : after));
  // The copy is the user's to delete.
  QCOMPARE(folder.read(copy), dataFile(theirs));
}

// "$COPY" and "$ENTRY" are placeholders, since the temporary folder's path is known only once the
// test runs. Commands that only read must fail with 1 and create nothing; add and import start a
// new data file.
void TestCliSync::missingNamedFile_data()
{
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<bool>("made");
  QTest::newRow("list") << QStringList{"list"} << 1 << false;
  QTest::newRow("show") << QStringList{"show", "a"} << 1 << false;
  QTest::newRow("find") << QStringList{"find", "b"} << 1 << false;
  QTest::newRow("export") << QStringList{"export", "--markdown", "-"} << 1 << false;
  // The copy itself exists here, so the missing file the message must name is the data file.
  QTest::newRow("diff") << QStringList{"diff", "$COPY"} << 1 << false;
  QTest::newRow("add makes it") << QStringList{"add", "a"} << 0 << true;
  QTest::newRow("import makes it") << QStringList{"import", "$ENTRY"} << 0 << true;
}

void TestCliSync::missingNamedFile()
{
  QFETCH(QStringList, arguments);
  QFETCH(int, exitCode);
  QFETCH(bool, made);
  CliFolder folder;
  const QString copy = folder.dir.filePath(Copy);
  const QString entry = folder.dir.filePath(QStringLiteral("wpis.txt"));
  QVERIFY(folder.write(dataFile("aě1ě\n"), copy));
  QVERIFY(folder.write("treść\n", entry));
  arguments.replaceInStrings(QStringLiteral("$COPY"), copy).replaceInStrings(QStringLiteral("$ENTRY"), entry);
  // The "x" on standard input is the text for add; the other commands are started with the same
  // input.
  const CliRun run = folder.run(arguments, "x\n");
  QCOMPARE(run.exitCode, exitCode);
  // Checked for the failing commands too: reading must not leave an empty data file behind.
  QCOMPARE(QFileInfo::exists(folder.data), made);
  if (!made) {
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains("Nie ma pliku danych " + folder.data.toUtf8()), run.err.constData());
  }
}

// A folder copied from a FAT stick: the program's data file in capitals is the one it uses.
void TestCliSync::namesInOtherCase()
{
  ProgramFolder one;
  QVERIFY(one.install());
  QVERIFY(one.write(QStringLiteral("VORLYX.DAT"), dataFile("alfaě1ě\n")));
  // No --file is given, so the program has to find the data file in its own folder.
  CliRun run = runCli({"list"}, {}, one.program);
  QCOMPARE(run.out, QByteArray("alfa\n"));
  QCOMPARE(run.exitCode, 0);
  run = runCli({"add", "beta"}, "2\n", one.program);
  QCOMPARE(run.exitCode, 0);
  // The save went into the file in capitals: a Vorlyx.DAT made beside it would show up in this
  // list.
  QCOMPARE(one.files(), (QStringList{"VORLYX.DAT", "kwillo-cli"}));
  QFile saved(one.dir.filePath(QStringLiteral("VORLYX.DAT")));
  QVERIFY(saved.open(QIODevice::ReadOnly));
  QCOMPARE(saved.readAll(), dataFile("alfaě1ě\nbetaě2ě\n"));

  // Two of them and no exact name: neither is read nor written, and both are named.
  ProgramFolder two;
  QVERIFY(two.install());
  QVERIFY(two.write(QStringLiteral("VORLYX.DAT"), dataFile("alfaě1ě\n")));
  // This needs a file system that tells letter case apart; elsewhere the second write would land
  // in the first file and there would be no clash.
  QVERIFY(two.write(QStringLiteral("vorlyx.dat"), dataFile("betaě1ě\n")));
  for (const QStringList &arguments : {QStringList{"list"}, QStringList{"add", "gamma"}}) {
    run = runCli(arguments, "3\n", two.program);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains("VORLYX.DAT, vorlyx.dat"), run.err.constData());
  }
  QCOMPARE(two.files(), (QStringList{"VORLYX.DAT", "kwillo-cli", "vorlyx.dat"}));
}

void TestCliSync::controlBytes_data()
{
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QByteArray>("piped");     // into a pipe
  QTest::addColumn<QByteArray>("terminal");  // on a terminal, whose line ends are CR LF
  // ESC followed by [31m switches a terminal to red text, so a raw copy of this name would take
  // effect there.
  const QByteArray name = "a\x1b[31m";
  QTest::newRow("list") << QStringList{"list"} << name + "\n" << QByteArray("a\\x1b[31m\r\n");
  QTest::newRow("find") << QStringList{"find", "b"} << name + "\n\tb\x07\x9c" "c\n"
                        << QByteArray("a\\x1b[31m\r\n\tb\\x07\\u009cc\r\n");
  QTest::newRow("show keeps the exact text in a pipe") << QStringList{"show", QString::fromUtf8(name)}
                                                       << QByteArray("b\x07\x9c" "c\n")
                                                       << QByteArray("b\\x07\\u009cc\r\n");
  QTest::newRow("diff") << QStringList{"diff", "$COPY"} << "- " + name + "\n" << QByteArray("- a\\x1b[31m\r\n");
}

// A data file from elsewhere cannot send escape sequences to the user's terminal.
void TestCliSync::controlBytes()
{
  QFETCH(QStringList, arguments);
  QFETCH(QByteArray, piped);
  QFETCH(QByteArray, terminal);
  CliFolder folder;
  // The body holds BEL and U+009C, a C1 control, which Windows-1250's 0x81 byte is not: U+0081.
  QVERIFY(folder.write("a\x1b[31m\xec" "b\x07\x81" "c\xec\r\n"));
  piped.replace("\x9c", "\xc2\x81");
  terminal.replace("\\u009c", "\\u0081");
  const QString copy = folder.dir.filePath(Copy);
  // With an empty copy the entry is only in ours, which gives diff its single "-" line.
  QVERIFY(folder.write("", copy));
  arguments.replaceInStrings(QStringLiteral("$COPY"), copy);
  const CliRun run = folder.run(arguments);
  QCOMPARE(run.out, piped);
  // This run does not go through folder.run, so the data file has to be named with --file.
  QCOMPARE(onTerminal(QStringList{"--file", folder.data} + arguments), terminal);
}

// Sets up a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestCliSync)
#include "tst_cli_sync.moc"
