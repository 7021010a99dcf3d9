// The audio library playing through a real PulseAudio server (tests/with-pulse.sh): what the null
// sink plays is recorded from its monitor and examined. The test file is a 1.5 s tone of 1 kHz at
// -6 dBFS (tests/data/README.md). The bounds below are what a listener hears, with room for a
// machine busy with other work; bench/kwillo_audiobench measures the figures themselves.
#include "mp3_fixture.h"
#include "sinkrecorder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

using namespace mp3test;

namespace {

PlayerRequest request;  // static, all zero at start, as in the program

constexpr double toneMs = 1500;
// Stop call to silence, and to the play's end. The library takes 15-35 ms (bench), but a stop that
// meets the output being opened waits for the open: up to 90 ms in a Release build, 533 ms in an
// AddressSanitizer build with both cores busy. A stop that does not work lets the tone play on:
// it has 1.2 s left where the tests stop it.
constexpr double stopBoundMs = 1000;
// Silence between two repetitions, or inside one play. A play that starts while the last one's
// tail (130-150 ms queued in the output) still sounds joins it without a gap (0 ms measured, also
// with both cores busy), so this lets a loaded machine start the next play up to about 380 ms
// late, or stall a play as long. That the repetitions share one stream, which is what joins them,
// is checked without a clock.
constexpr double gapBoundMs = 250;
// How much shorter than the tone a whole play may sound in the recording (no clock): its faint
// first and last windows.
constexpr double edgesMs = 100;

// Whether `plays` repetitions of the tone sounded whole in the recording: not cut short, and no
// longer than a stall of each may make them.
bool soundedWhole(double sounded, int plays)
{
  return sounded > plays * toneMs - edgesMs && sounded < plays * (toneMs + gapBoundMs);
}

// Tests `condition` every 10 ms until it holds, for at most `patience`.
template <typename Condition>
bool waitFor(Condition condition)
{
  const auto deadline = Clock::now() + patience;
  while (!condition()) {
    if (Clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
  return true;
}

// Zero crossings of the left channel per second of sound, over the loud windows first..last:
// twice the tone's frequency.
double crossingsPerSecond(const std::vector<std::int16_t> &samples, const std::vector<double> &windows,
                          std::int64_t first, std::int64_t last)
{
  int crossings = 0, loudWindows = 0;
  for (std::int64_t w = std::max<std::int64_t>(first, 1); w <= last; ++w) {
    if (windows[std::size_t(w)] < SinkRecorder::quietDb)
      continue;
    ++loudWindows;
    for (std::int64_t f = w * SinkRecorder::framesPerMs; f < (w + 1) * SinkRecorder::framesPerMs; ++f)
      crossings += (samples[std::size_t(2 * (f - 1))] < 0) != (samples[std::size_t(2 * f)] < 0);
  }
  return loudWindows ? crossings * 1000.0 / loudWindows : 0;
}

// The streams the null sink is playing, by their index, as pactl lists them; {-1} when pactl
// fails. (popen spawns; QProcess forks, which ThreadSanitizer does not allow in a process with
// threads.)
std::vector<int> sinkInputs()
{
  FILE *pactl = popen("pactl list short sink-inputs", "r");
  if (!pactl)
    return {-1};
  std::vector<int> streams;
  char line[1024];
  while (std::fgets(line, sizeof line, pactl))
    streams.push_back(std::atoi(line));
  return pclose(pactl) == 0 ? streams : std::vector<int>{-1};
}

// One play of a file, with the null sink recorded around it.
struct RecordedPlay {
  explicit RecordedPlay(const QString &file) { play.setFile(file); }
  // Starts the recording; false, with the reason told, when none came.
  bool record()
  {
    std::string error;
    const bool recording = take.begin(&error);
    if (!recording)
      qWarning("%s", error.c_str());
    return recording;
  }
  void start()
  {
    take.markStart();
    play.start();
  }

  SinkRecording take;
  Play play{request};
};

}  // namespace

class TestMp3Play : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void playSounds();
  void stopSilences();
  void twoRepetitionsFollow();
  void stopBetweenPlaysSilencesTail();
  void idleOutputCloses();
  void stopBeforeDecodingBegan_data();
  void stopBeforeDecodingBegan();
  void stopWhileIdleDoesNotAffectNextPlay();
  void thousandStartStopCycles();
  void folderWithPolishLetterAndSpace();

private:
  QString tryTwoRepetitions();
  QTemporaryDir dir_;
  QString tone_;
  double tailMs_ = 0;  // what a play leaves queued at its end, measured by playSounds
};


void TestMp3Play::initTestCase()
{
  if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
    QFAIL("needs a PulseAudio server with a null sink: run under tests/with-pulse.sh");
  QVERIFY(dir_.isValid());
  tone_ = dataFile("tone.mp3");
  // As the program does (PrepareTrack), before its first play.
  QByteArray name = QFile::encodeName(tone_);
  request.FileName = name.constData();
  double time1 = 0, time2 = 0;
  QCOMPARE(mp3gettime(&request, &time1, &time2), 0);
  request.FileName = nullptr;
}

// The whole tone sounds, once, at its level and frequency; Position counts frames.
void TestMp3Play::playSounds()
{
  RecordedPlay r(tone_);
  QVERIFY(r.record());
  r.start();
  QVERIFY(r.play.waitIdle());
  const auto ended = Clock::now();
  r.take.end(milliseconds(700));

  QCOMPARE(r.play.errorCode(), 0);
  QVERIFY2(r.play.position() >= 57, qPrintable(QString::number(r.play.position())));  // 1.5 s: 57.4 frames
  const auto &windows = r.take.windows();
  const std::int64_t first = r.take.firstSound();
  const std::int64_t last = r.take.lastSound();
  QVERIFY2(first >= 0, "nothing sounded");
  const double sounded = r.take.soundedMs();
  QVERIFY2(soundedWhole(sounded, 1), qPrintable(QString("sounded %1 ms").arg(sounded)));
  const std::int64_t dropout = levels::longestQuietInside(windows);
  QVERIFY2(dropout < gapBoundMs, qPrintable(QString("silent for %1 ms in the middle").arg(dropout)));

  std::vector<double> loud(windows.begin() + first, windows.begin() + last + 1);
  std::nth_element(loud.begin(), loud.begin() + loud.size() / 2, loud.end());
  const double median = loud[loud.size() / 2];
  QVERIFY2(qAbs(median - -9.0) < 1.0, qPrintable(QString("level %1 dBFS").arg(median)));  // sine of 0.5
  const double crossings = crossingsPerSecond(r.take.samples(), windows, first + 10, last - 10);
  QVERIFY2(qAbs(crossings - 2000) < 20, qPrintable(QString("%1 zero crossings a second").arg(crossings)));

  tailMs_ = r.take.soundAfterMs(ended);
  qInfo("start to sound %.0f ms, sounded %.0f ms, still queued when Busy cleared %.0f ms",
        double(first - r.take.startWindow()), sounded, tailMs_);
}

// A stop in the middle silences the tone at once; the play ends soon after.
void TestMp3Play::stopSilences()
{
  RecordedPlay r(tone_);
  QVERIFY(r.record());
  r.start();
  QVERIFY(r.take.waitForSound(patience));
  std::this_thread::sleep_for(milliseconds(300));
  const auto stopped = Clock::now();
  mp3stop();
  QVERIFY(r.play.waitIdle());
  const double endedMs = msBetween(stopped, Clock::now());
  r.take.end(milliseconds(500));

  QCOMPARE(r.play.errorCode(), 0);
  const double silentAfterMs = r.take.soundAfterMs(stopped);
  qInfo("stop to silence %.0f ms, stop to the play's end %.1f ms", silentAfterMs, endedMs);
  QVERIFY2(silentAfterMs <= stopBoundMs, qPrintable(QString("%1 ms").arg(silentAfterMs)));
  QVERIFY2(endedMs <= stopBoundMs, qPrintable(QString("%1 ms").arg(endedMs)));
  const double sounded = r.take.soundedMs();
  QVERIFY2(sounded < toneMs - 100, qPrintable(QString("sounded %1 ms").arg(sounded)));  // cut short
}

// Two plays in a row, the second started as soon as the first cleared Busy: the tone runs on,
// the second written into the stream of the first. A stall of over a second between the two
// (seen on a loaded virtual machine) rightly lets the library close its idle output, so a failed
// try is made again; a library that never joins two plays fails every try.
void TestMp3Play::twoRepetitionsFollow()
{
  QString why;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    why = tryTwoRepetitions();
    if (why.isEmpty())
      return;
    qInfo("try %d: %s", attempt, qPrintable(why));
  }
  QFAIL(qPrintable(why));
}

// Empty when the two plays followed each other in one stream, else what went wrong.
QString TestMp3Play::tryTwoRepetitions()
{
  RecordedPlay r(tone_);
  if (!r.record())
    return QStringLiteral("no recording");
  r.start();
  std::vector<int> firstStreams;
  if (!waitFor([&] { return !(firstStreams = sinkInputs()).empty(); }) || !r.play.waitIdle())
    return QStringLiteral("the first play did not sound or end");
  r.play.start();
  const std::vector<int> secondStreams = sinkInputs();
  if (!r.play.waitIdle())
    return QStringLiteral("the second play did not end");
  r.take.end(milliseconds(700));

  if (r.play.errorCode() != 0)
    return QStringLiteral("error code %1").arg(r.play.errorCode());
  if (firstStreams.size() != 1 || secondStreams != firstStreams)
    return QStringLiteral("streams %1 then %2").arg(firstStreams.size()).arg(secondStreams.size()) +
           (secondStreams == firstStreams ? QString() : QStringLiteral(", not the same"));
  const std::vector<double> windows(r.take.windows().begin() + r.take.startWindow(), r.take.windows().end());
  const std::int64_t gap = levels::longestQuietInside(windows);
  const double sounded = r.take.soundedMs();
  qInfo("two repetitions: sounded %.0f ms, longest silence between them %lld ms", sounded, (long long)gap);
  if (gap >= gapBoundMs)
    return QStringLiteral("a silence of %1 ms between them").arg(gap);
  if (!soundedWhole(sounded, 2))
    return QStringLiteral("sounded %1 ms").arg(sounded);
  return {};
}

// Between two plays the last one's tail is still queued; a stop there silences it at once.
void TestMp3Play::stopBetweenPlaysSilencesTail()
{
  RecordedPlay r(tone_);
  QVERIFY(r.record());
  r.start();
  QVERIFY(r.play.waitIdle());
  const auto stopped = Clock::now();
  mp3stop();
  const double stopMs = msBetween(stopped, Clock::now());
  r.take.end(milliseconds(500));

  const double silentAfterMs = r.take.soundAfterMs(stopped);
  const double sounded = r.take.soundedMs();
  qInfo("tail left at the end %.0f ms; stop between plays to silence %.0f ms (mp3stop took %.1f ms)",
        tailMs_, silentAfterMs, stopMs);
  QVERIFY2(silentAfterMs <= stopBoundMs, qPrintable(QString("%1 ms").arg(silentAfterMs)));
  // Dropped, not played out: the tone in the recording is cut short by most of the tail. (Told
  // by the recording alone: a clock would also count how late a busy machine made the stop.)
  QVERIFY2(sounded < toneMs - std::min(tailMs_ / 2, 50.0), qPrintable(QString("sounded %1 ms").arg(sounded)));
}

// The output a play leaves open for the next one is closed after a second without one: still
// open when pactl answers within that second (a busy machine may make it answer later), closed
// some time after.
void TestMp3Play::idleOutputCloses()
{
  QCOMPARE(sinkInputs().size(), std::size_t(0));
  Play play(request);
  play.setFile(tone_);
  play.start();
  QVERIFY(play.waitIdle());
  const auto ended = Clock::now();
  const std::size_t open = sinkInputs().size();
  if (msBetween(ended, Clock::now()) < 1000)
    QCOMPARE(open, std::size_t(1));
  QVERIFY(waitFor([] { return sinkInputs().empty(); }));
}

void TestMp3Play::stopBeforeDecodingBegan_data()
{
  QTest::addColumn<bool>("stopFirst");
  QTest::newRow("Busy set, stop, then the thread") << true;
  QTest::newRow("Busy set, the thread, then stop") << false;
}

// The program has set Busy and created the thread (or is about to) when the stop comes: the play
// ends at once, with nothing heard.
void TestMp3Play::stopBeforeDecodingBegan()
{
  QFETCH(bool, stopFirst);
  RecordedPlay r(tone_);
  QVERIFY(r.record());
  const auto started = Clock::now();
  r.take.markStart();
  request.ErrorCode.store(0);
  request.Position.store(0);
  request.Busy.store(1, std::memory_order_release);
  if (stopFirst) {
    mp3stop();
    r.play.thread() = std::thread(mp3play, &request);
  } else {
    r.play.thread() = std::thread(mp3play, &request);
    mp3stop();
  }
  QVERIFY(r.play.waitIdle());
  const double endedMs = msBetween(started, Clock::now());
  r.take.end(milliseconds(300));

  QCOMPARE(r.play.errorCode(), 0);
  qInfo("the play ended %.1f ms after its start", endedMs);
  QVERIFY2(endedMs < stopBoundMs, qPrintable(QString("%1 ms").arg(endedMs)));
  if (stopFirst) {
    QCOMPARE(r.play.position(), 0);
    QCOMPARE(r.take.firstSound(), std::int64_t(-1));
  } else {
    QVERIFY(r.take.lastSound() < r.take.startWindow() + std::int64_t(stopBoundMs));
  }
}

// A stop while nothing plays changes nothing for the next play.
void TestMp3Play::stopWhileIdleDoesNotAffectNextPlay()
{
  QCOMPARE(request.Busy.load(), 0);
  mp3stop();
  mp3stop();
  RecordedPlay r(tone_);
  QVERIFY(r.record());
  r.start();
  QVERIFY(r.take.waitForSound(patience));
  std::this_thread::sleep_for(milliseconds(700));
  QVERIFY2(r.play.busy(), "the play ended early");
  mp3stop();
  QVERIFY(r.play.waitIdle());
  r.take.end(milliseconds(0));

  QCOMPARE(r.play.errorCode(), 0);
  const double sounded = r.take.soundedMs();
  QVERIFY2(sounded > 600, qPrintable(QString("sounded %1 ms").arg(sounded)));
}

// Start then stop, a thousand times, the stop coming at every stage of a play: every play ends,
// without error, and the library still plays afterwards. A watchdog ends the process if one hangs:
// a cycle takes at most 90 ms here, a hung one never ends, and a busy machine may be many times
// slower, so it waits as long as any test waits.
void TestMp3Play::thousandStartStopCycles()
{
  std::atomic<Clock::rep> progress{Clock::now().time_since_epoch().count()};
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    while (!done.load()) {
      std::this_thread::sleep_for(milliseconds(100));
      if (Clock::now().time_since_epoch().count() - progress.load() > Clock::duration(patience).count()) {
        std::fprintf(stderr, "watchdog: a start-then-stop cycle has hung for %lld s\n",
                     (long long)std::chrono::duration_cast<std::chrono::seconds>(patience).count());
        std::abort();
      }
    }
  });
  struct Finish {
    std::atomic<bool> &done;
    std::thread &watchdog;
    ~Finish()
    {
      done.store(true);
      watchdog.join();
    }
  } finish{done, watchdog};

  const int delaysUs[] = {0, 0, 0, 0, 20, 100, 300, 1000, 3000, 10000, 30000};
  Play play(request);
  play.setFile(tone_);
  double slowestMs = 0;
  const auto began = Clock::now();
  for (int cycle = 0; cycle < 1000; ++cycle) {
    play.start();
    const int delayUs = delaysUs[cycle % std::size(delaysUs)];
    if (delayUs > 0)
      std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    const auto stopped = Clock::now();
    mp3stop();
    play.join();
    slowestMs = std::max(slowestMs, msBetween(stopped, Clock::now()));
    QCOMPARE(request.Busy.load(), 0);
    QCOMPARE(play.errorCode(), 0);
    progress.store(Clock::now().time_since_epoch().count());
  }
  qInfo("1000 cycles in %.1f s, slowest stop to end %.1f ms", msBetween(began, Clock::now()) / 1000, slowestMs);

  play.start();
  std::this_thread::sleep_for(milliseconds(300));
  QVERIFY2(play.busy(), "the library no longer plays");
  mp3stop();
  QVERIFY(play.waitIdle());
  QCOMPARE(play.errorCode(), 0);
}

// FileName in the system's encoding: a folder with "ż" and a space.
void TestMp3Play::folderWithPolishLetterAndSpace()
{
  const QString folder = dir_.path() + QStringLiteral("/Muzyka żółta i ż");
  QVERIFY(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/pieśń ż.mp3");
  QVERIFY(QFile::copy(tone_, path));

  RecordedPlay r(path);
  QVERIFY(r.record());
  QVERIFY(QByteArray(request.FileName).contains("\xc5\xbc"));  // ż in UTF-8
  r.start();
  QVERIFY(r.play.waitIdle());
  r.take.end(milliseconds(700));

  QCOMPARE(r.play.errorCode(), 0);
  const double sounded = r.take.soundedMs();
  QVERIFY2(soundedWhole(sounded, 1), qPrintable(QString("sounded %1 ms").arg(sounded)));
}

QTEST_GUILESS_MAIN(TestMp3Play)
#include "tst_mp3play.moc"
