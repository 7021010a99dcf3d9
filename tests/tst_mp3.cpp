// The audio library without any sound server: files that are no MP3, no audio output, the time
// figures, file names in the system's encoding. Nothing here needs PulseAudio.
#include "mp3_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace mp3test;

namespace {

PlayerRequest request;  // static, all zero at start, as in the program

bool writeFile(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class TestMp3 : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void noMp3_data();
  void noMp3();
  void noSoundServer();
  void times_data();
  void times();
  void nullFileName();

private:
  QTemporaryDir dir_;
};

void TestMp3::initTestCase()
{
  QVERIFY(dir_.isValid());
  // No sound server at all: PulseAudio's socket is missing and ALSA knows no device.
  const QString alsaConfig = dir_.filePath("asound.conf");
  QVERIFY(writeFile(alsaConfig, {}));
  qputenv("PULSE_SERVER", QFile::encodeName("unix:" + dir_.filePath("no-such-socket")));
  qputenv("ALSA_CONFIG_PATH", QFile::encodeName(alsaConfig));
  QVERIFY(QFile::exists(dataFile("tone.mp3")));
}

void TestMp3::noMp3_data()
{
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<bool>("folder");
  QTest::newRow("missing") << "missing.mp3" << QByteArray() << false;
  QTest::newRow("empty") << "empty.mp3" << QByteArray("") << false;
  QTest::newRow("text named .mp3") << "text.mp3"
                                   << QByteArray("Do tekstu wprowadzono zmiany.\r\n").repeated(200) << false;
  QTest::newRow("one byte") << "byte.mp3" << QByteArray("\xff", 1) << false;
  QTest::newRow("ID3 tag only") << "tag.mp3" << QByteArray("ID3\x04\x00\x00\x00\x00\x00\x00", 10) << false;
  QTest::newRow("folder named .mp3") << "folder.mp3" << QByteArray() << true;
}

// Error 1 at once, before any output is opened: the loop restart must not spin on such a file.
void TestMp3::noMp3()
{
  QFETCH(QString, name);
  QFETCH(QByteArray, bytes);
  QFETCH(bool, folder);
  const QString path = dir_.filePath(name);
  if (folder)
    QVERIFY(QDir(dir_.path()).mkdir(name));
  else if (!bytes.isNull())
    QVERIFY(writeFile(path, bytes));

  Play play(request);
  play.setFile(path);
  const auto started = Clock::now();
  play.start();
  QVERIFY(play.waitIdle(std::chrono::seconds(5)));
  const double ms = msBetween(started, Clock::now());
  QCOMPARE(play.errorCode(), 1);
  QCOMPARE(play.position(), 0);
  QVERIFY2(ms < 250, qPrintable(QString("took %1 ms").arg(ms)));

  double time1 = -7, time2 = -7;
  QCOMPARE(mp3gettime(&request, &time1, &time2), 1);
  QCOMPARE(time1, -7.0);
  QCOMPARE(time2, -7.0);
}

// No output opens: error 2, quickly, and every time.
void TestMp3::noSoundServer()
{
  Play play(request);
  play.setFile(dataFile("tone.mp3"));
  for (int i = 0; i < 2; ++i) {
    const auto started = Clock::now();
    play.start();
    QVERIFY(play.waitIdle(std::chrono::seconds(5)));
    const double ms = msBetween(started, Clock::now());
    QCOMPARE(play.errorCode(), 2);
    QVERIFY2(ms < 1000, qPrintable(QString("took %1 ms").arg(ms)));
  }
}

void TestMp3::times_data()
{
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("name");
  QTest::newRow("plain") << QString() << "tone.mp3";
  QTest::newRow("folder with ż and a space") << QStringLiteral("Muzyka żółta i ż") << QStringLiteral("pieśń ż.mp3");
}

// The length in seconds (gapless: the 1.5 s encoded, not the padded frames) and one frame in ms.
// The file is found through its name in the system's encoding; with no server the play then
// fails for the output (2), not for the file (1).
void TestMp3::times()
{
  QFETCH(QString, folder);
  QFETCH(QString, name);
  QString path = dataFile("tone.mp3");
  if (!folder.isEmpty()) {
    QVERIFY(QDir(dir_.path()).mkpath(folder));
    path = dir_.path() + "/" + folder + "/" + name;
    QFile::remove(path);
    QVERIFY(QFile::copy(dataFile("tone.mp3"), path));
  }
  Play play(request);
  play.setFile(path);
  double time1 = 0, time2 = 26;
  QCOMPARE(mp3gettime(&request, &time1, &time2), 0);
  QVERIFY2(qAbs(time1 - 1.5) < 0.001, qPrintable(QString::number(time1)));
  QVERIFY2(qAbs(time2 - 1152.0 / 44.1) < 0.001, qPrintable(QString::number(time2)));

  play.start();
  QVERIFY(play.waitIdle(std::chrono::seconds(5)));
  QCOMPARE(play.errorCode(), 2);
}

void TestMp3::nullFileName()
{
  request.FileName = nullptr;
  double time1 = -7, time2 = -7;
  QCOMPARE(mp3gettime(&request, &time1, &time2), 1);
  QCOMPARE(time1, -7.0);
  request.Busy.store(1);
  std::thread(mp3play, &request).join();
  QCOMPARE(request.ErrorCode.load(), 1);
  QCOMPARE(request.Busy.load(), 0);
}

QTEST_GUILESS_MAIN(TestMp3)
#include "tst_mp3.moc"
