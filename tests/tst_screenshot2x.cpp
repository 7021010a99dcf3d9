// The real window at a scale factor of 2 on an X server (QT_SCALE_FACTOR=2, a 2048x1536 screen):
// twice the size, drawn from the pictures made for that density, its edges twice as wide, and
// placed, dragged and snapped in the same sizes as at 1x.

#include "forms.h"
#include "main.h"
#include "skin.h"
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
constexpr int Density = 2;

QImage grabScreen()
{
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

QImage densePicture(const QString &name)
{
  return QImage(QStringLiteral(":/skin/%1@2x.png").arg(name)).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class TestScreenshot2x : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanupTestCase();
  void densePictures_data();
  void densePictures();
  void wordEdgesSharp();
  void fieldEdgesScale();
  void dragAndSnapInPoints();

private:
  QTemporaryDir dir;
  std::unique_ptr<Forms> forms;
  TForm1 *window = nullptr;
  QImage screen;
  QPoint origin;  // the window's top-left in the screen's pixels
};

void TestScreenshot2x::initTestCase()
{
  QCOMPARE(qApp->devicePixelRatio(), qreal(Density));
  forms = std::make_unique<Forms>(dir.path());
  window = &forms->main();
  window->show();
  QVERIFY(QTest::qWaitForWindowExposed(window));
  QTest::qWait(500);  // let the window manager place it and the window paint
  QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
  QCOMPARE(window->size(), QSize(630, 410));
  QTRY_COMPARE_WITH_TIMEOUT(window->pos(), Centred, 60000);  // a busy window manager may be late
  screen = grabScreen();
  QCOMPARE(screen.size(), QSize(2048, 1536));
  origin = Centred * Density;
}

void TestScreenshot2x::cleanupTestCase()
{
  window = nullptr;
  forms.reset();
}

// What reaches the screen is the @2x picture pixel for pixel, at twice the place.
void TestScreenshot2x::densePictures_data()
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

void TestScreenshot2x::densePictures()
{
  QFETCH(QString, picture);
  QFETCH(QRect, place);
  const QImage dense = densePicture(picture);
  QVERIFY(!dense.isNull());
  const QPoint offset = picture == QLatin1String("tlo") ? place.topLeft() * Density : QPoint();
  const bool strip = dense.width() == 2 * place.width() * Density;
  const QRgb transparent = dense.pixel(0, dense.height() - 1);
  for (int y = 0; y < place.height() * Density; ++y)
    for (int x = 0; x < place.width() * Density; ++x) {
      const QPoint onScreen = origin + place.topLeft() * Density + QPoint(x, y);
      if (strip && dense.pixel(x, y) == transparent)
        continue;
      if (screen.pixel(onScreen) != dense.pixel(offset + QPoint(x, y)))
        QFAIL(qPrintable(QStringLiteral("pixel %1,%2 of %3 differs").arg(x).arg(y).arg(picture)));
    }
}

// A picture blown up from 1x comes in 2x2 blocks of one colour, or, smoothed, with edges
// twice as soft. The word drawn for this density changes within blocks along its letters,
// and a row across the N's first stem goes from the plaster to the lettering's fill (constant
// along a row: the gradient runs downwards) through no more than a few in-between shades.
void TestScreenshot2x::wordEdgesSharp()
{
  const QRect word(origin + QPoint(40, 382) * Density, QSize(63, 20) * Density);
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
  for (int y = word.top() + 5 * Density; y <= word.top() + 12 * Density; ++y) {
    int x = word.left();
    while (x < word.left() + 8 * Density && qBlue(screen.pixel(x, y)) == 252)  // the plaster
      ++x;
    QVERIFY2(x < word.left() + 8 * Density, "no lettering at the word's left");
    // The fill: the commonest colour of the stem's first few pixels.
    QHash<QRgb, int> counts;
    for (int i = 0; i < 4 * Density; ++i)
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

// The fields' sunken edges, two points wide, are four pixels wide: two pixels of each line.
void TestScreenshot2x::fieldEdgesScale()
{
  // The name field at 96,8: a column through its top edge, in pixels.
  const QPoint top = origin + QPoint(96 + 100, 8) * Density;
  const QRgb outer = screen.pixel(top), inner = screen.pixel(top + QPoint(0, 2));
  QCOMPARE(QColor(screen.pixel(top + QPoint(0, 1))), QColor(outer));
  QCOMPARE(QColor(screen.pixel(top + QPoint(0, 3))), QColor(inner));
  QCOMPARE(QColor(outer), QColor(160, 160, 160));
  QCOMPARE(QColor(inner), QColor(105, 105, 105));
  // The text is drawn at twice the size: "Nienazwany" in a 12-pixel bold font reaches over
  // more than 12 rows of pixels inside the field.
  const QRect field(origin + QPoint(96 + 2, 8 + 2) * Density, QSize(257, 15) * Density);
  const QRgb face = screen.pixel(field.bottomRight() - QPoint(2, 2));
  int firstRow = -1, lastRow = -1;
  for (int y = field.top(); y <= field.bottom(); ++y)
    for (int x = field.left(); x < field.left() + 150; ++x)
      if (qGray(screen.pixel(x, y)) < qGray(face) / 2) {
        if (firstRow < 0)
          firstRow = y;
        lastRow = y;
        break;
      }
  QVERIFY(firstRow >= 0);
  QVERIFY2(lastRow - firstRow + 1 > 12, qPrintable(QString::number(lastRow - firstRow + 1)));
}

// Centring, dragging and the snap work in points: 5 points from the right edge is flush with it.
void TestScreenshot2x::dragAndSnapInPoints()
{
  TForm1 &w = *window;
  w.raise();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  const QPoint grip(420, 200);

  QPoint start = (w.pos() + grip) * Density;
  QVERIFY(xdotool(dragCommands(start, start + QPoint(100, 50) * Density)));
  QTRY_COMPARE(w.pos(), Centred + QPoint(100, 50));

  // Right edge 5 points short of the screen's: flush right, at 1024 - 630.
  start = (w.pos() + grip) * Density;
  const int gap = 1024 - (w.x() + w.width()) - 5;
  QVERIFY(xdotool(dragCommands(start, start + QPoint(gap, 0) * Density)));
  QTRY_COMPARE(w.pos(), QPoint(1024 - 630, Centred.y() + 50));
}

QTEST_MAIN(TestScreenshot2x)
#include "tst_screenshot2x.moc"
