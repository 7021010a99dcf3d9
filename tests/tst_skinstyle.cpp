// The sunken client edge that the skin style draws round fields and panels.
#include "skinstyle.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

using WidgetMaker = std::function<QWidget *()>;
// QFETCH and addColumn carry values through Qt's meta-type system, so the factory type is declared
// to it here.
Q_DECLARE_METATYPE(WidgetMaker)

class TestSkinStyle : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void sunkenEdge_data();
  void sunkenEdge();
};

void TestSkinStyle::initTestCase()
{
  // QApplication takes ownership of the style. The frame width of 2 checked next is what leaves
  // room for the two rings of edge colour that sunkenEdge() samples.
  QApplication::setStyle(new SkinStyle);
  QCOMPARE(QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth), 2);
}

void TestSkinStyle::sunkenEdge_data()
{
  // Rows hold factories instead of widgets, so each run builds its own widget and the unique_ptr
  // in sunkenEdge() destroys it.
  QTest::addColumn<WidgetMaker>("make");
  QTest::newRow("line edit") << WidgetMaker([] { return new QLineEdit; });
  QTest::newRow("plain text edit") << WidgetMaker([] { return new QPlainTextEdit; });
  QTest::newRow("list view") << WidgetMaker([] { return new QListView; });
  QTest::newRow("sunken panel") << WidgetMaker([] {
    auto *f = new QFrame;
    f->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // Without these two settings a bare QFrame would not paint its inside with the Base colour
    // that the inner sample points expect.
    f->setAutoFillBackground(true);
    f->setBackgroundRole(QPalette::Base);
    return f;
  });
}

void TestSkinStyle::sunkenEdge()
{
  QFETCH(WidgetMaker, make);
  std::unique_ptr<QWidget> w(make());
  QPalette pal = w->palette();
  // This colour differs from the four edge colours, so finding it at 2,2 and 57,27 proves that the
  // edge is no thicker than two pixels.
  pal.setColor(QPalette::Base, QColor(152, 175, 169));
  w->setPalette(pal);
  w->resize(60, 30);
  const QImage shot = w->grab().toImage();
  // Last column and row of the 60 x 30 widget. The points are image pixels, so they fit only a
  // grab at device pixel ratio 1.
  const int r = 59, b = 29;
  const QList<std::pair<QPoint, QRgb>> expected = {
      {{0, 0}, qRgb(160, 160, 160)},   {{10, 0}, qRgb(160, 160, 160)},
      {{0, 10}, qRgb(160, 160, 160)},  {{r, b}, qRgb(255, 255, 255)},
      {{10, b}, qRgb(255, 255, 255)},  {{r, 10}, qRgb(255, 255, 255)},
      {{1, 1}, qRgb(105, 105, 105)},   {{10, 1}, qRgb(105, 105, 105)},
      {{1, 10}, qRgb(105, 105, 105)},  {{r - 1, b - 1}, qRgb(227, 227, 227)},
      {{10, b - 1}, qRgb(227, 227, 227)}, {{r - 1, 10}, qRgb(227, 227, 227)},
      {{2, 2}, qRgb(152, 175, 169)},   {{r - 2, b - 2}, qRgb(152, 175, 169)},
  };
  for (const auto &[at, colour] : expected)
    QVERIFY2(shot.pixel(at) == colour,
             qPrintable(QStringLiteral("at %1,%2: %3").arg(at.x()).arg(at.y())
                            .arg(shot.pixel(at), 8, 16)));
}

QTEST_MAIN(TestSkinStyle)
#include "tst_skinstyle.moc"
