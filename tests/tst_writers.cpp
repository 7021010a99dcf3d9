// Several programs writing one data file at once: kwillo-cli runs, windows in processes of their
// own, a program that writes in place and pauses, a save killed half way.

#include "e2e_fixture.h"
#include "history.h"
#include "saveroad.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>

#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

using namespace e2e;

namespace {

const QString Cli = QStringLiteral(KWILLO_CLI);
constexpr int Saves = 120;

QSet<QByteArray> namesIn(const QString &path)
{
  QSet<QByteArray> names;
  for (const QByteArray &record : ReadDataFile(path).records)
    names.insert(record.left(record.indexOf(MARK)));
  return names;
}

// A shell loop of kwillo-cli adds at full speed: "NAME STATUS BYTES-TOLD" a line each.
QProcess *startCliWriter(const QString &data, const QString &prefix, const QString &log, QObject *parent)
{
  auto *loop = new QProcess(parent);
  loop->start(QStringLiteral("/bin/sh"),
              {QStringLiteral("-c"),
               QStringLiteral("i=0; while [ $i -lt %1 ]; do i=$((i+1)); n=\"$2$i\"; "
                              "echo body | \"$1\" --file \"$3\" add \"$n\" 2>\"$4.err\"; s=$?; "
                              "echo \"$n $s $(wc -c < \"$4.err\")\" >> \"$4\"; done")
                   .arg(Saves),
               QStringLiteral("sh"), Cli, prefix, data, log});
  return loop;
}

struct Outcomes {
  QList<QByteArray> saved;  // reported done
  int told = 0;             // refused, with a message
  QStringList untold;       // neither
};

Outcomes readLog(const QString &log)
{
  Outcomes out;
  QFile file(log);
  if (!file.open(QIODevice::ReadOnly))
    return out;
  for (const QByteArray &line : file.readAll().split('\n')) {
    const QList<QByteArray> words = line.split(' ');
    if (words.size() != 3)
      continue;
    if (words[1] == "0")
      out.saved.append(words[0]);
    else if (words[1] == "1" && words[2].toInt() > 0)
      out.told += 1;
    else
      out.untold.append(QString::fromLatin1(line));
  }
  return out;
}

// New, a name, Ctrl+Z in a real window, `count` times: a save that brought no dialog is done.
Outcomes windowSaves(TForm1 &w, const QString &prefix, int count)
{
  Outcomes out;
  Dialogs dialogs;
  for (int i = 1; i <= count; ++i) {
    const QString name = prefix + QString::number(i);
    Click(Knob(w, "_NOWY"));
    Type(QApplication::focusWidget(), name);
    const qsizetype asked = dialogs.asked.size();
    Press(SearchField(w), Qt::Key_Z, Qt::ControlModifier);
    if (dialogs.asked.size() == asked)
      out.saved.append(name.toLatin1());
    else
      out.told += 1;
    // The window reads what the others saved meanwhile.
    QCoreApplication::processEvents();
  }
  return out;
}

// What a second window, in a process of its own, does: its saves, one a line as the log has them.
int secondWindow(const QString &folder, const QString &prefix)
{
  int argc = 1;
  char name[] = "tst_writers";
  char *argv[] = {name, nullptr};
  QApplication app(argc, argv);
  Forms forms(folder);
  TForm1 &w = forms.main();
  w.show();
  w.activateWindow();
  if (!QTest::qWaitForWindowActive(&w, Patience))
    return 2;
  std::printf("ready\n");
  std::fflush(stdout);
  const Outcomes out = windowSaves(w, prefix, Saves);
  for (const QByteArray &saved : out.saved)
    std::printf("%s 0 0\n", saved.constData());
  for (int i = 0; i < out.told; ++i)
    std::printf("told 1 1\n");
  return 0;
}

// A program that writes the file in place, in two halves, waiting between them for a line on
// its standard input.
int pausingWriter(const QString &path, const QByteArray &bytes)
{
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC);
  if (fd < 0)
    return 2;
  const qsizetype half = bytes.size() / 2;
  if (::write(fd, bytes.constData(), size_t(half)) != half)
    return 2;
  std::printf("half\n");
  std::fflush(stdout);
  char line[16];
  if (!std::fgets(line, sizeof line, stdin))
    return 2;
  if (::write(fd, bytes.constData() + half, size_t(bytes.size() - half)) != bytes.size() - half)
    return 2;
  ::close(fd);
  return 0;
}

}  // namespace

class TestWriters : public QObject {
  Q_OBJECT
private slots:
  void twoCliWriters();
  void windowWithCliWriter();
  void twoWindows();
  void pausedWriterIsWaitedFor();
  void killedSaveLeavesFileWhole();
};

// Every add that exited 0 is in the file; every refusal said why.
void TestWriters::twoCliWriters()
{
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  QProcess *a = startCliWriter(data, QStringLiteral("A"), dir.filePath(QStringLiteral("a.log")), this);
  QProcess *b = startCliWriter(data, QStringLiteral("B"), dir.filePath(QStringLiteral("b.log")), this);
  QVERIFY(a->waitForFinished(600000) && b->waitForFinished(600000));
  const QSet<QByteArray> names = namesIn(data);
  for (const QString &log : {QStringLiteral("a.log"), QStringLiteral("b.log")}) {
    const Outcomes out = readLog(dir.filePath(log));
    QCOMPARE(out.saved.size() + out.told, Saves);
    QCOMPARE(out.untold, QStringList{});
    for (const QByteArray &name : out.saved)
      QVERIFY2(names.contains(name), name.constData());
  }
  QCOMPARE(names.size(), readLog(dir.filePath("a.log")).saved.size() + readLog(dir.filePath("b.log")).saved.size());
}

// The window saving while kwillo-cli adds at full speed: every save either done and in the file,
// or told.
void TestWriters::windowWithCliWriter()
{
  Program p("alfa" MARK "a" MARK "\r\n");
  TForm1 &w = p.w();
  QVERIFY(p.show());
  const QString log = QDir(p.dirPath()).filePath(QStringLiteral("cli.log"));
  QProcess *cli = startCliWriter(p.filePath(), QStringLiteral("C"), log, this);
  QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(log).size() > 0, Patience);  // under way
  const Outcomes window = windowSaves(w, QStringLiteral("W"), Saves);
  QVERIFY(cli->waitForFinished(600000));
  const Outcomes other = readLog(log);
  QCOMPARE(other.saved.size() + other.told, Saves);
  QCOMPARE(other.untold, QStringList{});
  QCOMPARE(window.saved.size() + window.told, Saves);
  qInfo("saves done: %lld and %lld; told: %d and %d", qint64(window.saved.size()), qint64(other.saved.size()),
        window.told, other.told);
  const QSet<QByteArray> names = namesIn(p.filePath());
  for (const QByteArray &name : window.saved + other.saved)
    QVERIFY2(names.contains(name), name.constData());
  // The window ends up showing the file as it is.
  QTRY_COMPARE_WITH_TIMEOUT(ListNames(w).size(), names.size(), Patience);
}

// Two windows, each in a process of its own, on one file.
void TestWriters::twoWindows()
{
  Program p("alfa" MARK "a" MARK "\r\n");
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KWILLO_SECOND_WINDOW"), p.dirPath());
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QGuiApplication::platformName());
  second.setProcessEnvironment(env);
  second.start(QCoreApplication::applicationFilePath(), {});
  QVERIFY(second.waitForStarted());
  QVERIFY(second.waitForReadyRead(Patience));
  QCOMPARE(second.readLine(), QByteArray("ready\n"));
  const Outcomes first = windowSaves(w, QStringLiteral("W"), Saves);
  QVERIFY(second.waitForFinished(600000) || second.state() == QProcess::NotRunning);
  QVERIFY2(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0,
           second.readAllStandardError().constData());
  const QString log = QDir(p.dirPath()).filePath(QStringLiteral("second.log"));
  {
    QFile file(log);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(second.readAllStandardOutput());
  }
  const Outcomes other = readLog(log);
  qInfo("saves done: %lld and %lld; told: %d and %d", qint64(first.saved.size()), qint64(other.saved.size()),
        first.told, other.told);
  QCOMPARE(other.saved.size() + other.told, Saves);
  QCOMPARE(first.saved.size() + first.told, Saves);
  const QSet<QByteArray> names = namesIn(p.filePath());
  for (const QByteArray &name : first.saved + other.saved)
    QVERIFY2(names.contains(name), name.constData());
}

// Half a file written in place is never read, nor saved over; once its writer closes it, the
// window reads it whole.
void TestWriters::pausedWriterIsWaitedFor()
{
  WriterWaitMs = 1000;
  const QByteArray three = "alfa" MARK "a" MARK "\r\n" "beta" MARK "b" MARK "\r\n" "gamma" MARK "g" MARK "\r\n";
  Program p(three);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  ClickItem(w, QStringLiteral("beta"));
  Dialogs dialogs;

  QByteArray theirs;
  for (int i = 0; i < 200; ++i)
    theirs += "obcy" + QByteArray::number(i) + MARK "tekst" MARK "\r\n";
  QProcess writer;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KWILLO_PAUSING_WRITER"), p.filePath());
  writer.setProcessEnvironment(env);
  writer.start(QCoreApplication::applicationFilePath(), {});
  writer.write(theirs.toBase64() + "\n");
  QVERIFY(writer.waitForReadyRead(Patience));
  QCOMPARE(writer.readLine(), QByteArray("half\n"));

  // Told once the writer has kept the file open a while; nothing read meanwhile.
  const QString still = QStringLiteral("error: Kwillo: Inny program wciąż zapisuje plik danych %1").arg(p.filePath());
  QTRY_VERIFY_WITH_TIMEOUT(!dialogs.asked.isEmpty(), Patience);
  QVERIFY2(dialogs.asked.front().startsWith(still), qPrintable(dialogs.asked.front()));
  QCOMPARE(ListNames(w), (QStringList{"alfa", "beta", "gamma"}));

  // A save in the pause writes nothing and says why.
  Type(Memo(w), QStringLiteral("moje "));
  Press(SearchField(w), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(dialogs.asked.size(), 2);
  QVERIFY2(dialogs.asked.last().startsWith(still), qPrintable(dialogs.asked.last()));
  QCOMPARE(p.fileBytes(), theirs.left(theirs.size() / 2));

  writer.write("go\n");
  QVERIFY(writer.waitForFinished(Patience));
  QCOMPARE(writer.exitCode(), 0);
  QCOMPARE(p.fileBytes(), theirs);
  // The writer's whole file is read, the unsaved text kept on screen; "beta" is gone from it, so
  // the save writes it anew beside the writer's entries.
  QTRY_COMPARE_WITH_TIMEOUT(ListNames(w).size(), 200, Patience);
  QVERIFY(Memo(w)->toPlainText().contains(QStringLiteral("moje")));
  Press(SearchField(w), Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(p.fileBytes().startsWith(theirs));
  QVERIFY(p.fileBytes().mid(theirs.size()).contains("moje"));
  QCOMPARE(ListNames(w).size(), 201);
  WriterWaitMs = 3000;
}

// A large save killed at any point leaves the data file whole, old or new, beside it only the
// lock and temporary files that the next start removes, and a history whose every version reads.
void TestWriters::killedSaveLeavesFileWhole()
{
  QTemporaryDir dir;
  const QString data = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  QByteArray old;
  for (int i = 0; i < 100000; ++i)
    old += "wpis" + QByteArray::number(i) + MARK + QByteArray(200, 'x') + MARK "\r\n";
  {
    QFile file(data);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
  }
  QByteArray now = old;
  const QRegularExpression temporary(QStringLiteral("^Vorlyx\\.DAT\\.[A-Za-z0-9]{6}$"));
  for (int round = 0; round < 12; ++round) {
    QProcess add;
    add.start(Cli, {QStringLiteral("--file"), data, QStringLiteral("add"), QStringLiteral("nowy%1").arg(round)});
    QVERIFY(add.waitForStarted());
    add.write("tekst\n");
    add.closeWriteChannel();
    // A different point of the save each round: the kill's moment is chosen, nothing waits on it.
    QThread::usleep(QRandomGenerator::global()->bounded(2000, 150000));
    ::kill(pid_t(add.processId()), SIGKILL);
    QVERIFY(add.waitForFinished(Patience));
    QFile file(data);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray added = now + "nowy" + QByteArray::number(round) + MARK "tekst" MARK "\r\n";
    QVERIFY2(bytes == now || bytes == added, qPrintable(QStringLiteral("round %1: %2 bytes").arg(round).arg(bytes.size())));
    now = bytes;
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
      QVERIFY2(name == "Vorlyx.DAT" || name == "Vorlyx.DAT.lock" || temporary.match(name).hasMatch(),
               qPrintable(name));
    const History history = ReadHistory(data);
    for (const KeptVersion &version : history.versions) {
      QList<QByteArray> records;
      QString problem;
      QVERIFY2(ReadVersionRecords(version, records, problem), qPrintable(version.path + ": " + problem));
    }
  }
}

int main(int argc, char **argv)
{
  if (qEnvironmentVariableIsSet("KWILLO_SECOND_WINDOW"))
    return secondWindow(qEnvironmentVariable("KWILLO_SECOND_WINDOW"), QStringLiteral("V"));
  if (qEnvironmentVariableIsSet("KWILLO_PAUSING_WRITER")) {
    char line[1 << 16];
    if (!std::fgets(line, sizeof line, stdin))
      return 2;
    return pausingWriter(qEnvironmentVariable("KWILLO_PAUSING_WRITER"), QByteArray::fromBase64(QByteArray(line).trimmed()));
  }
  QApplication app(argc, argv);
  TestWriters test;
  return QTest::qExec(&test, argc, argv);
}

#include "tst_writers.moc"
