// The real window on an X server with a window manager: what reaches the screen, and a drag
// with the real pointer.

#include "forms.h"
#include "main.h"
#include "skin.h"
#include "skinstyle.h"
#include "wiad.h"
#include "wiad_tn.h"
#include "xdotool.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QPoint Centred(197, 179);  // 630x410 on the 1024x768 screen
const QColor FieldColour(152, 175, 169);

// A frame-0 pixel of the knob strip that the pressed frame draws differently.
QPoint knobPixel()
{
  const QImage strip = SkinPicture(QStringLiteral("knob")).toImage();
  const QRgb transparent = strip.pixel(0, strip.height() - 1);
  for (int y = 8; y < 24; ++y)
    for (int x = 8; x < 24; ++x)
      if (strip.pixel(x, y) != transparent && strip.pixel(x, y) != strip.pixel(x + 31, y))
        return {x, y};
  return {-1, -1};
}

QImage grabScreen()
{
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class TestScreenshot : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanupTestCase();
  void pixels_data();
  void pixels();
  void dragAndSnap();
  void titlesAreTheCaptions();

private:
  QTemporaryDir dir;
  std::unique_ptr<Forms> forms;
  TForm1 *window = nullptr;
  QImage screen;
};

void TestScreenshot::initTestCase()
{
  forms = std::make_unique<Forms>(dir.path());
  window = &forms->main();
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QTest::qWait(500);  // let the window manager place it and the window paint
  QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
  QTRY_COMPARE_WITH_TIMEOUT(window->pos(), Centred, 60000);  // a busy window manager may be late
  QCOMPARE(window->frameGeometry(), window->geometry());
  QVERIFY(knobPixel().x() >= 0);
  screen = grabScreen();
}

void TestScreenshot::cleanupTestCase()
{
  window = nullptr;
  forms.reset();
}

void TestScreenshot::pixels_data()
{
  QTest::addColumn<QPoint>("client");
  QTest::addColumn<QColor>("expected");
  const QImage tlo = SkinPicture(QStringLiteral("tlo")).toImage();
  const auto background = [&tlo](QPoint p) { return QColor(tlo.pixel(p)); };
  // The window's corners on screen are the picture's: no frame, at the centred place.
  QTest::newRow("top-left corner") << QPoint(0, 0) << background({0, 0});
  QTest::newRow("bottom-right corner") << QPoint(629, 409) << background({629, 409});
  QTest::newRow("between memo and list") << QPoint(420, 200) << background({420, 200});
  QTest::newRow("above the name field") << QPoint(250, 4) << background({250, 4});

  const QPoint knob = knobPixel();
  const QImage strip = SkinPicture(QStringLiteral("knob")).toImage();
  QTest::newRow("_NOWY frame 0") << QPoint(8, 373) + knob << QColor(strip.pixel(knob));
  QTest::newRow("_WKLEJ frame 0") << QPoint(528, 373) + knob << QColor(strip.pixel(knob));

  QTest::newRow("name field") << QPoint(350, 17) << FieldColour;
  QTest::newRow("search field") << QPoint(610, 41) << FieldColour;
  QTest::newRow("empty list") << QPoint(500, 300) << FieldColour;
  QTest::newRow("empty memo") << QPoint(200, 300) << FieldColour;
}

void TestScreenshot::pixels()
{
  QFETCH(QPoint, client);
  QFETCH(QColor, expected);
  QVERIFY(expected.isValid());
  const QPoint at = Centred + client;
  QCOMPARE(QColor(screen.pixel(at)), expected);
}

// Dragging by the background moves the window with the pointer; a release 5 pixels from the
// left edge makes it flush.
void TestScreenshot::dragAndSnap()
{
  TForm1 &w = *window;
  w.raise();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  const QPoint grip(420, 200);

  QPoint start = w.pos() + grip;
  QVERIFY(xdotool(dragCommands(start, start + QPoint(100, 50))));
  QTRY_COMPARE(w.pos(), Centred + QPoint(100, 50));

  start = w.pos() + grip;
  QVERIFY(xdotool(dragCommands(start, start - QPoint(w.x() - 5, 0))));
  QTRY_COMPARE(w.pos(), QPoint(0, Centred.y() + 50));

  QTest::qWait(300);
  const QImage after = grabScreen();
  const QImage tlo = SkinPicture(QStringLiteral("tlo")).toImage();
  QCOMPARE(QColor(after.pixel(QPoint(0, Centred.y() + 50))), QColor(tlo.pixel(0, 0)));
  QCOMPARE(QColor(after.pixel(QPoint(0, Centred.y() + 50) + grip)), QColor(tlo.pixel(grip)));
}

// The title the window system shows is the window's caption alone, with nothing of the
// program's name added.
void TestScreenshot::titlesAreTheCaptions()
{
  const auto shownTitle = [](QWidget *w) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", QString::number(w->winId()), "_NET_WM_NAME"});
    xprop.waitForFinished();
    return QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
  };
  QCOMPARE(shownTitle(window), QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"Kwillo\""));
  for (QWidget *dialog : {static_cast<QWidget *>(Form2), static_cast<QWidget *>(Form3)}) {
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QCOMPARE(shownTitle(dialog), QStringLiteral("_NET_WM_NAME(UTF8_STRING) = \"Wiadomość\""));
    dialog->hide();
  }
}

QTEST_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
