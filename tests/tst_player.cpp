// The player wrapper over the audio library: the shared block, one play thread at a time,
// the error messages, a failed thread creation and many starts and stops in a row.

#include "player.h"
#include "thread_starts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// Fails the run, rather than hang it, when `work` has not ended in time. The times are a hang's
// bounds, many times what the work takes on a busy machine.
template <typename Work>
bool withinSeconds(int seconds, Work work)
{
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(seconds), [&] { return done; }))
      qFatal("the wrapper hung: not done after %d s", seconds);
  });
  work();
  {
    std::lock_guard lock(m);
    done = true;
  }
  cv.notify_one();
  watchdog.join();
  return true;
}

// What a player gives the window to show, written down.
class Shown {
public:
  explicit Shown(Player &player)
  {
    player.setErrorShown([this](const QString &text) { texts << text; });
  }
  QStringList texts;
};

// A player as the window has it after its start values, with its play threads counted, and a
// path where no file is.
struct CountedPlayer {
  ThreadStarts starts;
  Player player{starts.starter()};
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("a.mp3"));
  CountedPlayer() { player.PlayerInit(); }
};

}  // namespace

class TestPlayer : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanup();

  void initSetsStartValues();
  void fileNameInTheSystemsEncoding();
  void startWhileBusy();
  void stopWhileIdle();
  void reportedCodes_data();
  void reportedCodes();
  void playEndsAndIsTold();
  void startClearsTheLastCode();
  void failedThreadCreation();
  void thousandStartsAndStops();
  void goingAwayJoinsThePlay();
};

// The library learns the shared block from its first call, as the program's first track is
// prepared before any play; until then it keeps a stop for the play to come.
void TestPlayer::initTestCase()
{
  Player player;
  player.PlayerInit();
  player.PlayerGetTime();
}

void TestPlayer::cleanup()
{
  Player::request().Busy.store(0);
}

void TestPlayer::initSetsStartValues()
{
  PlayerRequest &request = Player::request();
  Player player;
  player.PlayerSetFile(QStringLiteral(KWILLO_TESTS_DIR "/data/tone.mp3"), 5, 9);
  player.PlayerGetTime();
  QVERIFY(player.time1() != 0.0);
  request.Position.store(77);
  request.ErrorCode.store(2);

  player.PlayerInit();
  QVERIFY(request.FileName == nullptr);
  QCOMPARE(request.StartPosition, 0);
  QCOMPARE(request.Position.load(), 0);
  QCOMPARE(request.Busy.load(), 0);
  QCOMPARE(player.time1(), 0.0);
  QCOMPARE(player.time2(), 26.0);
  // Left as they were.
  QCOMPARE(request.Option, 9);
  QCOMPARE(request.ErrorCode.load(), 2);
}

// The library opens the file with the system's calls: the name arrives as the system spells it.
void TestPlayer::fileNameInTheSystemsEncoding()
{
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("muzyka ż"));
  QVERIFY(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/pieśń.mp3");
  Player player;
  player.PlayerSetFile(path, 0, 0);
  QCOMPARE(QByteArray(Player::request().FileName), QFile::encodeName(path));
  QCOMPARE(QFile::decodeName(Player::request().FileName), path);
}

// A second start while a play runs changes nothing and starts no thread.
void TestPlayer::startWhileBusy()
{
  PlayerRequest &request = Player::request();
  CountedPlayer c;
  Shown shown(c.player);
  c.player.PlayerSetFile(QStringLiteral("/tmp/first.mp3"), 0, 0);
  request.ErrorCode.store(1);
  request.Busy.store(1);  // as while a play runs

  QVERIFY(c.player.PlayerStart(QStringLiteral("/tmp/second.mp3"), 4, 5));
  QCOMPARE(c.starts.started(), 0);
  QCOMPARE(QByteArray(request.FileName), QByteArray("/tmp/first.mp3"));
  QCOMPARE(request.StartPosition, 0);
  QCOMPARE(request.Option, 0);
  QCOMPARE(request.ErrorCode.load(), 1);
  QCOMPARE(shown.texts, QStringList{});
  // No play really runs: a stop now would be kept for the next one.
  request.Busy.store(0);
}

void TestPlayer::stopWhileIdle()
{
  CountedPlayer c;
  QVERIFY(withinSeconds(60, [&] { c.player.PlayerStop(); }));
  QCOMPARE(Player::request().Busy.load(), 0);
  QCOMPARE(c.starts.started(), 0);
}

void TestPlayer::reportedCodes_data()
{
  QTest::addColumn<int>("code");
  QTest::addColumn<QStringList>("shown");
  QTest::newRow("0") << 0 << QStringList{};
  QTest::newRow("1") << 1 << QStringList{"File not exist or MP3 Header Error"};
  QTest::newRow("2") << 2 << QStringList{"Unable to open AUDIOO"};
  QTest::newRow("3") << 3 << QStringList{};
  QTest::newRow("negative") << -1 << QStringList{};
}

// The message of each code; the window shows it in the standard error box.
void TestPlayer::reportedCodes()
{
  QFETCH(int, code);
  QFETCH(QStringList, shown);
  Player player;
  Shown told(player);
  player.PlayerReportError(code);
  QCOMPARE(told.texts, shown);
}

// Each play thread tells the interface thread of its end; its code stays for the caller.
void TestPlayer::playEndsAndIsTold()
{
  CountedPlayer c;
  int told = 0;
  bool onInterfaceThread = false;
  c.player.setPlayEnded([&] {
    ++told;
    onInterfaceThread = QThread::currentThread() == qApp->thread();
  });
  QVERIFY(c.player.PlayerStart(c.missing, 0, 0));
  QCOMPARE(c.starts.started(), 1);
  QTRY_COMPARE(told, 1);
  QVERIFY(onInterfaceThread);
  QCOMPARE(Player::request().Busy.load(), 0);
  // No file there: whatever the library, the play ends with an error.
  QVERIFY(Player::request().ErrorCode.load() > 0);
}

// A code left by an earlier play never speaks for the next one.
void TestPlayer::startClearsTheLastCode()
{
  CountedPlayer c;
  Shown shown(c.player);
  Player::request().ErrorCode.store(1);
  c.starts.fail = true;
  QVERIFY(!c.player.PlayerStart(c.missing, 0, 0));
  QCOMPARE(Player::request().ErrorCode.load(), 0);
  QCOMPARE(shown.texts, QStringList{});
}

void TestPlayer::failedThreadCreation()
{
  CountedPlayer c;
  c.starts.fail = true;
  QVERIFY(!c.player.PlayerStart(c.missing, 0, 0));
  QCOMPARE(Player::request().Busy.load(), 0);
  QCOMPARE(c.starts.started(), 0);
  QVERIFY(withinSeconds(60, [&] { c.player.PlayerStop(); }));

  // The next start tries again.
  c.starts.fail = false;
  QVERIFY(c.player.PlayerStart(c.missing, 0, 0));
  QCOMPARE(c.starts.started(), 1);
  c.player.PlayerStop();
  QCOMPARE(c.starts.ended(), 1);
  QCOMPARE(Player::request().Busy.load(), 0);
}

// Starts and stops in a quick row: every stop returns, one thread at a time, none left over.
void TestPlayer::thousandStartsAndStops()
{
  CountedPlayer c;
  QVERIFY(withinSeconds(120, [&] {
    for (int i = 0; i < 1000; ++i) {
      if (!c.player.PlayerStart(c.missing, 0, 0))
        qFatal("start %d failed", i);
      c.player.PlayerStop();
      if (Player::request().Busy.load() != 0 || c.starts.ended() != i + 1)
        qFatal("play %d still running after its stop", i);
    }
  }));
}

void TestPlayer::goingAwayJoinsThePlay()
{
  ThreadStarts starts;
  {
    Player player(starts.starter());
    player.PlayerInit();
    QVERIFY(player.PlayerStart(QStringLiteral("/tmp/a.mp3"), 0, 0));
  }
  QCOMPARE(starts.ended(), 1);
  QCOMPARE(Player::request().Busy.load(), 0);
  QVERIFY(Player::request().FileName == nullptr);
}

QTEST_MAIN(TestPlayer)
#include "tst_player.moc"
