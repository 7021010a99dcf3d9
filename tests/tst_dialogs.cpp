// The message and question dialogs: keys, knobs, closing and the message label.
#include "dialogresult.h"
#include "picturebutton.h"
#include "skin.h"
#include "wiad.h"
#include "wiad_tn.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <memory>

// One of the two dialogs, seen through what the tests need of it.
struct Dialog {
  std::unique_ptr<QDialog> window;
  // Both forms offer Run but are handled here as plain QDialog, so a lambda holding the concrete
  // pointer reaches it. The pointer is borrowed from `window` and must not be used after it.
  std::function<int(const QString &)> run;
  QLabel *label = nullptr;
  PictureButton *no = nullptr;   // _OK
  // Null for the message dialog, so a test row may ask for the yes knob only together with the
  // question.
  PictureButton *yes = nullptr;  // AnimatedImage1, question only

  explicit Dialog(bool question)
  {
    if (question) {
      auto *d = new TForm3;
      window.reset(d);
      run = [d](const QString &t) { return d->Run(t); };
      label = d->Label1;
      no = d->_OK;
      yes = d->AnimatedImage1;
    } else {
      auto *d = new TForm2;
      window.reset(d);
      run = [d](const QString &t) { return d->Run(t); };
      label = d->Label1;
      no = d->_OK;
    }
  }
};

// Runs the dialog and, once it is up, does `then` inside its modal loop. A dialog that
// fails to close is ended with -1 rather than hanging the test.
static int RunWith(Dialog &d, const QString &text, std::function<void()> then)
{
  // A zero timer fires only when an event loop runs, here the one inside d.run(), so this has to
  // be queued before that call. A failed QVERIFY leaves just the lambda: `then` is skipped and the
  // guard ends the dialog.
  QTimer::singleShot(0, d.window.get(), [&d, then] {
    QVERIFY(d.window->isVisible());
    then();
  });
  // Lives on the stack, so it is gone when Run returns and cannot fire into a later dialog.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, d.window.get(), [&d] { d.window->done(-1); });
  guard.start(5000);
  return d.run(text);
}

static void Key(QWidget *w, Qt::Key key, const QString &text)
{
  // The text is passed apart from the key code: the rows "t" and "T" both send Key_T without
  // modifiers and differ in the text alone.
  QTest::sendKeyEvent(QTest::Click, w, key, text, Qt::NoModifier);
}

class TestDialogs : public QObject {
  Q_OBJECT
private slots:
  // Qt Test calls a slot's _data partner first, then runs the slot once for each row it added.
  void keys_data();
  void keys();
  void knobClick_data();
  void knobClick();
  void releaseOutsideSetsNothing_data();
  void releaseOutsideSetsNothing();
  void closedByWindowSystem_data();
  void closedByWindowSystem();
  void longTextIsCutAtBothEdges();
  void components_data();
  void components();
};

void TestDialogs::keys_data()
{
  QTest::addColumn<bool>("question");
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("code");  // 0: the dialog stays open
  for (const bool question : {false, true}) {
    const char *d = question ? "question" : "message";
    auto row = [&](const char *name, Qt::Key key, const QString &text, int code) {
      QTest::addRow("%s: %s", d, name) << question << int(key) << text << code;
    };
    row("t", Qt::Key_T, "t", ResultYes);
    row("T", Qt::Key_T, "T", ResultYes);
    row("n", Qt::Key_N, "n", ResultNo);
    row("N", Qt::Key_N, "N", ResultNo);
    row("Esc", Qt::Key_Escape, "\x1b", ResultNo);
    row("Enter", Qt::Key_Return, "\r", 0);
    row("keypad Enter", Qt::Key_Enter, "\r", 0);
    row("space", Qt::Key_Space, " ", 0);
    row("y", Qt::Key_Y, "y", 0);
    row("o", Qt::Key_O, "o", 0);
  }
}

void TestDialogs::keys()
{
  QFETCH(bool, question);
  QFETCH(int, key);
  QFETCH(QString, text);
  QFETCH(int, code);
  Dialog d(question);
  bool stayedOpen = false;
  const int result = RunWith(d, "Pytanie", [&] {
    Key(d.window.get(), Qt::Key(key), text);
    stayedOpen = d.window->isVisible();
    // A dialog that ignored the key would block until the guard fires, so N closes it. That is why
    // a row with code 0, such as Enter, expects ResultNo below.
    if (stayedOpen) Key(d.window.get(), Qt::Key_N, "n");
  });
  QCOMPARE(stayedOpen, code == 0);
  QCOMPARE(result, code == 0 ? int(ResultNo) : code);
  QVERIFY(!d.window->isVisible());
}

void TestDialogs::knobClick_data()
{
  QTest::addColumn<bool>("question");
  QTest::addColumn<bool>("yesKnob");
  QTest::addColumn<int>("code");
  // The codes are plain numbers here, unlike in the key rows, so this test does not move along
  // with the named results.
  QTest::newRow("message: OK") << false << false << 1;
  QTest::newRow("question: yes") << true << true << 6;
  QTest::newRow("question: no") << true << false << 7;
}

void TestDialogs::knobClick()
{
  QFETCH(bool, question);
  QFETCH(bool, yesKnob);
  QFETCH(int, code);
  Dialog d(question);
  PictureButton *knob = yesKnob ? d.yes : d.no;
  // Starting from -1, a frame that was never read fails the comparisons with 1 and 0.
  int frameWhilePressed = -1, frameAtClose = -1;
  QWidget *modal = nullptr;
  // Reads the frame at the moment the dialog finishes: the knob must be back at frame 0 by then,
  // not merely after Run has returned.
  QObject::connect(d.window.get(), &QDialog::finished, [&] { frameAtClose = knob->GlyphNum(); });
  const int result = RunWith(d, "Pytanie", [&] {
    modal = QApplication::activeModalWidget();
    QTest::mousePress(knob, Qt::LeftButton);
    frameWhilePressed = knob->GlyphNum();
    QTest::mouseRelease(knob, Qt::LeftButton);
  });
  QCOMPARE(result, code);
  QCOMPARE(modal, d.window.get());
  QCOMPARE(frameWhilePressed, 1);
  QCOMPARE(frameAtClose, 0);
}

void TestDialogs::releaseOutsideSetsNothing_data()
{
  // Brings the code column along too; this test does not fetch it.
  knobClick_data();
}

void TestDialogs::releaseOutsideSetsNothing()
{
  QFETCH(bool, question);
  QFETCH(bool, yesKnob);
  Dialog d(question);
  PictureButton *knob = yesKnob ? d.yes : d.no;
  bool stayedOpen = false;
  int frameAfter = -1;
  const int result = RunWith(d, "Pytanie", [&] {
    QTest::mousePress(knob, Qt::LeftButton);
    // The knob is 31 pixels wide, so x = -20 lies to the left of it.
    QTest::mouseRelease(knob, Qt::LeftButton, {}, QPoint(-20, 10));
    frameAfter = knob->GlyphNum();
    stayedOpen = d.window->isVisible();
    // The result comes from this Esc, so it is stayedOpen that shows the release did not close the
    // dialog.
    Key(d.window.get(), Qt::Key_Escape, "\x1b");
  });
  QVERIFY(stayedOpen);
  QCOMPARE(frameAfter, 0);
  QCOMPARE(result, int(ResultNo));
}

void TestDialogs::closedByWindowSystem_data()
{
  QTest::addColumn<bool>("question");
  QTest::newRow("message") << false;
  QTest::newRow("question") << true;
}

void TestDialogs::closedByWindowSystem()
{
  QFETCH(bool, question);
  Dialog d(question);
  QPoint shownAt;
  const int result = RunWith(d, "Pytanie", [&] {
    shownAt = d.window->pos();
    d.window->close();
  });
  QCOMPARE(result, int(ResultClosed));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The 400x100 dialog is centred by half its size: on a 1920x1080 screen it stands at 960 - 200 =
  // 760, 540 - 50 = 490.
  QCOMPARE(shownAt, QPoint(screen.width() / 2 - 200, screen.height() / 2 - 50));
}

// Dark pixels of the label in a band of columns, in its upper or its lower rows.
static bool InkIn(const QImage &img, int x0, int x1, int y0, int y1)
{
  // Both ends of each range count and must lie inside the image. qGray runs from 0 (black) to 255
  // (white).
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y)
      if (qGray(img.pixel(x, y)) < 90) return true;
  return false;
}

// Underscores on the left half, bars on the right: centred and cut at both edges, the label
// shows underscores at its left edge and bars at its right edge, and no ellipsis.
void TestDialogs::longTextIsCutAtBothEdges()
{
  Dialog d(false);
  const QString text = QString(150, '_') + QString(300, '|');
  QImage shot;
  QSize labelSize, dialogSize;
  RunWith(d, text, [&] {
    labelSize = d.label->size();
    dialogSize = d.window->size();
    // Grabbed inside the modal loop, while the label is laid out and shown.
    shot = d.label->grab().toImage();
    Key(d.window.get(), Qt::Key_N, "n");
  });
  QCOMPARE(labelSize, QSize(353, 16));
  QCOMPARE(dialogSize, QSize(400, 100));
  // The label keeps the whole text; only the drawing is cut.
  QCOMPARE(d.label->text(), text);
  // The 353x16 label has columns 0 to 352 and rows 0 to 15. An underscore inks only low rows and a
  // bar reaches the upper ones, so the band tells which stands at an edge. Dots of an ellipsis
  // would leave the upper right rows empty.
  QVERIFY(InkIn(shot, 0, 8, 10, 15));
  QVERIFY(!InkIn(shot, 0, 8, 0, 7));
  QVERIFY(InkIn(shot, 344, 352, 0, 7));
}

void TestDialogs::components_data()
{
  QTest::addColumn<bool>("question");
  QTest::addColumn<QStringList>("backToFront");  // by name, or by picture where unnamed
  // Each string is name, position and size. The order matters: Label1 is frontmost in the message
  // but lies just above Image1 in the question.
  QTest::newRow("message") << false
                           << QStringList{"Image1 0,0 400x100", "_OK 322,60 31x31", "word_ok 354,69 39x20",
                                          "Label1 24,22 353x16"};
  QTest::newRow("question") << true
                            << QStringList{"Image1 0,0 400x100", "Label1 24,22 353x16", "_OK 322,60 31x31",
                                           "word_nie 354,69 39x20", "AnimatedImage1 242,60 31x31",
                                           "word_tak 274,69 39x20"};
}

// Each dialog's components and their places, from back to front.
void TestDialogs::components()
{
  QFETCH(bool, question);
  QFETCH(QStringList, backToFront);
  Dialog d(question);
  const auto pictureOf = [](const QWidget *w) {
    auto *label = qobject_cast<const QLabel *>(w);
    // An unnamed label is known by comparing its picture with the skin's, pixel for pixel. Without
    // a match it becomes "?", which shows up in the failed comparison.
    for (const char *name : {"word_ok", "word_nie", "word_tak"})
      if (label && label->pixmap().toImage() == SkinPicture(QLatin1String(name)).toImage())
        return QString::fromLatin1(name);
    return QStringLiteral("?");
  };
  QStringList found;
  // Qt keeps child widgets in stacking order, the last one in front, and raising or lowering one
  // moves it in this list. The dialog is never run here, so the places are those set at
  // construction.
  for (const QObject *child : d.window->children()) {
    if (auto *w = qobject_cast<const QWidget *>(child)) {
      const QRect g = w->geometry();
      found << QStringLiteral("%1 %2,%3 %4x%5")
                   .arg(w->objectName().isEmpty() ? pictureOf(w) : w->objectName())
                   .arg(g.x())
                   .arg(g.y())
                   .arg(g.width())
                   .arg(g.height());
    }
  }
  QCOMPARE(found, backToFront);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
