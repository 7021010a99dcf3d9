// Where the window lands when it is released near the screen's edges, where it opens, and where
// a remembered place off every screen brings it back.

#include "snap.h"

#include <QTest>

// Feeds plain points, sizes and rectangles to SnapToScreen, CentredOnScreen and BroughtOnScreen,
// so it needs neither a window nor an application object. Qt Test calls each _data slot before its
// partner, and the columns added there must match the names and types that the partner fetches.
// The window measures 630 x 410 in all three tests, and the expected points are worked out from
// that size.
class TestSnap : public QObject {
  Q_OBJECT
private slots:
  void snap_data();
  void snap();
  void centre_data();
  void centre();
  void broughtOnScreen_data();
  void broughtOnScreen();
};

void TestSnap::snap_data()
{
  QTest::addColumn<QPoint>("released");
  QTest::addColumn<QSize>("screen");
  QTest::addColumn<QPoint>("expected");
  const QSize xga(1024, 768);
  // Free room on a 1024x768 screen for a 630x410 window: 394 across, 358 down.
  QTest::newRow("middle stays") << QPoint(200, 150) << xga << QPoint(200, 150);
  // A gap under 8 pixels closes and one of exactly 8 stays; the pairs of rows below pin that limit
  // on all four sides.
  QTest::newRow("left 7 flush") << QPoint(7, 150) << xga << QPoint(0, 150);
  QTest::newRow("left 8 stays") << QPoint(8, 150) << xga << QPoint(8, 150);
  QTest::newRow("top 7 flush") << QPoint(200, 7) << xga << QPoint(200, 0);
  QTest::newRow("top 8 stays") << QPoint(200, 8) << xga << QPoint(200, 8);
  // The gap is the free room less the position: 394 - 387 = 7 snaps, 394 - 386 = 8 does not.
  QTest::newRow("right gap 7 flush") << QPoint(387, 150) << xga << QPoint(394, 150);
  QTest::newRow("right gap 8 stays") << QPoint(386, 150) << xga << QPoint(386, 150);
  QTest::newRow("bottom gap 7 flush") << QPoint(200, 351) << xga << QPoint(200, 358);
  QTest::newRow("bottom gap 8 stays") << QPoint(200, 350) << xga << QPoint(200, 350);
  // The axes are settled separately: gaps of 4 and 3 both close.
  QTest::newRow("corner") << QPoint(390, 355) << xga << QPoint(394, 358);
  // An overshoot is a negative gap, 394 - 1500 = -1106, so it falls under the same limit and is
  // pulled back.
  QTest::newRow("beyond right pulled back") << QPoint(1500, 150) << xga << QPoint(394, 150);
  QTest::newRow("beyond bottom pulled back") << QPoint(200, 900) << xga << QPoint(200, 358);
  QTest::newRow("beyond left to 0") << QPoint(-300, 150) << xga << QPoint(0, 150);
  QTest::newRow("beyond top to 0") << QPoint(200, -50) << xga << QPoint(200, 0);
  // Right edge first, so on a narrow screen a window near the left goes flush right.
  QTest::newRow("640 wide, left 3") << QPoint(3, 100) << QSize(640, 768) << QPoint(10, 100);
  // The free room is 10. From 3 the right gap is 7, so x becomes 10, too far from the left edge to
  // snap back; from 2 the gap is 8, so only the left edge catches it.
  QTest::newRow("640 wide, left 2") << QPoint(2, 100) << QSize(640, 768) << QPoint(0, 100);
  // The free room is negative, -30 and -10. The right and bottom rules pull the window there, then
  // the left and top rules bring it to 0, so the top left corner stays visible.
  QTest::newRow("screen smaller than window") << QPoint(40, 30) << QSize(600, 400) << QPoint(0, 0);
}

void TestSnap::snap()
{
  QFETCH(QPoint, released);
  QFETCH(QSize, screen);
  QFETCH(QPoint, expected);
  QCOMPARE(SnapToScreen(released, QSize(630, 410), screen), expected);
}

void TestSnap::centre_data()
{
  QTest::addColumn<QSize>("screen");
  QTest::addColumn<QPoint>("expected");
  QTest::newRow("1024x768") << QSize(1024, 768) << QPoint(197, 179);
  QTest::newRow("1023 wide") << QSize(1023, 768) << QPoint(196, 179);
  QTest::newRow("1920x1080") << QSize(1920, 1080) << QPoint(645, 335);
  // Each half rounds toward zero, also when the screen is the smaller.
  QTest::newRow("smaller screen") << QSize(601, 399) << QPoint(-15, -6);
}

void TestSnap::centre()
{
  QFETCH(QSize, screen);
  QFETCH(QPoint, expected);
  QCOMPARE(CentredOnScreen(QSize(630, 410), screen), expected);
}

void TestSnap::broughtOnScreen_data()
{
  QTest::addColumn<QRect>("window");
  QTest::addColumn<QPoint>("expected");
  QTest::newRow("on the first screen") << QRect(197, 179, 630, 410) << QPoint(197, 179);
  // A strip 30 pixels wide and 10 high still shows on the first screen, which is enough to leave
  // the place alone.
  QTest::newRow("partly off: left alone") << QRect(-600, -400, 630, 410) << QPoint(-600, -400);
  QTest::newRow("on the second screen") << QRect(1200, 500, 630, 410) << QPoint(1200, 500);
  // The second screen is nearer, yet the window goes to the first in the list: x is limited to 800
  // - 630 = 170, and y already fits.
  QTest::newRow("beyond the right") << QRect(5000, 100, 630, 410) << QPoint(170, 100);
  QTest::newRow("above and left") << QRect(-5000, -5000, 630, 410) << QPoint(0, 0);
  // Only the axis that does not fit changes: y becomes 600 - 410 = 190.
  QTest::newRow("below") << QRect(100, 900, 630, 410) << QPoint(100, 190);
}

void TestSnap::broughtOnScreen()
{
  QFETCH(QRect, window);
  QFETCH(QPoint, expected);
  QCOMPARE(BroughtOnScreen(window, {QRect(0, 0, 800, 600), QRect(800, 0, 1024, 768)}), expected);
}

QTEST_APPLESS_MAIN(TestSnap)
#include "tst_snap.moc"
