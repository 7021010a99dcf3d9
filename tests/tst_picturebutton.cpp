// The picture button: its frames, the transparent colour and the order of its signals.
#include "picturebutton.h"

#include <QPainter>
#include <QtTest>

class TestPictureButton : public QObject {
  Q_OBJECT
private slots:
  void framesAndTransparency();
  void redrawsOnlyOnChange();
  void signalOrder_data();
  void signalOrder();
};

static const QRgb kKey = qRgb(132, 180, 252), kNormal = qRgb(200, 0, 0),
                  kPressed = qRgb(0, 200, 0), kGround = qRgb(10, 20, 30);

// An 8x4 strip: frame 0 red, frame 1 green, the key colour at the bottom-left and one
// texel of it inside frame 1.
static QPixmap Strip()
{
  QImage img(8, 4, QImage::Format_RGB32);
  QPainter p(&img);
  p.fillRect(0, 0, 4, 4, QColor(kNormal));
  p.fillRect(4, 0, 4, 4, QColor(kPressed));
  p.end();
  img.setPixel(0, 3, kKey);
  img.setPixel(6, 1, kKey);
  return QPixmap::fromImage(img);
}

void TestPictureButton::framesAndTransparency()
{
  QWidget ground;
  ground.resize(10, 10);
  QPalette pal = ground.palette();
  pal.setColor(QPalette::Window, QColor(kGround));
  ground.setPalette(pal);
  ground.setAutoFillBackground(true);
  auto *button = new PictureButton(Strip(), &ground);
  button->move(2, 2);

  QCOMPARE(button->size(), QSize(4, 4));
  QCOMPARE(button->TransparentColor(), kKey);
  QCOMPARE(button->focusPolicy(), Qt::NoFocus);
  QCOMPARE(button->GlyphNum(), 0);

  QImage shot = ground.grab().toImage();
  QCOMPARE(shot.pixel(3, 3), kNormal);
  QCOMPARE(shot.pixel(2, 5), kGround);  // the key colour lets the background through

  button->SetGlyphNum(1);
  shot = ground.grab().toImage();
  QCOMPARE(shot.pixel(3, 3), kPressed);
  QCOMPARE(shot.pixel(4, 3), kGround);
  QCOMPARE(shot.pixel(2, 5), kPressed);  // the colour counts, not the place
}

void TestPictureButton::redrawsOnlyOnChange()
{
  struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
      if (e->type() == QEvent::Paint) ++paints;
      return false;
    }
  } counter;
  PictureButton button(Strip());
  button.show();
  QVERIFY(QTest::qWaitForWindowExposed(&button));
  button.installEventFilter(&counter);

  button.SetGlyphNum(0);
  QCoreApplication::processEvents();
  QCOMPARE(counter.paints, 0);
  button.SetGlyphNum(1);
  QTRY_COMPARE(counter.paints, 1);
  QCOMPARE(button.GlyphNum(), 1);
}

// Actions: p press, r release, d second press of a double-click; then the button L, R, M;
// '!' after it puts the pointer outside the widget.
void TestPictureButton::signalOrder_data()
{
  QTest::addColumn<QStringList>("actions");
  QTest::addColumn<QStringList>("signals_");
  const QStringList leftClick{"down L", "click", "up L"};
  QTest::newRow("left click") << QStringList{"pL", "rL"} << leftClick;
  QTest::newRow("left released outside") << QStringList{"pL", "rL!"} << QStringList{"down L", "up L"};
  QTest::newRow("right click") << QStringList{"pR", "rR"} << QStringList{"down R", "up R"};
  QTest::newRow("right released outside") << QStringList{"pR", "rR!"} << QStringList{"down R"};
  QTest::newRow("middle click") << QStringList{"pM", "rM"} << QStringList{"down M", "up M"};
  QTest::newRow("double click")
      << QStringList{"pL", "rL", "dL", "rL"} << leftClick + QStringList{"down L", "up L"};
  QTest::newRow("click after a double click")
      << QStringList{"pL", "rL", "dL", "rL", "pL", "rL"}
      << leftClick + QStringList{"down L", "up L"} + leftClick;
}

static QString ButtonName(Qt::MouseButton b)
{
  return b == Qt::LeftButton ? "L" : b == Qt::RightButton ? "R" : "M";
}

void TestPictureButton::signalOrder()
{
  QFETCH(QStringList, actions);
  QFETCH(QStringList, signals_);
  PictureButton button(Strip());
  QStringList log;
  connect(&button, &PictureButton::mouseDown, [&](Qt::MouseButton b) { log << "down " + ButtonName(b); });
  connect(&button, &PictureButton::clicked, [&] { log << "click"; });
  connect(&button, &PictureButton::mouseUp, [&](Qt::MouseButton b) { log << "up " + ButtonName(b); });

  for (const QString &a : actions) {
    const Qt::MouseButton b = a[1] == 'L' ? Qt::LeftButton : a[1] == 'R' ? Qt::RightButton : Qt::MiddleButton;
    const QPoint at = a.endsWith('!') ? QPoint(20, 20) : QPoint(1, 1);
    if (a[0] == 'p') QTest::mousePress(&button, b, {}, at);
    if (a[0] == 'd') QTest::mouseDClick(&button, b, {}, at);
    if (a[0] == 'r') QTest::mouseRelease(&button, b, {}, at);
  }
  QCOMPARE(log, signals_);
  QCOMPARE(button.GlyphNum(), 0);  // the owner's handlers change the frame, not the button
}

QTEST_MAIN(TestPictureButton)
#include "tst_picturebutton.moc"
