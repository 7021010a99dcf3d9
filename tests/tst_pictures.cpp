// The committed skin pictures: sizes, transparent colours, and that they fit the background;
// each at both densities, the "@2x" one twice the size in pixels.
#include "skin.h"

#include <QImage>
#include <QVector3D>
#include <QtTest>

// Loads skin pictures by name and compares their pixels with fixed numbers or with the background
// picture, "tlo". The data methods give each row a picture's name as its tag, and the matching
// tests read that tag back, so it picks both the file and, through its ending, the density.
// Positions are written in design pixels and multiplied by the density before a pixel is read.
// Every test loads its own pictures, so none depends on another having run.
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

// In RGB32 pixel() returns full alpha, as qRgb() does, so whole values can be compared with ==.
static QImage Picture(const char *name)
{
  return SkinPicture(QString::fromLatin1(name)).toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels per pixel of the design: 2 for an "@2x" row.
static int Density(const char *tag)
{
  return QByteArray(tag).endsWith("@2x") ? 2 : 1;
}

// Density() reads back the ending added here, so the two must change together.
static QString Dense(const char *name, int density)
{
  return QString::fromLatin1(name) + (density == 2 ? QStringLiteral("@2x") : QString());
}

static QRect Scaled(const QRect &r, int density)
{
  // Scales corner and size, not the far corner, because QRect's right() is left + width - 1: 8
  // wide 31 ends at 38, and doubled must end at 77, not 76.
  return {r.topLeft() * density, r.size() * density};
}

void TestPictures::sizes_data()
{
  QTest::addColumn<QSize>("size");
  for (const int d : {1, 2}) {
    const auto row = [d](const char *name, QSize size) {
      QTest::newRow(qPrintable(Dense(name, d))) << size * d;
    };
    row("tlo", QSize(630, 410));
    row("logo", QSize(86, 30));
    for (const char *w : {"word_nowy", "word_zapisz", "word_kopiuj", "word_wytnij", "word_wklej"})
      row(w, QSize(63, 20));
    row("word_usun", QSize(63, 22));
    // Two frames side by side, 31 wide each; the window buttons below likewise hold two of 28.
    row("knob", QSize(62, 31));
    for (const char *b : {"btn_about", "btn_mini", "btn_close"}) row(b, QSize(56, 28));
    row("dialog", QSize(400, 100));
    for (const char *w : {"word_ok", "word_tak", "word_nie"}) row(w, QSize(39, 20));
    row("about", QSize(400, 320));
    row("find", QSize(400, 330));
    for (const char *w : {"word_pokaz", "word_zamknij"}) row(w, QSize(63, 20));
    row("versions", QSize(400, 320));
    for (const char *w : {"versions_ok", "versions_nie"}) row(w, QSize(39, 20));
  }
}

void TestPictures::sizes()
{
  QFETCH(QSize, size);
  const QPixmap pixmap = SkinPicture(QString::fromLatin1(QTest::currentDataTag()));
  QVERIFY(!pixmap.isNull());
  // QPixmap::size() counts device pixels whatever the pixmap's device pixel ratio, so the doubled
  // size holds for "@2x".
  QCOMPARE(pixmap.size(), size);
}

void TestPictures::transparentColours_data()
{
  QTest::addColumn<QRgb>("colour");
  for (const int d : {1, 2}) {
    QTest::newRow(qPrintable(Dense("knob", d))) << qRgb(132, 180, 252);
    QTest::newRow(qPrintable(Dense("btn_about", d))) << qRgb(148, 188, 252);
    QTest::newRow(qPrintable(Dense("btn_mini", d))) << qRgb(148, 180, 252);
    QTest::newRow(qPrintable(Dense("btn_close", d))) << qRgb(140, 188, 252);
  }
}

void TestPictures::transparentColours()
{
  QFETCH(QRgb, colour);
  const QImage img = Picture(QTest::currentDataTag());
  // The bottom-left pixel must hold the transparent colour.
  QCOMPARE(img.pixel(0, img.height() - 1), colour);
  // Only texels of the background may be the transparent colour: a drawn pixel of it would
  // show a hole in the knob.
  const QString name = QString::fromLatin1(QTest::currentDataTag());
  const int d = Density(QTest::currentDataTag());
  const QImage tlo = Picture(d == 2 ? "tlo@2x" : "tlo");
  // Where one frame lies on the background. Matching the start of the name lets "@2x" rows share a
  // branch; the last one serves btn_close.
  const QRect place = Scaled(name.startsWith(QLatin1String("knob")) ? QRect(8, 373, 31, 31)
                             : name.startsWith(QLatin1String("btn_about")) ? QRect(540, 3, 28, 28)
                             : name.startsWith(QLatin1String("btn_mini")) ? QRect(568, 3, 28, 28)
                                                                            : QRect(596, 3, 28, 28),
                             d);
  // The remainder lays both frames on the same spot: in the knob at density 1, x = 40 is column 9
  // of the second frame and is compared with background column 8 + 9 = 17.
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (img.pixel(x, y) == colour)
        QCOMPARE(tlo.pixel(place.left() + x % place.width(), place.top() + y), colour);
}

// The rectangle must be non-empty, as its area is the divisor, and lie inside the image. QRect's
// right() and bottom() are inclusive, hence <=.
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

// Each channel is judged by itself and the bound is included: with tolerance 3, 148 matches 145
// but 149 does not.
static bool Near(const QVector3D &a, const QVector3D &b, float tolerance)
{
  return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance &&
         std::abs(a.z() - b.z()) <= tolerance;
}

void TestPictures::backgroundColours()
{
  const QImage tlo = Picture("tlo");
  // Leaves out 5 pixels on every side, so the raised edge does not shift the mean.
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
  // The place of a single frame, not of the whole strip; the test gets the number of frames from
  // its width.
  QTest::addColumn<QRect>("place");
  for (const int d : {1, 2}) {
    const auto row = [d](const char *name, QRect place) {
      QTest::newRow(qPrintable(Dense(name, d))) << Scaled(place, d);
    };
    row("logo", QRect(7, 5, 86, 30));
    row("word_nowy", QRect(40, 382, 63, 20));
    row("word_zapisz", QRect(144, 382, 63, 20));
    row("word_usun", QRect(248, 379, 63, 22));
    row("word_kopiuj", QRect(352, 382, 63, 20));
    row("word_wytnij", QRect(456, 382, 63, 20));
    row("word_wklej", QRect(560, 382, 63, 20));
    row("knob", QRect(8, 373, 31, 31));
    row("btn_about", QRect(540, 3, 28, 28));
    row("btn_mini", QRect(568, 3, 28, 28));
    row("btn_close", QRect(596, 3, 28, 28));
  }
}

void TestPictures::drawnOnTheBackground()
{
  QFETCH(QRect, place);
  const int d = Density(QTest::currentDataTag());
  const QImage tlo = Picture(d == 2 ? "tlo@2x" : "tlo");
  const QImage img = Picture(QTest::currentDataTag());
  // The knob gives 62 / 31 = 2 frames, a word picture 63 / 63 = 1; the density cancels out.
  const int frames = img.width() / place.width();
  for (int f = 0; f < frames; ++f) {
    const int x0 = f * place.width();
    QCOMPARE(img.pixel(x0, 0), tlo.pixel(place.left(), place.top()));
    // Both sides read the last row, since place.bottom() is top + height - 1.
    QCOMPARE(img.pixel(x0, img.height() - 1), tlo.pixel(place.left(), place.bottom()));
  }
  // the lowest two rows of the taller word picture are bare texture
  if (place.height() == 22 * d)
    for (int y = 20 * d; y < 22 * d; ++y)
      for (int x = 0; x < img.width(); ++x)
        QCOMPARE(img.pixel(x, y), tlo.pixel(place.left() + x, place.top() + y));
}

void TestPictures::dialogBarMatchesLabel()
{
  // the message label lies at 24,22 353x16 over the bar; the bar shows round it
  for (const int d : {1, 2}) {
    const QImage dialog = Picture(d == 2 ? "dialog@2x" : "dialog");
    // One point on each side of the label, which covers x 24 to 376 and y 22 to 37: left, right,
    // above and below.
    for (const QPoint p : {QPoint(20, 29), QPoint(380, 29), QPoint(200, 19), QPoint(200, 40)})
      QCOMPARE(dialog.pixel(p * d), qRgb(150, 173, 168));
  }
}

// Supplies main() with the application object that must exist before a QPixmap is made.
QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
