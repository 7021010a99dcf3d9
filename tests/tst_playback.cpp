// Playback on the real window: choosing a file with F5, F7 and F8, the loop and its errors,
// the counter that pauses with the music, and closing while music plays.

#include "e2e_fixture.h"
#include "sinkrecorder.h"
#include "thread_starts.h"

#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>

using namespace e2e;

namespace {

const QByteArray ThreeEntries = "Alfa" MARK "a1" MARK "\r\n"
                                "Beta" MARK "b1" MARK "\r\n"
                                "Gamma" MARK "g1" MARK "\r\n";
const QString FileDialog = QStringLiteral("file dialog: Otwórz plik MP3");

// The playback state in one line, for comparing step by step.
QString state(const TForm1 &w)
{
  return QStringLiteral("file=%1 requested=%2 mode=%3 timer=%4")
      .arg(QFileInfo(w.mp3FileName()).fileName(), w.playRequested() ? "yes" : "no", ModeLabel(w)->text(),
           w.timerEnabled() ? "on" : "off");
}

QString writeFile(const QString &path, const QByteArray &bytes = "no MP3 here")
{
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    qFatal("cannot write %s", qPrintable(path));
  return path;
}

QStringList errorsIn(const QStringList &asked)
{
  return asked.filter(QRegularExpression(QStringLiteral("^error: ")));
}

// A play that goes on: the library's play routine is held running by hand, so every start
// finds it busy and creates no thread.
struct HeldPlay {
  HeldPlay() { Player::request().Busy.store(1); }
  ~HeldPlay() { end(); }
  void end() { Player::request().Busy.store(0); }
};

// The window on three entries with a.mp3 beside the program (no MP3 inside: a real play of it
// fails), the play routine held running, and every dialog answered and written down: the file
// dialog with a.mp3, the program's questions with `replies`.
struct HeldMusic {
  explicit HeldMusic(QList<Dialogs::Reply> replies = {}, Player::ThreadStarter startThread = Player::StartThread)
      : program(ThreeEntries, true, std::move(startThread)),
        path(writeFile(QDir(program.dirPath()).filePath(QStringLiteral("a.mp3")))),
        dialogs(std::move(replies), {path})
  {
  }
  bool show() { return program.show(); }
  // A key typed in the search field, where the focus is after start.
  void press(Qt::Key key) { Press(SearchField(w), key); }

  Program program;
  TForm1 &w = program.w();
  const QString path;
  HeldPlay held;
  Dialogs dialogs;
};

// A sound server this test may play to: the one PULSE_SERVER names, or a running one.
bool soundServerReachable()
{
  if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
    return true;
  if (QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty())
    return false;
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
  return pactl.waitForFinished(3000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

}  // namespace

class TestPlayback : public QObject {
  Q_OBJECT
private slots:
  void cleanup()
  {
    Player::request().Busy.store(0);
  }

  void startValues();
  void commandsWithNoTrack();
  void theFileDialog();
  void chosenNameThatIsNoFile_data();
  void chosenNameThatIsNoFile();
  void failingFileToldOnceThenRetried();
  void transitions();
  void codeAtAPlaysEnd_data();
  void startWithNoThread_data();
  void startWithNoThread();
  void codeAtAPlaysEnd();
  void counterPausesWithTheMusic();
  void timerSleepsWhenIdle();
  void close_data();
  void close();
  void realPlayUntilStopped();
};

void TestPlayback::startValues()
{
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QCOMPARE(state(w), "file= requested=no mode=stop timer=on");
  QVERIFY(Player::request().FileName == nullptr);
  QCOMPARE(Player::request().Busy.load(), 0);
}

void TestPlayback::commandsWithNoTrack()
{
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  Dialogs dialogs;
  Press(SearchField(w), Qt::Key_F7);
  Press(SearchField(w), Qt::Key_F8);
  QTest::qWait(50);
  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(state(w), "file= requested=no mode=stop timer=on");
}

// The dialog's look, and that it opens on the name it was last given.
void TestPlayback::theFileDialog()
{
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  const QString remembered = QDir(p.dirPath()).filePath(QStringLiteral("ostatni.mp3"));
  {
    // A confirmed name is remembered, even of no file.
    Dialogs first({}, {remembered});
    Press(Memo(w), Qt::Key_F5);
  }
  QString title, edited, folder;
  QStringList filters;
  bool typedNamesAllowed = false, ownDialog = false;
  Dialogs dialogs;
  dialogs.whileOpen = [&](QDialog *d) {
    auto *files = qobject_cast<QFileDialog *>(d);
    if (!files)
      return;
    title = files->windowTitle();
    filters = files->nameFilters();
    typedNamesAllowed = files->fileMode() == QFileDialog::AnyFile;
    ownDialog = files->testOption(QFileDialog::DontUseNativeDialog);
    folder = files->directory().absolutePath();
    if (auto *edit = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
      edited = edit->text();
  };
  Press(Memo(w), Qt::Key_F5);
  QCOMPARE(dialogs.asked, QStringList{FileDialog});
  QCOMPARE(title, QStringLiteral("Otwórz plik MP3"));
  QCOMPARE(filters, QStringList{QStringLiteral("Pliki MP3 (*.mp3)")});
  QVERIFY(typedNamesAllowed);
  QVERIFY(ownDialog);
  QCOMPARE(folder, QFileInfo(p.dirPath()).absoluteFilePath());
  QCOMPARE(edited, QStringLiteral("ostatni.mp3"));
  // Cancelled: nothing changes, the remembered name neither.
  QCOMPARE(w.openMP3().fileName(), remembered);
  QCOMPARE(state(w), "file= requested=no mode=stop timer=on");
}

void TestPlayback::chosenNameThatIsNoFile_data()
{
  QTest::addColumn<QString>("typed");  // relative to the program's folder; empty: cancel
  QTest::addColumn<bool>("playing");
  QTest::newRow("cancelled") << "" << false;
  QTest::newRow("cancelled while playing") << "" << true;
  QTest::newRow("no such file") << "brak.mp3" << false;
  QTest::newRow("no such file while playing") << "brak.mp3" << true;
  QTest::newRow("a device, not a file") << "/dev/null" << true;
}

// Nothing happens and nothing is said; the music goes on; a confirmed name is remembered.
void TestPlayback::chosenNameThatIsNoFile()
{
  QFETCH(QString, typed);
  QFETCH(bool, playing);
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  const QString playingFile = writeFile(QDir(p.dirPath()).filePath(QStringLiteral("gra.mp3")));
  HeldPlay held;
  if (playing) {
    Dialogs open({}, {playingFile});
    Press(SearchField(w), Qt::Key_F5);
    QCOMPARE(state(w), "file=gra.mp3 requested=yes mode=play timer=on");
  } else {
    held.end();
  }
  const QString before = state(w);
  const QString path = typed.isEmpty() ? QString() : QDir(p.dirPath()).filePath(typed);

  Dialogs dialogs({}, typed.isEmpty() ? QStringList{} : QStringList{path});
  Press(SearchField(w), Qt::Key_F5);
  QTest::qWait(50);
  QCOMPARE(dialogs.asked, QStringList{FileDialog});
  QCOMPARE(state(w), before);
  QCOMPARE(w.openMP3().fileName(), typed.isEmpty() ? (playing ? playingFile : QString()) : path);
}

// A file that fails at every start is told once; the loop ends there with the mode kept, and
// F7 tries once more.
void TestPlayback::failingFileToldOnceThenRetried()
{
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  // No MP3 inside: with or without a sound card, every play of it fails.
  const QString path = writeFile(QDir(p.dirPath()).filePath(QStringLiteral("zepsuty.mp3")));
  Dialogs dialogs({}, {path});

  Press(SearchField(w), Qt::Key_F5);
  QTRY_COMPARE(errorsIn(dialogs.asked).size(), 1);
  QTest::qWait(200);
  QCOMPARE(dialogs.asked.size(), 2);
  QCOMPARE(dialogs.asked.front(), FileDialog);
  QVERIFY2(QRegularExpression(QStringLiteral("^error: Error: (Unable to open AUDIOO|File not exist or MP3 Header Error)$"))
               .match(dialogs.asked.back()).hasMatch(),
           qPrintable(dialogs.asked.back()));
  QCOMPARE(state(w), "file=zepsuty.mp3 requested=no mode=play timer=on");

  Press(SearchField(w), Qt::Key_F7);
  QTRY_COMPARE(errorsIn(dialogs.asked).size(), 2);
  QTest::qWait(200);
  QCOMPARE(errorsIn(dialogs.asked).size(), 2);
  QCOMPARE(state(w), "file=zepsuty.mp3 requested=no mode=play timer=on");
  // Nothing to stop.
  Press(SearchField(w), Qt::Key_F8);
  QCOMPARE(state(w), "file=zepsuty.mp3 requested=no mode=play timer=on");
}

// The playing states from the user's keys, the play held running by hand.
void TestPlayback::transitions()
{
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  const QString first = writeFile(QDir(p.dirPath()).filePath(QStringLiteral("pierwszy.mp3")));
  const QString second = writeFile(QDir(p.dirPath()).filePath(QStringLiteral("drugi.mp3")));
  HeldPlay held;
  Dialogs dialogs({}, {first, first, second});

  Press(SearchField(w), Qt::Key_F5);
  QCOMPARE(state(w), "file=pierwszy.mp3 requested=yes mode=play timer=on");
  QCOMPARE(QByteArray(Player::request().FileName), QFile::encodeName(first));

  // F7 while playing starts nothing new and leaves the running play's file alone.
  const char *buffer = Player::request().FileName;
  Press(SearchField(w), Qt::Key_F7);
  QCOMPARE(Player::request().FileName, buffer);
  QCOMPARE(state(w), "file=pierwszy.mp3 requested=yes mode=play timer=on");

  // The playing file chosen again: stopped, prepared and started again.
  Press(SearchField(w), Qt::Key_F5);
  QCOMPARE(state(w), "file=pierwszy.mp3 requested=yes mode=play timer=on");

  // Another file while playing.
  Press(SearchField(w), Qt::Key_F5);
  QCOMPARE(state(w), "file=drugi.mp3 requested=yes mode=play timer=on");
  QCOMPARE(QByteArray(Player::request().FileName), QFile::encodeName(second));

  Press(SearchField(w), Qt::Key_F8);
  QCOMPARE(state(w), "file=drugi.mp3 requested=no mode=stop timer=off");
  Press(SearchField(w), Qt::Key_F8);
  QCOMPARE(state(w), "file=drugi.mp3 requested=no mode=stop timer=off");

  // Stopped, then F7: playing again.
  Press(SearchField(w), Qt::Key_F7);
  QCOMPARE(state(w), "file=drugi.mp3 requested=yes mode=play timer=on");

  // F8 between two plays: nothing to wait for, and no restart follows.
  held.end();
  Press(SearchField(w), Qt::Key_F8);
  QCOMPARE(state(w), "file=drugi.mp3 requested=no mode=stop timer=off");
  ClickItem(w, QStringLiteral("Beta"));
  QTest::qWait(50);
  QCOMPARE(state(w), "file=drugi.mp3 requested=no mode=stop timer=off");
  QCOMPARE(errorsIn(dialogs.asked), QStringList{});

  // Between plays, the next tick starts the file again: a real play of it, which fails (no
  // MP3 inside), is told once and ends the loop.
  Player::request().Busy.store(1);
  Press(SearchField(w), Qt::Key_F7);
  QCOMPARE(state(w), "file=drugi.mp3 requested=yes mode=play timer=on");
  Player::request().ErrorCode.store(0);
  held.end();
  ClickItem(w, QStringLiteral("Gamma"));  // anything that makes the timer tick
  QTRY_COMPARE(errorsIn(dialogs.asked).size(), 1);
  QCOMPARE(state(w), "file=drugi.mp3 requested=no mode=play timer=on");
}

void TestPlayback::codeAtAPlaysEnd_data()
{
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("told");  // the error box, or none
  QTest::addColumn<bool>("restarts");
  QTest::newRow("0: played to its end") << 0 << "" << true;
  QTest::newRow("1") << 1 << "error: Error: File not exist or MP3 Header Error" << false;
  QTest::newRow("2") << 2 << "error: Error: Unable to open AUDIOO" << false;
  QTest::newRow("3") << 3 << "" << false;
}

// What the loop does with the code a play ended with: the next play, or the loop's end with
// the code's message (if it has one) told once.
void TestPlayback::codeAtAPlaysEnd()
{
  QFETCH(int, code);
  QFETCH(QString, told);
  QFETCH(bool, restarts);
  HeldMusic m;
  QVERIFY(m.show());
  m.press(Qt::Key_F5);
  QCOMPARE(state(m.w), "file=a.mp3 requested=yes mode=play timer=on");

  // The play ends with the code; a selection change makes the timer tick.
  Player::request().ErrorCode.store(code);
  m.held.end();
  ClickItem(m.w, QStringLiteral("Beta"));
  QTest::qWait(100);
  if (restarts) {
    // The next play is a real one of a file with no MP3 inside: it fails and is told.
    QTRY_COMPARE(errorsIn(m.dialogs.asked).size(), 1);
  } else {
    QCOMPARE(errorsIn(m.dialogs.asked), told.isEmpty() ? QStringList{} : QStringList{told});
  }
  QCOMPARE(state(m.w), "file=a.mp3 requested=no mode=play timer=on");
}

void TestPlayback::startWithNoThread_data()
{
  QTest::addColumn<QString>("when");
  QTest::addColumn<QString>("after");
  QTest::newRow("choosing a file") << "F5" << "file=a.mp3 requested=no mode=stop timer=on";
  QTest::newRow("F7 after a stop") << "F7" << "file=a.mp3 requested=no mode=stop timer=off";
  QTest::newRow("the loop's restart") << "restart" << "file=a.mp3 requested=no mode=play timer=on";
}

// No play thread could be made: told, the music stays off, mode and timer as they were.
void TestPlayback::startWithNoThread()
{
  QFETCH(QString, when);
  QFETCH(QString, after);
  ThreadStarts starts;
  HeldMusic m({}, starts.starter());
  QVERIFY(m.show());
  if (when != QLatin1String("F5")) {
    m.press(Qt::Key_F5);
    if (when == QLatin1String("F7"))
      m.press(Qt::Key_F8);
  }
  m.held.end();
  Player::request().ErrorCode.store(0);
  starts.fail = true;

  if (when == QLatin1String("F5"))
    m.press(Qt::Key_F5);
  else if (when == QLatin1String("F7"))
    m.press(Qt::Key_F7);
  else
    ClickItem(m.w, QStringLiteral("Beta"));  // the play has ended; the tick restarts it
  QTRY_COMPARE(errorsIn(m.dialogs.asked), QStringList{"error: Error: Unknown error in call to DLL library"});
  QTest::qWait(50);
  QCOMPARE(errorsIn(m.dialogs.asked).size(), 1);
  QCOMPARE(state(m.w), after);
  QCOMPARE(Player::request().Busy.load(), 0);
}

// While the music is stopped the counter keeps its last value; a start brings it up to date.
void TestPlayback::counterPausesWithTheMusic()
{
  HeldMusic m;
  QVERIFY(m.show());
  m.press(Qt::Key_F5);
  QTRY_COMPARE_WITH_TIMEOUT(Counter(m.w)->text(), QStringLiteral("000001 / 000003"), TimerWait);
  m.press(Qt::Key_F8);
  QVERIFY(!m.w.timerEnabled());

  ClickItem(m.w, QStringLiteral("Gamma"));
  QCOMPARE(SelectedName(m.w), QStringLiteral("Gamma"));
  QTest::qWait(100);
  QCOMPARE(Counter(m.w)->text(), QStringLiteral("000001 / 000003"));
  QCOMPARE(IndexLabel(m.w)->text(), QStringLiteral("0"));

  m.press(Qt::Key_F7);
  QTRY_COMPARE_WITH_TIMEOUT(Counter(m.w)->text(), QStringLiteral("000003 / 000003"), TimerWait);
  QCOMPARE(IndexLabel(m.w)->text(), QStringLiteral("2"));
}

// Enabled but not ticking while there is nothing to do; a change wakes it.
void TestPlayback::timerSleepsWhenIdle()
{
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("000001 / 000003"), TimerWait);
  QTRY_VERIFY(!Timer1(w)->isActive());
  QVERIFY(w.timerEnabled());

  ClickItem(w, QStringLiteral("Beta"));
  QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("000002 / 000003"), TimerWait);
  QTRY_VERIFY(!Timer1(w)->isActive());
}

void TestPlayback::close_data()
{
  QTest::addColumn<QString>("music");  // "none", "playing" or "stopped"
  QTest::addColumn<bool>("changed");
  QTest::addColumn<int>("answer");     // Dialogs::Reply, -1 for no question expected
  QTest::addColumn<bool>("closes");
  QTest::addColumn<QString>("after");
  QTest::newRow("no music") << "none" << false << -1 << true << "file= requested=no mode=stop timer=on";
  QTest::newRow("playing") << "playing" << false << -1 << true << "file=a.mp3 requested=no mode=play timer=off";
  QTest::newRow("playing, changes, yes") << "playing" << true << int(Dialogs::TypeT) << true
                                         << "file=a.mp3 requested=no mode=play timer=off";
  QTest::newRow("playing, changes, no") << "playing" << true << int(Dialogs::TypeN) << false
                                        << "file=a.mp3 requested=yes mode=play timer=on";
  QTest::newRow("playing, changes, Esc") << "playing" << true << int(Dialogs::TypeEsc) << false
                                         << "file=a.mp3 requested=yes mode=play timer=on";
  QTest::newRow("after a stop") << "stopped" << false << -1 << true << "file=a.mp3 requested=no mode=stop timer=off";
}

void TestPlayback::close()
{
  QFETCH(QString, music);
  QFETCH(bool, changed);
  QFETCH(int, answer);
  QFETCH(bool, closes);
  QFETCH(QString, after);
  HeldMusic m(answer < 0 ? QList<Dialogs::Reply>{} : QList<Dialogs::Reply>{Dialogs::Reply(answer)});
  QVERIFY(m.show());
  if (music != QLatin1String("none")) {
    m.press(Qt::Key_F5);
    if (music == QLatin1String("stopped"))
      m.press(Qt::Key_F8);
  }
  if (changed)
    Memo(m.w)->appendPlainText(QStringLiteral("niezapisane"));

  const qsizetype before = m.dialogs.asked.size();
  m.w.close();
  QCOMPARE(m.dialogs.asked.mid(before), answer < 0 ? QStringList{} : QStringList{QStringLiteral("question: ") + Discard});
  QCOMPARE(!m.w.isVisible(), closes);
  QCOMPARE(state(m.w), after);
  if (!closes)
    QVERIFY(Memo(m.w)->toPlainText().endsWith(QStringLiteral("niezapisane")));
}

// With a sound server and a real MP3: the music plays on until F8, which returns with the
// play thread gone and silences it. The sound itself is heard where the server has the null
// sink of tests/with-pulse.sh.
void TestPlayback::realPlayUntilStopped()
{
  const QString tone = qEnvironmentVariable("KWILLO_TEST_MP3", QStringLiteral(KWILLO_TESTS_DIR "/data/tone.mp3"));
  if (!QFileInfo(tone).isFile())
    QSKIP("no test MP3 (tests/data/tone.mp3 or KWILLO_TEST_MP3)");
  if (!soundServerReachable())
    QSKIP("no PulseAudio server reachable (PULSE_SERVER unset and pactl info fails); run under tests/with-pulse.sh");
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  SinkRecording take;
  std::string why;
  const bool heard = take.begin(&why);
  if (!heard)
    qInfo("the sound is not heard: %s", why.c_str());
  Dialogs dialogs({}, {tone});
  take.markStart();
  Press(SearchField(w), Qt::Key_F5);
  QTest::qWait(500);
  QCOMPARE(errorsIn(dialogs.asked), QStringList{});
  QCOMPARE(state(w), "file=" + QFileInfo(tone).fileName() + " requested=yes mode=play timer=on");
  if (heard)
    QVERIFY2(take.waitForSound(std::chrono::minutes(1)), "nothing sounded");
  const auto stopped = SinkRecording::Clock::now();
  Press(SearchField(w), Qt::Key_F8);
  QCOMPARE(Player::request().Busy.load(), 0);
  QCOMPARE(state(w), "file=" + QFileInfo(tone).fileName() + " requested=no mode=stop timer=off");
  if (!heard)
    return;
  take.end(std::chrono::milliseconds(500));
  // The library falls silent within 15-35 ms of a stop; a busy machine may take far longer.
  QVERIFY2(take.soundAfterMs(stopped) <= 1000, qPrintable(QStringLiteral("%1 ms").arg(take.soundAfterMs(stopped))));
}

QTEST_MAIN(TestPlayback)
#include "tst_playback.moc"
