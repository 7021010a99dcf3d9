// The committed skin pictures: sizes, transparent colours, and that they fit the background.
#include "skin.h"

#include <QImage>
#include <QVector3D>
#include <QtTest>

class TestPictures : public QObject {
  Q_OBJECT
private slots:
  void sizes_data();
  void sizes();
  void transparentColours_data();
  void transparentColours();
  void backgroundColours();
  void drawnOnTheBackground_data();
  void drawnOnTheBackground();
  void dialogBarMatchesLabel();
};

static QImage Picture(const char *name)
{
  return SkinPicture(QString::fromLatin1(name)).toImage().convertToFormat(QImage::Format_RGB32);
}

void TestPictures::sizes_data()
{
  QTest::addColumn<QSize>("size");
  QTest::newRow("tlo") << QSize(630, 410);
  QTest::newRow("logo") << QSize(86, 30);
  for (const char *w : {"word_nowy", "word_zapisz", "word_kopiuj", "word_wytnij", "word_wklej"})
    QTest::newRow(w) << QSize(63, 20);
  QTest::newRow("word_usun") << QSize(63, 22);
  QTest::newRow("knob") << QSize(62, 31);
  for (const char *b : {"btn_about", "btn_mini", "btn_close"}) QTest::newRow(b) << QSize(56, 28);
  QTest::newRow("dialog") << QSize(400, 100);
  for (const char *w : {"word_ok", "word_tak", "word_nie"}) QTest::newRow(w) << QSize(39, 20);
  QTest::newRow("about") << QSize(400, 320);
}

void TestPictures::sizes()
{
  QFETCH(QSize, size);
  const QPixmap pixmap = SkinPicture(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(!pixmap.isNull());
  QCOMPARE(pixmap.size(), size);
}

void TestPictures::transparentColours_data()
{
  QTest::addColumn<QRgb>("colour");
  QTest::newRow("knob") << qRgb(132, 180, 252);
  QTest::newRow("btn_about") << qRgb(148, 188, 252);
  QTest::newRow("btn_mini") << qRgb(148, 180, 252);
  QTest::newRow("btn_close") << qRgb(140, 188, 252);
}

void TestPictures::transparentColours()
{
  QFETCH(QRgb, colour);
  const QImage img = Picture(QTest::currentDataTag());
  QCOMPARE(img.pixel(0, img.height() - 1), colour);
}

static QVector3D Mean(const QImage &img, const QRect &r)
{
  double s[3] = {0, 0, 0};
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb c = img.pixel(x, y);
      s[0] += qRed(c);
      s[1] += qGreen(c);
      s[2] += qBlue(c);
    }
  const double n = double(r.width()) * r.height();
  return QVector3D(s[0] / n, s[1] / n, s[2] / n);
}

static bool Near(const QVector3D &a, const QVector3D &b, float tolerance)
{
  return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance &&
         std::abs(a.z() - b.z()) <= tolerance;
}

void TestPictures::backgroundColours()
{
  const QImage tlo = Picture("tlo");
  const QVector3D surface = Mean(tlo, QRect(5, 5, 620, 400));
  QVERIFY2(Near(surface, QVector3D(145, 185, 252), 3), qPrintable(QStringLiteral("%1 %2 %3")
           .arg(surface.x()).arg(surface.y()).arg(surface.z())));
  QVERIFY(Near(Mean(tlo, tlo.rect()), QVector3D(145, 185, 252), 4));
  // the raised edge: lit at the top and left, shaded at the bottom and right
  QVERIFY(Near(Mean(tlo, QRect(0, 0, 630, 1)), QVector3D(208, 225, 252), 10));
  QVERIFY(Near(Mean(tlo, QRect(0, 0, 1, 410)), QVector3D(208, 225, 252), 10));
  QVERIFY(Near(Mean(tlo, QRect(0, 409, 630, 1)), QVector3D(55, 70, 100), 10));
  QVERIFY(Near(Mean(tlo, QRect(629, 0, 1, 410)), QVector3D(55, 70, 100), 10));
}

// Pictures of the main window keep the background's texels in their margins.
void TestPictures::drawnOnTheBackground_data()
{
  QTest::addColumn<QRect>("place");
  QTest::newRow("logo") << QRect(7, 5, 86, 30);
  QTest::newRow("word_nowy") << QRect(40, 382, 63, 20);
  QTest::newRow("word_zapisz") << QRect(144, 382, 63, 20);
  QTest::newRow("word_usun") << QRect(248, 379, 63, 22);
  QTest::newRow("word_kopiuj") << QRect(352, 382, 63, 20);
  QTest::newRow("word_wytnij") << QRect(456, 382, 63, 20);
  QTest::newRow("word_wklej") << QRect(560, 382, 63, 20);
  QTest::newRow("knob") << QRect(8, 373, 31, 31);
  QTest::newRow("btn_about") << QRect(540, 3, 28, 28);
  QTest::newRow("btn_mini") << QRect(568, 3, 28, 28);
  QTest::newRow("btn_close") << QRect(596, 3, 28, 28);
}

void TestPictures::drawnOnTheBackground()
{
  QFETCH(QRect, place);
  const QImage tlo = Picture("tlo");
  const QImage img = Picture(QTest::currentDataTag());
  const int frames = img.width() / place.width();
  for (int f = 0; f < frames; ++f) {
    const int x0 = f * place.width();
    QCOMPARE(img.pixel(x0, 0), tlo.pixel(place.left(), place.top()));
    QCOMPARE(img.pixel(x0, img.height() - 1), tlo.pixel(place.left(), place.bottom()));
  }
  // the lowest two rows of the taller word picture are bare texture
  if (place.height() == 22)
    for (int y = 20; y < 22; ++y)
      for (int x = 0; x < img.width(); ++x)
        QCOMPARE(img.pixel(x, y), tlo.pixel(place.left() + x, place.top() + y));
}

void TestPictures::dialogBarMatchesLabel()
{
  // the message label lies at 24,22 353x16 over the bar; the bar shows round it
  const QImage dialog = Picture("dialog");
  for (const QPoint p : {QPoint(20, 29), QPoint(380, 29), QPoint(200, 19), QPoint(200, 40)})
    QCOMPARE(dialog.pixel(p), qRgb(150, 173, 168));
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
