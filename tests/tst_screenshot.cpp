// The real window on an X server with a window manager: what reaches the screen, and a drag
// with the real pointer. Registered twice: at 1x, and as tst_screenshot2x at a scale factor of 2
// (QT_SCALE_FACTOR=2, a 2048x1536 screen), where the window is twice the size in pixels, drawn
// from the pictures made for that density, its edges twice as wide, and placed, dragged and
// snapped in the same sizes in points as at 1x.

#include "forms.h"
#include "main.h"
#include "skin.h"
#include "wiad.h"
#include "wiad_tn.h"
#include "xdotool.h"

#include <QApplication>
#include <QHash>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

const QPoint Centred(197, 179);  // 630x410 on the 1024x768 screen of points
const QColor FieldColour(152, 175, 169);

QImage grabScreen()
{
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The skin's picture as this density draws it, in its pixels.
QImage picture(const QString &name)
{
  return SkinPicture(name).toImage().convertToFormat(QImage::Format_RGB32);
}

// A frame-0 pixel of the knob strip that the pressed frame draws differently, in the strip's pixels.
QPoint knobPixel(int density)
{
  const QImage strip = picture(QStringLiteral("knob"));
  const QRgb transparent = strip.pixel(0, strip.height() - 1);
  for (int y = 8 * density; y < 24 * density; ++y)
    for (int x = 8 * density; x < 24 * density; ++x)
      if (strip.pixel(x, y) != transparent && strip.pixel(x, y) != strip.pixel(x + 31 * density, y))
        return {x, y};
  return {-1, -1};
}

}  // namespace

class TestScreenshot : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanupTestCase();
  void pixels_data();
  void pixels();
  void pictures_data();
  void pictures();
  void wordEdgesSharp();
  void fieldEdgesScale();
  void dragAndSnap();
  void titlesAreTheCaptions();

private:
  QTemporaryDir dir;
  std::unique_ptr<Forms> forms;
  TForm1 *window = nullptr;
  QImage screen;
  int density = 1;  // the screen's pixels a point
  QPoint origin;    // the window's top-left in the screen's pixels
};

void TestScreenshot::initTestCase()
{
  // The scale the registration asked for, taken as it was asked.
  QCOMPARE(qApp->devicePixelRatio(), qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
  density = int(qApp->devicePixelRatio());
  forms = std::make_unique<Forms>(dir.path());
  window = &forms->main();
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QTest::qWait(500);  // let the window manager place it and the window paint
  QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
  QCOMPARE(window->size(), QSize(630, 410));
  QTRY_COMPARE_WITH_TIMEOUT(window->pos(), Centred, 60000);  // a busy window manager may be late
  QCOMPARE(window->frameGeometry(), window->geometry());
  QVERIFY(knobPixel(density).x() >= 0);
  screen = grabScreen();
  QCOMPARE(screen.size(), QSize(1024, 768) * density);
  origin = Centred * density;
}

void TestScreenshot::cleanupTestCase()
{
  window = nullptr;
  forms.reset();
}

void TestScreenshot::pixels_data()
{
  QTest::addColumn<QPoint>("client");  // in points
  QTest::addColumn<QPoint>("inside");  // and from there in the screen's pixels
  QTest::addColumn<QColor>("expected");
  const QImage tlo = picture(QStringLiteral("tlo"));
  const auto background = [&](QPoint p) { return QColor(tlo.pixel(p * density)); };
  // The window's corners on screen are the picture's: no frame, at the centred place.
  QTest::newRow("top-left corner") << QPoint(0, 0) << QPoint() << background({0, 0});
  QTest::newRow("bottom-right corner") << QPoint(629, 409) << QPoint() << background({629, 409});
  QTest::newRow("between memo and list") << QPoint(420, 200) << QPoint() << background({420, 200});
  QTest::newRow("above the name field") << QPoint(250, 4) << QPoint() << background({250, 4});

  const QPoint knob = knobPixel(density);
  const QColor knobColour(picture(QStringLiteral("knob")).pixel(knob));
  QTest::newRow("_NOWY frame 0") << QPoint(8, 373) << knob << knobColour;
  QTest::newRow("_WKLEJ frame 0") << QPoint(528, 373) << knob << knobColour;

  QTest::newRow("name field") << QPoint(350, 17) << QPoint() << FieldColour;
  QTest::newRow("search field") << QPoint(610, 41) << QPoint() << FieldColour;
  QTest::newRow("empty list") << QPoint(500, 300) << QPoint() << FieldColour;
  QTest::newRow("empty memo") << QPoint(200, 300) << QPoint() << FieldColour;
}

void TestScreenshot::pixels()
{
  QFETCH(QPoint, client);
  QFETCH(QPoint, inside);
  QFETCH(QColor, expected);
  QVERIFY(expected.isValid());
  QCOMPARE(QColor(screen.pixel(origin + client * density + inside)), expected);
}

// What reaches the screen is the density's picture pixel for pixel, at its place.
void TestScreenshot::pictures_data()
{
  QTest::addColumn<QString>("picture");
  QTest::addColumn<QRect>("place");  // in points; the part of the picture that shows
  QTest::newRow("background left of the logo") << "tlo" << QRect(0, 0, 7, 30);
  QTest::newRow("background above the name field") << "tlo" << QRect(100, 0, 250, 8);
  QTest::newRow("background bottom right") << "tlo" << QRect(560, 404, 70, 6);
  QTest::newRow("logo, above the memo") << "logo" << QRect(7, 5, 86, 26);
  QTest::newRow("NOWY") << "word_nowy" << QRect(40, 382, 63, 20);
  QTest::newRow("USUŃ") << "word_usun" << QRect(248, 379, 63, 20);
  QTest::newRow("WKLEJ") << "word_wklej" << QRect(560, 382, 63, 20);
  // a button's frame 0, but where the strip lets the background through
  QTest::newRow("_NOWY's knob") << "knob" << QRect(8, 373, 31, 31);
  QTest::newRow("_CLOSE") << "btn_close" << QRect(596, 3, 28, 28);
}

void TestScreenshot::pictures()
{
  QFETCH(QString, picture);
  QFETCH(QRect, place);
  const QImage drawn = ::picture(picture);
  QVERIFY(!drawn.isNull());
  const QPoint offset = picture == QLatin1String("tlo") ? place.topLeft() * density : QPoint();
  const bool strip = drawn.width() == 2 * place.width() * density;
  const QRgb transparent = drawn.pixel(0, drawn.height() - 1);
  for (int y = 0; y < place.height() * density; ++y)
    for (int x = 0; x < place.width() * density; ++x) {
      const QPoint onScreen = origin + place.topLeft() * density + QPoint(x, y);
      if (strip && drawn.pixel(x, y) == transparent)
        continue;
      if (screen.pixel(onScreen) != drawn.pixel(offset + QPoint(x, y)))
        QFAIL(qPrintable(QStringLiteral("pixel %1,%2 of %3 differs").arg(x).arg(y).arg(picture)));
    }
}

// A picture blown up from 1x comes in 2x2 blocks of one colour, or, smoothed, with edges
// twice as soft. The word drawn for this density changes within blocks along its letters,
// and a row across the N's first stem goes from the plaster to the lettering's fill (constant
// along a row: the gradient runs downwards) through no more than a few in-between shades.
void TestScreenshot::wordEdgesSharp()
{
  if (density == 1)
    QSKIP("a picture drawn for a higher density is what this tells apart");
  const QRect word(origin + QPoint(40, 382) * density, QSize(63, 20) * density);
  int mixedBlocks = 0;
  for (int y = word.top(); y < word.bottom(); y += 2)
    for (int x = word.left(); x < word.right(); x += 2) {
      const QRgb c = screen.pixel(x, y);
      if (screen.pixel(x + 1, y) != c || screen.pixel(x, y + 1) != c || screen.pixel(x + 1, y + 1) != c)
        ++mixedBlocks;
    }
  QVERIFY2(mixedBlocks > 200, qPrintable(QString::number(mixedBlocks)));

  const auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 6 && std::abs(qGreen(a) - qGreen(b)) <= 6 &&
           std::abs(qBlue(a) - qBlue(b)) <= 6;
  };
  // Rows through the middle of the capitals (rows 5 to 12 of the picture's 20).
  int worst = 0;
  for (int y = word.top() + 5 * density; y <= word.top() + 12 * density; ++y) {
    int x = word.left();
    while (x < word.left() + 8 * density && qBlue(screen.pixel(x, y)) == 252)  // the plaster
      ++x;
    QVERIFY2(x < word.left() + 8 * density, "no lettering at the word's left");
    // The fill: the commonest colour of the stem's first few pixels.
    QHash<QRgb, int> counts;
    for (int i = 0; i < 4 * density; ++i)
      ++counts[screen.pixel(x + i, y)];
    QRgb fill = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
      if (it.value() > counts.value(fill))
        fill = it.key();
    int between = 0;
    while (between < 10 && !near(screen.pixel(x + between, y), fill))
      ++between;
    worst = std::max(worst, between);
  }
  QVERIFY2(worst <= 3, qPrintable(QStringLiteral("%1 in-between shades").arg(worst)));
}

// The fields' sunken edges, two points wide: one line of each colour, each as wide as a point.
void TestScreenshot::fieldEdgesScale()
{
  // The name field at 96,8: a column through its top edge, in pixels.
  const QPoint top = origin + QPoint(96 + 100, 8) * density;
  for (int i = 0; i < density; ++i) {
    QCOMPARE(QColor(screen.pixel(top + QPoint(0, i))), QColor(160, 160, 160));
    QCOMPARE(QColor(screen.pixel(top + QPoint(0, density + i))), QColor(105, 105, 105));
  }
  // The text is drawn at the density's size: "Nienazwany" in a 12-pixel bold font reaches over
  // more than 6 rows of points inside the field.
  const QRect field(origin + QPoint(96 + 2, 8 + 2) * density, QSize(257, 15) * density);
  const QRgb face = screen.pixel(field.bottomRight() - QPoint(2, 2));
  int firstRow = -1, lastRow = -1;
  for (int y = field.top(); y <= field.bottom(); ++y)
    for (int x = field.left(); x < field.left() + 75 * density; ++x)
      if (qGray(screen.pixel(x, y)) < qGray(face) / 2) {
        if (firstRow < 0)
          firstRow = y;
        lastRow = y;
        break;
      }
  QVERIFY(firstRow >= 0);
  QVERIFY2(lastRow - firstRow + 1 > 6 * density, qPrintable(QString::number(lastRow - firstRow + 1)));
}

// Dragging by the background moves the window with the pointer, in points; a release 5 points
// from the left edge makes it flush with it, and then 5 points from the right edge with that.
void TestScreenshot::dragAndSnap()
{
  TForm1 &w = *window;
  w.raise();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  const QPoint grip(420, 200);
  const auto drag = [&](QPoint by) {
    const QPoint start = (w.pos() + grip) * density;
    return xdotool(dragCommands(start, start + by * density));
  };

  QVERIFY(drag(QPoint(100, 50)));
  QTRY_COMPARE(w.pos(), Centred + QPoint(100, 50));

  QVERIFY(drag(QPoint(5 - w.x(), 0)));
  QTRY_COMPARE(w.pos(), QPoint(0, Centred.y() + 50));
  QTest::qWait(300);
  const QImage after = grabScreen();
  const QImage tlo = picture(QStringLiteral("tlo"));
  const QPoint snapped = QPoint(0, Centred.y() + 50) * density;
  QCOMPARE(QColor(after.pixel(snapped)), QColor(tlo.pixel(0, 0)));
  QCOMPARE(QColor(after.pixel(snapped + grip * density)), QColor(tlo.pixel(grip * density)));

  QVERIFY(drag(QPoint(1024 - (w.x() + w.width()) - 5, 0)));
  QTRY_COMPARE(w.pos(), QPoint(1024 - 630, Centred.y() + 50));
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
