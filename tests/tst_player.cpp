// The player wrapper over the audio library: the shared block, one play thread at a time,
// the error boxes, a failed thread creation and many starts and stops in a row.

#include "player.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// Closes every error box that opens while it lives, writing each down as "<title>: <text>".
class ErrorBoxes : public QObject {
public:
  ErrorBoxes()
  {
    connect(&poll, &QTimer::timeout, this, [this] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box || !box->isVisible())
        return;
      shown << box->windowTitle() + QStringLiteral(": ") + box->text();
      standard = standard && box->icon() == QMessageBox::Critical &&
                 box->standardButtons() == QMessageBox::Ok;
      box->button(QMessageBox::Ok)->click();
    });
    poll.start(5);
  }
  QStringList shown;
  bool standard = true;

private:
  QTimer poll;
};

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

bool waitIdle()
{
  return QTest::qWaitFor([] { return PlayerRequest.Busy.load() == 0; }, 60000);  // ends as the play does
}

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
  PlayerState state;
  PlayerInit(state);
  PlayerGetTime(state);
}

void TestPlayer::cleanup()
{
  PlayerState::setThreadCreationFails(false);
  PlayerRequest.Busy.store(0);
}

void TestPlayer::initSetsStartValues()
{
  PlayerState state;
  PlayerSetFile(state, QStringLiteral("/tmp/a.mp3"), 5, 9);
  PlayerRequest.Position.store(77);
  PlayerRequest.ErrorCode.store(2);
  state.Time1 = 3.5;
  state.Time2 = 1.0;

  PlayerInit(state);
  QVERIFY(PlayerRequest.FileName == nullptr);
  QCOMPARE(PlayerRequest.StartPosition, 0);
  QCOMPARE(PlayerRequest.Position.load(), 0);
  QCOMPARE(PlayerRequest.Busy.load(), 0);
  QCOMPARE(state.Time1, 0.0);
  QCOMPARE(state.Time2, 26.0);
  // Left as they were.
  QCOMPARE(PlayerRequest.Option, 9);
  QCOMPARE(PlayerRequest.ErrorCode.load(), 2);
}

// The library opens the file with the system's calls: the name arrives as the system spells it.
void TestPlayer::fileNameInTheSystemsEncoding()
{
  QTemporaryDir dir;
  const QString folder = dir.filePath(QStringLiteral("muzyka ż"));
  QVERIFY(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/pieśń.mp3");
  PlayerState state;
  PlayerSetFile(state, path, 0, 0);
  QCOMPARE(QByteArray(PlayerRequest.FileName), QFile::encodeName(path));
  QCOMPARE(QFile::decodeName(PlayerRequest.FileName), path);
}

// A second start while a play runs changes nothing and starts no thread.
void TestPlayer::startWhileBusy()
{
  PlayerState state;
  PlayerInit(state);
  PlayerSetFile(state, QStringLiteral("/tmp/first.mp3"), 0, 0);
  PlayerRequest.ErrorCode.store(1);
  PlayerRequest.Busy.store(1);  // as while a play runs
  ErrorBoxes boxes;

  QVERIFY(PlayerStart(state, QStringLiteral("/tmp/second.mp3"), 4, 5));
  QVERIFY(!state.threadJoinable());
  QCOMPARE(QByteArray(PlayerRequest.FileName), QByteArray("/tmp/first.mp3"));
  QCOMPARE(PlayerRequest.StartPosition, 0);
  QCOMPARE(PlayerRequest.Option, 0);
  QCOMPARE(PlayerRequest.ErrorCode.load(), 1);
  QTest::qWait(50);
  QCOMPARE(boxes.shown, QStringList{});
  // No play really runs: a stop now would be kept for the next one.
  PlayerRequest.Busy.store(0);
}

void TestPlayer::stopWhileIdle()
{
  PlayerState state;
  PlayerInit(state);
  QVERIFY(withinSeconds(60, [&] { PlayerStop(state); }));
  QCOMPARE(PlayerRequest.Busy.load(), 0);
  QVERIFY(!state.threadJoinable());
}

void TestPlayer::reportedCodes_data()
{
  QTest::addColumn<int>("code");
  QTest::addColumn<QStringList>("shown");
  QTest::newRow("0") << 0 << QStringList{};
  QTest::newRow("1") << 1 << QStringList{"Error: File not exist or MP3 Header Error"};
  QTest::newRow("2") << 2 << QStringList{"Error: Unable to open AUDIOO"};
  QTest::newRow("3") << 3 << QStringList{};
  QTest::newRow("negative") << -1 << QStringList{};
}

void TestPlayer::reportedCodes()
{
  QFETCH(int, code);
  QFETCH(QStringList, shown);
  PlayerState state;
  ErrorBoxes boxes;
  PlayerReportError(state, code);
  QCOMPARE(boxes.shown, shown);
  QVERIFY(boxes.standard);
}

// Each play thread tells the interface thread of its end; its code stays for the caller.
void TestPlayer::playEndsAndIsTold()
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.mp3"));
  PlayerState state;
  PlayerInit(state);
  int told = 0;
  bool onInterfaceThread = false;
  state.setPlayEnded([&] {
    ++told;
    onInterfaceThread = QThread::currentThread() == qApp->thread();
  });
  QVERIFY(PlayerStart(state, path, 0, 0));
  QVERIFY(state.threadJoinable());
  QTRY_COMPARE(told, 1);
  QVERIFY(onInterfaceThread);
  QCOMPARE(PlayerRequest.Busy.load(), 0);
  // No file there: whatever the library, the play ends with an error.
  QVERIFY(PlayerRequest.ErrorCode.load() > 0);
}

// A code left by an earlier play never speaks for the next one.
void TestPlayer::startClearsTheLastCode()
{
  PlayerState state;
  PlayerInit(state);
  PlayerRequest.ErrorCode.store(1);
  PlayerState::setThreadCreationFails(true);
  ErrorBoxes boxes;
  QVERIFY(!PlayerStart(state, QStringLiteral("/tmp/a.mp3"), 0, 0));
  QCOMPARE(PlayerRequest.ErrorCode.load(), 0);
  QCOMPARE(boxes.shown, QStringList{});
}

void TestPlayer::failedThreadCreation()
{
  PlayerState state;
  PlayerInit(state);
  PlayerState::setThreadCreationFails(true);
  QVERIFY(!PlayerStart(state, QStringLiteral("/tmp/a.mp3"), 0, 0));
  QCOMPARE(PlayerRequest.Busy.load(), 0);
  QVERIFY(!state.threadJoinable());
  QVERIFY(withinSeconds(60, [&] { PlayerStop(state); }));

  // The next start tries again.
  PlayerState::setThreadCreationFails(false);
  QVERIFY(PlayerStart(state, QStringLiteral("/tmp/a.mp3"), 0, 0));
  QVERIFY(state.threadJoinable());
  PlayerStop(state);
  QVERIFY(!state.threadJoinable());
  QCOMPARE(PlayerRequest.Busy.load(), 0);
}

// Starts and stops in a quick row: every stop returns, one thread at a time, none left over.
void TestPlayer::thousandStartsAndStops()
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.mp3"));
  PlayerState state;
  PlayerInit(state);
  QVERIFY(withinSeconds(120, [&] {
    for (int i = 0; i < 1000; ++i) {
      if (!PlayerStart(state, path, 0, 0))
        qFatal("start %d failed", i);
      PlayerStop(state);
      if (PlayerRequest.Busy.load() != 0 || state.threadJoinable())
        qFatal("play %d still running after its stop", i);
    }
  }));
}

void TestPlayer::goingAwayJoinsThePlay()
{
  {
    PlayerState state;
    PlayerInit(state);
    QVERIFY(PlayerStart(state, QStringLiteral("/tmp/a.mp3"), 0, 0));
  }
  QVERIFY(waitIdle());
  QVERIFY(PlayerRequest.FileName == nullptr);
}

QTEST_MAIN(TestPlayer)
#include "tst_player.moc"
