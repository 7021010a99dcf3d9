// The audio library without any sound server: files that are no MP3, no audio output, the time
// figures, file names in the system's encoding. Nothing here needs PulseAudio. The lengths are
// checked on files that lame makes from sox's tones as the test runs.
#include "mp3_fixture.h"

#include <mpg123.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

using namespace mp3test;

namespace {

PlayerRequest request;  // static, all zero at start, as in the program

bool writeFile(const QString &path, const QByteArray &bytes)
{
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs sox or lame; false when it fails (it says why on its own). No time limit: the test's own
// timeout ends a hang. (Spawned: ThreadSanitizer forbids a fork in a process with threads.)
bool run(const char *program, const QStringList &arguments)
{
  std::vector<QByteArray> args{program};
  for (const QString &argument : arguments)
    args.push_back(QFile::encodeName(argument));
  std::vector<char *> argv;
  for (QByteArray &arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int status = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid
      || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    qWarning("%s failed", qPrintable(QByteArrayList(args.begin(), args.end()).join(' ')));
    return false;
  }
  return true;
}

// Seconds of sound a play of the file gives: every sample libmpg123 decodes, as mp3play reads them.
double decodedSeconds(const QString &path)
{
  mpg123_handle *decoder = mpg123_new(nullptr, nullptr);
  long rate = 0;
  int channels = 0, encoding = 0;
  double frames = 0;
  if (decoder)
    mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET, 0.);
  if (decoder && mpg123_open(decoder, QFile::encodeName(path).constData()) == MPG123_OK
      && mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK) {
    std::vector<unsigned char> block(mpg123_outblock(decoder));
    size_t got = 0;
    int status;
    do {
      status = mpg123_read(decoder, block.data(), block.size(), &got);
      frames += double(got) / double(channels * mpg123_encsize(encoding));
    } while (status == MPG123_OK || status == MPG123_NEW_FORMAT);
  }
  if (decoder)
    mpg123_delete(decoder);
  return rate > 0 ? frames / double(rate) : -1;
}

// How a row's file is made from its MP3.
enum class Shape { Whole, ZerosBefore, Id3Picture, Riff, CutInsideFrame };

void putLE32(QByteArray &bytes, quint32 value)
{
  for (int i = 0; i < 4; ++i)
    bytes += char((value >> (8 * i)) & 0xff);
}

QByteArray shaped(const QByteArray &mp3, Shape shape)
{
  switch (shape) {
  case Shape::Whole:
    return mp3;
  case Shape::ZerosBefore:  // a damaged tag or a tool's padding
    return QByteArray(10 * 1024, '\0') + mp3;
  case Shape::Id3Picture: {
    // An ID3v2.3 tag holding one APIC frame of 2 MiB, as a cover picture makes it.
    const QByteArray picture = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(2 << 20, '\0');
    const QByteArray body = QByteArray("\0image/jpeg\0\x03\0", 14) + picture;
    QByteArray frame("APIC");
    for (int shift = 24; shift >= 0; shift -= 8)
      frame += char((body.size() >> shift) & 0xff);
    frame += QByteArray(2, '\0') + body;
    QByteArray tag("ID3\x03\0\0", 6);
    for (int shift = 21; shift >= 0; shift -= 7)  // "syncsafe": 7 bits a byte
      tag += char((frame.size() >> shift) & 0x7f);
    return tag + frame + mp3;
  }
  case Shape::Riff: {
    // A WAVE file whose data is MP3 (format 0x55), as some converters write it.
    QByteArray format;
    format += QByteArray("\x55\0\x02\0", 4);  // MPEG layer III, 2 channels
    putLE32(format, 44100);
    putLE32(format, 16000);  // bytes a second at 128 kbit/s
    format += QByteArray("\x01\0\0\0", 4);  // block align 1, no bits per sample
    QByteArray riff("WAVE");
    riff += "fmt ";
    putLE32(riff, quint32(format.size()));
    riff += format + "data";
    putLE32(riff, quint32(mp3.size()));
    riff += mp3;
    QByteArray file("RIFF");
    putLE32(file, quint32(riff.size()));
    return file + riff;
  }
  case Shape::CutInsideFrame:  // an interrupted copy or download: two thirds, a frame cut short
    return mp3.left(mp3.size() * 2 / 3 + 100);
  }
  return {};
}

}  // namespace

Q_DECLARE_METATYPE(Shape)

class TestMp3 : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void noMp3_data();
  void noMp3();
  void noSoundServer();
  void times_data();
  void times();
  void lengths_data();
  void lengths();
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

  // Three seconds of 440 Hz, without dither (the same files every run), encoded with and
  // without LAME's Xing/Info tag (-t drops it).
  const QString tone = dir_.filePath("tone.wav"), tone8k = dir_.filePath("tone8k.wav");
  QVERIFY(run("sox", {"-D", "-n", "-r", "44100", "-c", "2", "-b", "16", tone, "synth", "3", "sine", "440", "vol", "0.5"}));
  QVERIFY(run("sox", {"-D", "-n", "-r", "8000", "-c", "1", "-b", "16", tone8k, "synth", "3", "sine", "440", "vol", "0.5"}));
  const QStringList lame{"--quiet", "--nohist"};
  QVERIFY(run("lame", lame + QStringList{"-b", "128", tone, dir_.filePath("cbr.mp3")}));
  QVERIFY(run("lame", lame + QStringList{"-b", "128", "-t", tone, dir_.filePath("cbr-untagged.mp3")}));
  QVERIFY(run("lame", lame + QStringList{"-V", "4", tone, dir_.filePath("vbr.mp3")}));
  QVERIFY(run("lame", lame + QStringList{"-V", "4", "-t", tone, dir_.filePath("vbr-untagged.mp3")}));
  QVERIFY(run("lame", lame + QStringList{"-V", "4", tone8k, dir_.filePath("mpeg25.mp3")}));  // 8 kHz: MPEG 2.5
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

// Error 1, before any output is opened: with no sound server here, an output tried first would
// have ended the play with 2.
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
  play.start();
  QVERIFY(play.waitIdle());
  QCOMPARE(play.errorCode(), 1);
  QCOMPARE(play.position(), 0);

  double time1 = -7, time2 = -7;
  QCOMPARE(mp3gettime(&request, &time1, &time2), 1);
  QCOMPARE(time1, -7.0);
  QCOMPARE(time2, -7.0);
}

// No output opens: the play ends by itself with error 2, every time, and no driver that
// swallows the sound stands in for the missing server (that would end with 0).
void TestMp3::noSoundServer()
{
  Play play(request);
  play.setFile(dataFile("tone.mp3"));
  for (int i = 0; i < 2; ++i) {
    play.start();
    QVERIFY(play.waitIdle());
    QCOMPARE(play.errorCode(), 2);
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
  QVERIFY(play.waitIdle());
  QCOMPARE(play.errorCode(), 2);
}

void TestMp3::lengths_data()
{
  QTest::addColumn<QString>("source");
  QTest::addColumn<Shape>("shape");
  QTest::addColumn<double>("about");  // seconds, roughly: a check of the decoded figure itself
  QTest::newRow("CBR, Info tag") << "cbr.mp3" << Shape::Whole << 3.0;
  QTest::newRow("CBR, no tag") << "cbr-untagged.mp3" << Shape::Whole << 3.0;
  QTest::newRow("VBR, Xing tag") << "vbr.mp3" << Shape::Whole << 3.0;
  QTest::newRow("VBR, no Xing tag") << "vbr-untagged.mp3" << Shape::Whole << 3.0;
  QTest::newRow("MPEG 2.5") << "mpeg25.mp3" << Shape::Whole << 3.0;
  QTest::newRow("layer II") << "layer2.mp2" << Shape::Whole << 3.0;
  QTest::newRow("ID3v2 tag with a 2 MiB picture") << "cbr.mp3" << Shape::Id3Picture << 3.0;
  QTest::newRow("in a RIFF WAVE file") << "cbr-untagged.mp3" << Shape::Riff << 3.0;
  QTest::newRow("10 KiB of zeros before, no tag") << "cbr-untagged.mp3" << Shape::ZerosBefore << 3.0;
  QTest::newRow("10 KiB of zeros before, Xing tag") << "vbr.mp3" << Shape::ZerosBefore << 3.0;
  QTest::newRow("cut inside a frame, Info tag") << "cbr.mp3" << Shape::CutInsideFrame << 2.0;
  QTest::newRow("cut inside a frame, Xing tag") << "vbr.mp3" << Shape::CutInsideFrame << 2.0;
  QTest::newRow("cut inside a frame, no tag") << "cbr-untagged.mp3" << Shape::CutInsideFrame << 2.0;
}

// The length is what a play of the file sounds: a tag that promises more than the file holds, the
// first frame of a VBR file and bytes before the first frame do not count.
void TestMp3::lengths()
{
  QFETCH(QString, source);
  QFETCH(Shape, shape);
  QFETCH(double, about);
  const QString from = QFile::exists(dir_.filePath(source)) ? dir_.filePath(source) : dataFile(qPrintable(source));
  const QByteArray mp3 = readFile(from);
  QVERIFY(!mp3.isEmpty());
  const QString path = dir_.filePath("shaped.mp3");
  QVERIFY(writeFile(path, shaped(mp3, shape)));
  const double decoded = decodedSeconds(path);
  QVERIFY2(qAbs(decoded - about) < 0.1, qPrintable(QString("decoded %1 s").arg(decoded)));

  Play play(request);
  play.setFile(path);
  double time1 = -7, time2 = -7;
  QCOMPARE(mp3gettime(&request, &time1, &time2), 0);
  // A cut file's last whole frame counts; a play also drops the encoder's delay at its start
  // once the tag no longer fits the file: within one frame.
  const double within = shape == Shape::CutInsideFrame ? time2 / 1000 : 0.0005;
  QVERIFY2(qAbs(time1 - decoded) < within, qPrintable(QString("%1 s, decoded %2 s").arg(time1).arg(decoded)));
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
