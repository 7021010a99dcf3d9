// A stop before the library has seen the caller's PlayerRequest: before the first mp3play and
// before any mp3gettime. Each case needs a process of its own, in which the library has not been
// called yet; ctest runs each one alone (see audio.cmake). No sound server: a play that gets
// past its stop checks fails at the output with 2, so 0 tells that it was stopped first.
#include "mp3_fixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace mp3test;

namespace {

PlayerRequest request;
bool libraryUsed = false;

}  // namespace

class TestMp3Fresh : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void init();
  void stopBeforeFirstPlayBegan();
  void stopBeforeAnyCall();

private:
  QTemporaryDir dir_;
};

void TestMp3Fresh::initTestCase()
{
  QVERIFY(dir_.isValid());
  const QString alsaConfig = dir_.filePath("asound.conf");
  QFile empty(alsaConfig);
  QVERIFY(empty.open(QIODevice::WriteOnly));
  empty.close();
  qputenv("PULSE_SERVER", QFile::encodeName("unix:" + dir_.filePath("no-such-socket")));
  qputenv("ALSA_CONFIG_PATH", QFile::encodeName(alsaConfig));
}

void TestMp3Fresh::init()
{
  if (libraryUsed)
    QSKIP("needs a process of its own: run this function alone");
  libraryUsed = true;
}

// The program has set Busy and created the thread, which has not yet reached mp3play, when the
// stop comes: that play ends without decoding.
void TestMp3Fresh::stopBeforeFirstPlayBegan()
{
  Play play(request);
  play.setFile(dataFile("tone.mp3"));
  request.Busy.store(1, std::memory_order_release);
  mp3stop();
  play.thread() = std::thread(mp3play, &request);
  QVERIFY(play.waitIdle());
  QCOMPARE(play.errorCode(), 0);
  QCOMPARE(play.position(), 0);

  // The stop ended with that play: the next one goes on to the output.
  play.start();
  QVERIFY(play.waitIdle());
  QCOMPARE(play.errorCode(), 2);
}

// Our documented choice: while no block is known, the library cannot tell an idle program from a
// play not yet begun, and keeps the stop for one play rather than lose it. (Kwillo never meets
// this: it prepares a track with mp3gettime before any play; tst_mp3play checks that a stop while
// idle then has no effect.)
void TestMp3Fresh::stopBeforeAnyCall()
{
  mp3stop();
  Play play(request);
  play.setFile(dataFile("tone.mp3"));
  play.start();
  QVERIFY(play.waitIdle());
  QCOMPARE(play.errorCode(), 0);

  play.start();
  QVERIFY(play.waitIdle());
  QCOMPARE(play.errorCode(), 2);
}

QTEST_GUILESS_MAIN(TestMp3Fresh)
#include "tst_mp3fresh.moc"
