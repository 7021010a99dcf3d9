// The real sync engine: two Syncthing instances on 127.0.0.1 share one folder between two
// program folders, the window on one side and kwillo-cli on the other. Both save while the link
// is down; once it is up Syncthing makes its own conflict copy, the window tells of it, merge
// brings both sides in, and once the two sides settle no entry saved on either is lost.
#include "conflictcopy.h"
#include "cp1250.h"
#include "cp1250.h"
#include "conflictwatch.h"
#include "e2e_fixture.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>

using namespace e2e;

namespace {

// Syncthing answers on loopback within seconds; a busy machine may take a minute or two.
constexpr int SyncWait = 180000;

int freePort()
{
  QTcpServer server;
  return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

QByteArray readAll(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One instance: its own home, its program folder, no discovery, relays, NAT or usage reports.
class Syncthing {
public:
  Syncthing(const QString &root, const QString &name)
      : home(root + "/home-" + name), folder(root + "/program-" + name), name(name), port(freePort())
  {
    QDir().mkpath(home);
    // The folder marker Syncthing wants, and the settings file left out, as the README says.
    QDir().mkpath(folder + "/.stfolder");
    writeAll(folder + "/.stignore", "Vorlyx.INI\n");
  }
  ~Syncthing() { stop(); }

  bool generate()
  {
    QProcess generate;
    generate.setProcessEnvironment(environment());
    generate.start(QStringLiteral("syncthing"), {QStringLiteral("generate"), "--home=" + home});
    if (!generate.waitForFinished(60000))
      return false;
    const QString out = QString::fromUtf8(generate.readAllStandardOutput() + generate.readAllStandardError());
    const qsizetype at = out.indexOf(QStringLiteral("Device ID: "));
    id = at < 0 ? QString() : out.mid(at + 11, 63);
    return id.size() == 63;
  }

  bool configure(const Syncthing &peer) const
  {
    const auto device = [](const Syncthing &s) {
      return QStringLiteral("<device id=\"%1\" name=\"%2\"><address>tcp://127.0.0.1:%3</address></device>\n")
          .arg(s.id, s.name)
          .arg(s.port);
    };
    // Folders read from the file get no defaults: maxConflicts 0 would drop the losing version.
    const QString config =
        QStringLiteral("<configuration version=\"36\">\n"
                       "<folder id=\"kwillo\" label=\"kwillo\" path=\"%1\" type=\"sendreceive\" rescanIntervalS=\"1\" "
                       "fsWatcherEnabled=\"false\">\n"
                       "<device id=\"%2\"></device><device id=\"%3\"></device>\n"
                       "<maxConflicts>10</maxConflicts>\n"
                       "<minDiskFree unit=\"%\">0</minDiskFree>\n"
                       "</folder>\n%4%5"
                       "<gui enabled=\"false\"><address>127.0.0.1:0</address></gui>\n"
                       "<options>\n"
                       "<listenAddress>tcp://127.0.0.1:%6</listenAddress>\n"
                       "<globalAnnounceEnabled>false</globalAnnounceEnabled>\n"
                       "<localAnnounceEnabled>false</localAnnounceEnabled>\n"
                       "<relaysEnabled>false</relaysEnabled>\n"
                       "<natEnabled>false</natEnabled>\n"
                       "<urAccepted>-1</urAccepted>\n"
                       "<autoUpgradeIntervalH>0</autoUpgradeIntervalH>\n"
                       "<startBrowser>false</startBrowser>\n"
                       "<crashReportingEnabled>false</crashReportingEnabled>\n"
                       "<reconnectionIntervalS>1</reconnectionIntervalS>\n"
                       "<minHomeDiskFree unit=\"%\">0</minHomeDiskFree>\n"
                       "</options>\n"
                       "</configuration>\n")
            .arg(folder, id, peer.id, device(*this), device(peer))
            .arg(port);
    return writeAll(home + "/config.xml", config.toUtf8());
  }

  bool start()
  {
    process.setProcessEnvironment(environment());
    process.setStandardOutputFile(home + "/log.txt", QIODevice::Append);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("syncthing"),
                  {QStringLiteral("serve"), "--home=" + home, QStringLiteral("--no-browser"),
                   QStringLiteral("--no-restart")});
    return process.waitForStarted(60000);
  }

  // Asked to end, which it does with its database written; killed if it does not.
  void stop()
  {
    if (process.state() == QProcess::NotRunning)
      return;
    process.terminate();
    if (!process.waitForFinished(60000)) {
      process.kill();
      process.waitForFinished(10000);
    }
  }

  QString dataFile() const { return folder + "/Vorlyx.DAT"; }
  QString log() const { return QString::fromUtf8(readAll(home + "/log.txt").right(3000)); }

  const QString home;
  const QString folder;

private:
  QProcessEnvironment environment() const
  {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
    env.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home);
    return env;
  }

  const QString name;
  const int port;
  QString id;
  QProcess process;
};

bool cli(const QStringList &arguments, const QByteArray &input = {})
{
  QProcess process;
  process.start(QStringLiteral(KWILLO_CLI), arguments);
  if (!process.waitForStarted(30000))
    return false;
  process.write(input);
  process.closeWriteChannel();
  return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QStringList names(const QByteArray &file)
{
  QStringList out;
  for (const QByteArray &line : file.split('\n'))
    if (const qsizetype mark = line.indexOf('\xEC'); mark > 0)
      out << Cp1250ToUnicode(line.first(mark));
  out.sort();
  return out;
}

}  // namespace

class TestSync : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void conflictMerged();
};

void TestSync::initTestCase()
{
  if (QStandardPaths::findExecutable(QStringLiteral("syncthing")).isEmpty())
    QSKIP("syncthing is not installed (tools/install-deps.sh installs it)");
}

void TestSync::conflictMerged()
{
  QTemporaryDir root;
  Syncthing a(root.path(), QStringLiteral("a"));
  Syncthing b(root.path(), QStringLiteral("b"));
  QVERIFY(a.generate() && b.generate());
  QVERIFY(a.configure(b) && b.configure(a));
  const QByteArray shared = "wsp\xf3lny" MARK "z obu stron" MARK "\r\n";
  QVERIFY(writeAll(a.dataFile(), shared));
  QVERIFY(a.start() && b.start());
  QTRY_VERIFY2_WITH_TIMEOUT(readAll(b.dataFile()) == shared, qPrintable(b.log()), SyncWait);

  // The window on one side; the link down, each side saves an entry of its own.
  Forms forms(a.folder);
  TForm1 &w = forms.main();
  w.show();
  QVERIFY(QTest::qWaitForWindowActive(&w, Patience));
  Dialogs dialogs;
  ConflictCopyWatch *watch = w.findChild<ConflictCopyWatch *>();
  QVERIFY(watch);
  QSignalSpy told(watch, &ConflictCopyWatch::told);
  QCOMPARE(ListNames(w), QStringList{"wspólny"});
  b.stop();
  Click(Knob(w, "_NOWY"));
  EmptyField(NameField(w));
  Type(NameField(w), QStringLiteral("z okna"));
  Click(Memo(w)->viewport());
  Type(Memo(w), QStringLiteral("zapisane w oknie"));
  Click(Knob(w, "_ZAPISZ"));
  QVERIFY(cli({"--file", b.dataFile(), "add", "z terminala"}, "zapisane w terminalu\n"));

  // Up again: Syncthing keeps one version and leaves the other as its conflict copy.
  QVERIFY(b.start());
  QTRY_VERIFY2_WITH_TIMEOUT(told.size() == 1, qPrintable(a.log() + b.log()), SyncWait);
  const QString copy = told.at(0).at(0).toString();
  QVERIFY2(copy.startsWith(QStringLiteral("Vorlyx.sync-conflict-")), qPrintable(copy));
  QCOMPARE(dialogs.asked.size(), 1);
  QVERIFY2(dialogs.asked[0].contains(copy), qPrintable(dialogs.asked[0]));

  // Merged on the window's side; the window reads it, Syncthing takes it to the other side.
  QVERIFY(cli({"--file", a.dataFile(), "merge", QDir(a.folder).filePath(copy)}));
  const QStringList all{"wspólny", "z okna", "z terminala"};
  QTRY_COMPARE_WITH_TIMEOUT(names(readAll(a.dataFile())), all, SyncWait);
  QTRY_COMPARE_WITH_TIMEOUT(ListNames(w), all, SyncWait);
  QTRY_VERIFY2_WITH_TIMEOUT(readAll(b.dataFile()) == readAll(a.dataFile()), qPrintable(b.log()), SyncWait);
  QCOMPARE(names(readAll(b.dataFile())), all);
  w.close();
}

QTEST_MAIN(TestSync)
#include "tst_sync.moc"
