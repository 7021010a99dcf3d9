// The clock panel: its text, its colours and that it keeps time.
#include "clockpanel.h"

#include <QtTest>

// The panels are local to their tests and never shown: grab() renders one off screen, and
// keepsTime lets the event loop run while it waits. FormatTime needs no panel.
class TestClockPanel : public QObject {
  Q_OBJECT
private slots:
  void format_data();
  void format();
  void drawsInPanelColours();
  void keepsTime();
};

void TestClockPanel::format_data()
{
  QTest::addColumn<QTime>("time");
  QTest::addColumn<QString>("text");
  QTest::newRow("midnight") << QTime(0, 0, 0) << "00:00:00";
  QTest::newRow("afternoon") << QTime(13, 5, 9) << "13:05:09";
  QTest::newRow("morning") << QTime(9, 5, 7) << "09:05:07";
  QTest::newRow("noon") << QTime(12, 0, 0) << "12:00:00";
  // The 999 milliseconds must be dropped, not rounded up to the next second.
  QTest::newRow("last second") << QTime(23, 59, 59, 999) << "23:59:59";
}

void TestClockPanel::format()
{
  QFETCH(QTime, time);
  QFETCH(QString, text);
  QCOMPARE(ClockPanel::FormatTime(time), text);
}

// The background (152, 175, 169) fails on green and blue. An edge pixel blended half and half with
// the red text, about (203, 87, 84), still counts as ink.
static bool IsInk(QRgb c) { return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100; }

void TestClockPanel::drawsInPanelColours()
{
  ClockPanel clock;
  clock.resize(65, 19);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(12);
  clock.setFont(font);
  QPalette pal = clock.palette();
  pal.setColor(QPalette::Window, QColor(152, 175, 169));
  pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
  clock.setPalette(pal);

  const QImage shot = clock.grab().toImage();
  const QRect inside = clock.contentsRect();
  QCOMPARE(shot.pixel(inside.topLeft()), qRgb(152, 175, 169));
  // the row of eight cells is centred: its ink starts and ends about as far from each side
  int first = -1, last = -1;
  // Columns are scanned from left to right, so first is set once and last ends as the rightmost
  // inked column.
  for (int x = inside.left(); x <= inside.right(); ++x)
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      if (IsInk(shot.pixel(x, y))) {
        if (first < 0) first = x;
        last = x;
      }
  // Also fails when no ink was found, as first is then still -1.
  QVERIFY(first > inside.left());
  const int cell = QFontMetrics(font).horizontalAdvance('8');
  QVERIFY2(std::abs((first - inside.left()) - (inside.right() - last)) <= cell / 2 + 1,
           qPrintable(QStringLiteral("ink %1..%2 in %3..%4").arg(first).arg(last)
                          .arg(inside.left()).arg(inside.right())));
}

void TestClockPanel::keepsTime()
{
  ClockPanel clock;
  const QString first = clock.shownText();
  QCOMPARE(first.size(), 8);
  QTRY_VERIFY_WITH_TIMEOUT(clock.shownText() != first, 60000);  // ends at the next second
  const int lag = QTime::fromString(clock.shownText(), "HH:mm:ss").secsTo(QTime::currentTime());
  // secsTo knows no dates: from 23:59:59 to 00:00:00 it gives -86399, though one second has
  // passed.
  QVERIFY(std::abs(lag) <= 1 || std::abs(lag) >= 86399);  // around midnight
}

QTEST_MAIN(TestClockPanel)
#include "tst_clockpanel.moc"
