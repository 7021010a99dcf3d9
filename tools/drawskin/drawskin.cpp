// Draws every picture of Kwillo's skin and writes them as PNG files into the folder given.
// Everything is computed from fixed seeds, so a second run writes the same pictures.
//
// The main window's pictures are drawn on the crop of the background at their control's
// place, so they sit on it without a visible box; the dialogs have a texture of their own.

#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Pixels per pixel of the design: 1, or 2 for the "@2x" pictures of screens of twice the
// density. Everything below is laid out in the design's pixels and drawn at this scale.
int Scale = 1;

QRect Px(const QRect &r)
{
  return {r.topLeft() * Scale, r.size() * Scale};
}

// ---------------------------------------------------------------- texture

// Box blur of a float field, clamped at the borders.
void BlurField(std::vector<float> &v, int w, int h, int radius)
{
  std::vector<float> tmp(v.size());
  const float n = 2.0f * radius + 1.0f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float s = 0;
      for (int d = -radius; d <= radius; ++d)
        s += v[y * w + std::clamp(x + d, 0, w - 1)];
      tmp[y * w + x] = s / n;
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float s = 0;
      for (int d = -radius; d <= radius; ++d)
        s += tmp[std::clamp(y + d, 0, h - 1) * w + x];
      v[y * w + x] = s / n;
    }
}

void Normalise(std::vector<float> &v)
{
  double sum = 0, sq = 0;
  for (float f : v) sum += f;
  const double mean = sum / v.size();
  for (float f : v) sq += (f - mean) * (f - mean);
  const double sd = std::sqrt(sq / v.size());
  for (float &f : v) f = float((f - mean) / sd);
}

// Raw mt19937 output, which the standard fixes, unlike its distributions.
class Random {
public:
  explicit Random(uint32_t seed) : gen(seed) {}
  float next() { return float(gen() / 4294967296.0); }
  std::vector<float> field(int count)
  {
    std::vector<float> v(count);
    for (float &f : v) f = next();
    return v;
  }

private:
  std::mt19937 gen;
};

// The screen's old 5-bit channels: 4, 12, ... 252.
int Quantise(float v)
{
  const int level = int(std::lround((v - 4.0f) / 8.0f));
  return std::clamp(level, 0, 31) * 8 + 4;
}

// Light sky-blue plaster lit from the upper left: a height field of fine grain and larger
// lumps, embossed along the diagonal; red and green follow the relief, blue stays full.
QImage Stucco(int designW, int designH, uint32_t seed)
{
  const int w = designW * Scale, h = designH * Scale, k = Scale;
  Random rnd(seed);
  std::vector<float> grain = rnd.field(w * h), lumps = rnd.field(w * h);
  const std::vector<float> jitterR = rnd.field(w * h), jitterG = rnd.field(w * h);
  BlurField(grain, w, h, k);
  BlurField(lumps, w, h, 3 * k);
  BlurField(lumps, w, h, 2 * k);
  Normalise(grain);
  Normalise(lumps);

  std::vector<float> height(w * h), relief(w * h);
  for (int i = 0; i < w * h; ++i) height[i] = grain[i] + 0.9f * lumps[i];
  auto at = [&](int x, int y) { return height[std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) relief[y * w + x] = at(x - k, y - k) - at(x + k, y + k);
  Normalise(relief);

  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int i = y * w + x;
      const float r = 145.0f + 6.5f * relief[i] + 5.0f * (jitterR[i] - 0.5f);
      const float g = 185.0f + 6.5f * relief[i] + 5.0f * (jitterG[i] - 0.5f);
      line[x] = qRgb(Quantise(r), Quantise(g), 252);
    }
  }
  return img;
}

// A raised edge of five lines: lit towards the top and left, shaded towards the bottom and
// right; brighter texels catch more light, so the relief stays visible on the lit side.
void RaisedRim(QImage &img)
{
  static const float lift[5] = {0.60f, 0.46f, 0.33f, 0.21f, 0.10f};
  static const float shade[5] = {0.38f, 0.52f, 0.66f, 0.80f, 0.91f};
  const int w = img.width(), h = img.height();
  for (int y = 0; y < h; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int lit = std::min(x, y) / Scale, dark = std::min(w - 1 - x, h - 1 - y) / Scale;
      const QRgb c = line[x];
      if (dark < 5 && dark <= lit) {
        const float s = shade[dark];
        line[x] = qRgb(int(qRed(c) * s), int(qGreen(c) * s), int(qBlue(c) * s));
      } else if (lit < 5) {
        const float t = std::clamp(lift[lit] + (qRed(c) - 145) / 8.0f * 0.15f, 0.0f, 0.85f);
        auto up = [t](int v) { return int(std::lround(v + (252 - v) * t)); };
        line[x] = qRgb(up(qRed(c)), up(qGreen(c)), up(qBlue(c)));
      }
    }
  }
}

// ---------------------------------------------------------------- painting helpers

// Box blur of an ARGB32_Premultiplied layer, all four channels.
QImage BlurLayer(const QImage &src, int radius, int passes)
{
  QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const int w = img.width(), h = img.height();
  for (int pass = 0; pass < passes; ++pass)
    for (int ch = 0; ch < 4; ++ch) {
      std::vector<float> v(w * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          v[y * w + x] = float((reinterpret_cast<const QRgb *>(img.constScanLine(y))[x] >> (8 * ch)) & 0xff);
      BlurField(v, w, h, radius);
      for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
          const uint32_t b = uint32_t(std::clamp(std::lround(v[y * w + x]), 0L, 255L));
          line[x] = (line[x] & ~(0xffu << (8 * ch))) | (b << (8 * ch));
        }
      }
    }
  return img;
}

// A soft shadow of a shape, laid on the picture.
void SoftShadow(QImage &img, const QPainterPath &shape, QPointF offset, QColor colour, int blur)
{
  QImage layer(img.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(Scale, Scale);
    p.translate(offset);
    p.fillPath(shape, colour);
  }
  if (blur > 0) layer = BlurLayer(layer, blur * Scale, 2);
  QPainter p(&img);
  p.drawImage(0, 0, layer);
}

QFont HeavyFont(double pixelSize)
{
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
  f.setBold(true);
  f.setHintingPreference(QFont::PreferNoHinting);
  return f;
}

QPainterPath TextPath(const QString &text, const QFont &font)
{
  QPainterPath path;
  path.addText(0, 0, font, text);
  return path;
}

// Capital letters of the given height with their baseline at `baseline`, starting at `left`,
// squeezed sideways when wider than `maxWidth`.
QPainterPath CapitalsPath(const QString &text, double capHeight, double left, double baseline,
                          double maxWidth)
{
  const QFont big = HeavyFont(200);
  const double cap = -TextPath(QStringLiteral("H"), big).boundingRect().top();
  QPainterPath path = TextPath(text, big);
  const QRectF ink = path.boundingRect();
  const double sy = capHeight / cap;
  const double sx = std::min(sy, maxWidth / ink.width());
  QTransform t;
  t.translate(left - ink.left() * sx, baseline);
  t.scale(sx, sy);
  return t.map(path);
}

// Word lettering: pale yellow through orange to red-brown, a thin darker edge, a dark shadow.
void DrawWord(QImage &img, const QString &word, double capHeight, double baseline)
{
  const QPainterPath path = CapitalsPath(word, capHeight, 1.0, baseline, img.width() / Scale - 5.0);
  SoftShadow(img, path, QPointF(1.5, 1.5), QColor(20, 25, 60, 200), 0);
  SoftShadow(img, path, QPointF(2.0, 2.0), QColor(20, 25, 60, 90), 1);

  QLinearGradient fill(0, baseline - capHeight, 0, baseline);
  fill.setColorAt(0.0, QColor(255, 252, 190));
  fill.setColorAt(0.45, QColor(255, 170, 50));
  fill.setColorAt(1.0, QColor(150, 55, 25));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(Scale, Scale);
  p.setPen(QPen(QColor(110, 40, 20, 110), 0.5));
  p.setBrush(fill);
  p.drawPath(path);
}

// ---------------------------------------------------------------- pictures

struct Place {
  const char *name;
  QRect rect;
};

// The main window's pictures and where they stand on the background.
const Place kLogo{"logo", QRect(7, 5, 86, 30)};
const Place kWords[] = {
    {"word_nowy", QRect(40, 382, 63, 20)},   {"word_zapisz", QRect(144, 382, 63, 20)},
    {"word_usun", QRect(248, 379, 63, 22)},  {"word_kopiuj", QRect(352, 382, 63, 20)},
    {"word_wytnij", QRect(456, 382, 63, 20)}, {"word_wklej", QRect(560, 382, 63, 20)},
};
const QRect kKnobPlace(8, 373, 31, 31);  // _NOWY's; all six knobs share the strip
const QRect kAboutPlace(540, 3, 28, 28), kMiniPlace(568, 3, 28, 28), kClosePlace(596, 3, 28, 28);

// Each strip's bottom-left pixel is its transparent colour; these texels give it.
void PlantTransparentColours(QImage &tlo)
{
  auto plant = [&](const QRect &r, QRgb c) { tlo.setPixel(Px(r).left(), Px(r).bottom(), c); };
  plant(kKnobPlace, qRgb(132, 180, 252));
  plant(kAboutPlace, qRgb(148, 188, 252));
  plant(kMiniPlace, qRgb(148, 180, 252));
  plant(kClosePlace, qRgb(140, 188, 252));
}

QImage Background()
{
  QImage img = Stucco(630, 410, 1999);
  PlantTransparentColours(img);
  RaisedRim(img);
  return img;
}

QImage Logo(const QImage &tlo)
{
  QImage img = tlo.copy(Px(kLogo.rect));
  // The memo covers the lowest four rows, so the word and its shadow end above them.
  const QPainterPath path = CapitalsPath(QStringLiteral("KWILLO"), 17.0, 2.0, 21.0, 79.0);
  SoftShadow(img, path, QPointF(2.0, 2.0), QColor(10, 15, 50, 170), 1);

  QLinearGradient fill(0, 4, 0, 21);
  fill.setColorAt(0.0, QColor(70, 120, 255));
  fill.setColorAt(0.5, QColor(140, 60, 190));
  fill.setColorAt(1.0, QColor(225, 25, 25));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(Scale, Scale);
  p.setPen(QPen(QColor(30, 20, 70, 150), 0.6));
  p.setBrush(fill);
  p.drawPath(path);
  return img;
}

// The lowest two rows stay bare texture, as the taller "USUŃ" picture needs.
QImage WordPicture(const QImage &ground, const QString &word, double baseline)
{
  QImage img = ground;
  DrawWord(img, word, 12.0, baseline);
  const int bare = img.height() - 2 * Scale;
  QPainter(&img).drawImage(QPoint(0, bare), ground.copy(0, bare, ground.width(), 2 * Scale));
  return img;
}

// A strip's transparent colour is its bottom-left texel; the button lets the background through
// wherever that exact colour is. Texels of the ground may be it, drawn ones may not: a drawn
// pixel that came out in it by chance is moved one step of red away.
void KeepKeyToGround(QImage &strip, const QImage &ground)
{
  const QRgb key = strip.pixel(0, strip.height() - 1);
  for (int y = 0; y < strip.height(); ++y)
    for (int x = 0; x < strip.width(); ++x) {
      const QRgb c = strip.pixel(x, y);
      if (c == key && ground.pixel(x % ground.width(), y) != key)
        strip.setPixel(x, y, qRgb(qRed(c) ^ 1, qGreen(c), qBlue(c)));
    }
}

// A metallic knob, 21 pixels across, in a 31 x 31 frame; pushed in, it is evenly lit with
// a dark inner edge at the upper left and a light rim at the lower right.
void DrawKnob(QImage &img, int frameLeft, bool pushed)
{
  const QPointF c(frameLeft + 15.5, 15.5);
  const double r = 10.5;
  QPainterPath disc;
  disc.addEllipse(c, r, r);
  if (pushed)
    SoftShadow(img, disc, QPointF(1.0, 1.0), QColor(10, 20, 60, 90), 1);
  else
    SoftShadow(img, disc, QPointF(2.5, 2.5), QColor(10, 20, 60, 150), 2);

  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(Scale, Scale);
  if (!pushed) {
    QRadialGradient body(c, r + 1.0, c + QPointF(-4.5, -4.5));
    body.setColorAt(0.0, QColor(255, 255, 255));
    body.setColorAt(0.25, QColor(218, 226, 242));
    body.setColorAt(0.65, QColor(150, 164, 196));
    body.setColorAt(1.0, QColor(62, 76, 112));
    p.setPen(QPen(QColor(45, 55, 90), 0.8));
    p.setBrush(body);
    p.drawEllipse(c, r, r);
    // a brushed ring that makes it read as metal
    QConicalGradient ring(c, 45);
    ring.setColorAt(0.0, QColor(255, 255, 255, 70));
    ring.setColorAt(0.25, QColor(60, 70, 110, 50));
    ring.setColorAt(0.5, QColor(255, 255, 255, 70));
    ring.setColorAt(0.75, QColor(60, 70, 110, 50));
    ring.setColorAt(1.0, QColor(255, 255, 255, 70));
    p.setPen(QPen(QBrush(ring), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r - 3.5, r - 3.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 190));
    p.drawEllipse(c + QPointF(-4.0, -4.0), 2.6, 2.0);
  } else {
    QLinearGradient body(c - QPointF(r, r), c + QPointF(r, r));
    body.setColorAt(0.0, QColor(150, 162, 192));
    body.setColorAt(1.0, QColor(166, 178, 206));
    p.setPen(QPen(QColor(45, 55, 90), 0.8));
    p.setBrush(body);
    p.drawEllipse(c, r, r);
    p.setBrush(Qt::NoBrush);
    const QRectF inner(c.x() - r + 1.5, c.y() - r + 1.5, 2 * r - 3.0, 2 * r - 3.0);
    p.setPen(QPen(QColor(70, 82, 118), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(inner, 45 * 16, 180 * 16);  // upper left
    const QRectF outer(c.x() - r + 0.8, c.y() - r + 0.8, 2 * r - 1.6, 2 * r - 1.6);
    p.setPen(QPen(QColor(238, 242, 252), 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(outer, 225 * 16, 180 * 16);  // lower right
  }
}

QImage KnobStrip(const QImage &tlo)
{
  const QImage ground = tlo.copy(Px(kKnobPlace));
  QImage strip(62 * Scale, 31 * Scale, QImage::Format_RGB32);
  {
    QPainter p(&strip);
    p.drawImage(0, 0, ground);
    p.drawImage(31 * Scale, 0, ground);
  }
  DrawKnob(strip, 0, false);
  DrawKnob(strip, 31, true);
  KeepKeyToGround(strip, ground);
  return strip;
}

enum class Mark { Question, Bar, Cross };

// A pale glassy disc, 22 pixels across, with a thin grey rim and a red mark; pressed, the
// disc is a shade darker.
void DrawDiscButton(QImage &img, int frameLeft, Mark mark, bool pressed)
{
  const QPointF c(frameLeft + 14.0, 14.0);
  const double r = 11.0;
  const double k = pressed ? 0.88 : 1.0;
  auto shade = [k](int r, int g, int b, int a = 255) {
    return QColor(int(r * k), int(g * k), int(b * k), a);
  };
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(Scale, Scale);
  QRadialGradient glass(c + QPointF(-2.0, -3.0), r + 3.0);
  glass.setColorAt(0.0, shade(255, 255, 255));
  glass.setColorAt(0.55, shade(236, 242, 252));
  glass.setColorAt(1.0, shade(196, 212, 238));
  p.setPen(QPen(shade(140, 142, 150), 1.0));
  p.setBrush(glass);
  p.drawEllipse(c, r - 0.5, r - 0.5);
  // the glass's reflection across the upper half
  QLinearGradient gleam(0, c.y() - r, 0, c.y());
  gleam.setColorAt(0.0, QColor(255, 255, 255, 200));
  gleam.setColorAt(1.0, QColor(255, 255, 255, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(gleam);
  p.drawEllipse(QRectF(c.x() - 7.0, c.y() - r + 1.5, 14.0, 9.0));

  const QColor red(252, 4, 4);
  switch (mark) {
  case Mark::Question: {
    const QPainterPath q = TextPath(QStringLiteral("?"), HeavyFont(200));
    const QRectF ink = q.boundingRect();
    const QRectF target(frameLeft + 9.5, 7.5, 9.0, 13.0);
    QTransform t;
    t.translate(target.left(), target.top());
    t.scale(target.width() / ink.width(), target.height() / ink.height());
    t.translate(-ink.left(), -ink.top());
    p.fillPath(t.map(q), red);
    break;
  }
  case Mark::Bar:
    p.fillRect(QRect(frameLeft + 8, 16, 12, 3), red);
    break;
  case Mark::Cross: {
    p.setPen(QPen(red, 3.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(frameLeft + 9.0, 8.0), QPointF(frameLeft + 19.0, 19.5));
    p.drawLine(QPointF(frameLeft + 19.0, 8.0), QPointF(frameLeft + 9.0, 19.5));
    break;
  }
  }
}

QImage DiscStrip(const QImage &tlo, const QRect &place, Mark mark)
{
  const QImage ground = tlo.copy(Px(place));
  QImage strip(56 * Scale, 28 * Scale, QImage::Format_RGB32);
  {
    QPainter p(&strip);
    p.drawImage(0, 0, ground);
    p.drawImage(28 * Scale, 0, ground);
  }
  DrawDiscButton(strip, 0, mark, false);
  DrawDiscButton(strip, 28, mark, true);
  KeepKeyToGround(strip, ground);
  return strip;
}

// ---------------------------------------------------------------- dialogs

const QColor kBarColour(150, 173, 168);  // the message label's own background

// A recessed grey-green bar with rounded ends (or corners of this radius): shaded at the upper
// left, lit at the lower right.
void RecessedBar(QImage &img, const QRectF &bar, double corner = -1)
{
  const double radius = corner < 0 ? bar.height() / 2 : corner;
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(Scale, Scale);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 246, 252));
  p.drawRoundedRect(bar.adjusted(0, 0, 1.5, 1.5), radius, radius);
  p.setBrush(QColor(50, 62, 84));
  p.drawRoundedRect(bar.adjusted(-1.5, -1.5, 0, 0), radius, radius);
  p.setBrush(QColor(96, 112, 110));
  p.drawRoundedRect(bar.adjusted(-0.5, -0.5, 0.5, 0.5), radius, radius);
  p.setBrush(kBarColour);
  p.drawRoundedRect(bar.adjusted(0.5, 0.5, 0, 0), radius - 0.5, radius - 0.5);
}

QImage DialogPicture()
{
  QImage img = Stucco(400, 100, 2003);
  RaisedRim(img);
  RecessedBar(img, QRectF(12, 14, 376, 30));
  return img;
}

// The history's dialog: the message dialog's bar for its title, a larger recess for the list.
QImage VersionsPicture()
{
  QImage img = Stucco(400, 320, 2039);
  RaisedRim(img);
  RecessedBar(img, QRectF(12, 14, 376, 30));
  RecessedBar(img, QRectF(12, 54, 376, 214), 8);
  return img;
}

// The find window: the dialogs' texture, a bar for the text field, a panel for the hits; the
// check box, the count and the knobs stand on the texture between them (ui/findwindow.cpp).
QImage FindPicture()
{
  QImage img = Stucco(400, 330, 2027);
  RaisedRim(img);
  RecessedBar(img, QRectF(12, 12, 376, 28));
  RecessedBar(img, QRectF(12, 72, 376, 208), 6);
  return img;
}

const QRect kMailArea(72, 116, 241, 25), kWebArea(32, 192, 337, 25);

QFont TextFont(int pixelSize)
{
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPixelSize(pixelSize);
  f.setBold(true);
  return f;
}

// A line of text centred in a rectangle, dark on the texture with a faint light edge.
void TextLine(QPainter &p, const QRect &r, const QString &text, const QFont &font, QColor colour,
              bool underline = false)
{
  QFont f = font;
  f.setUnderline(underline);
  p.setFont(f);
  p.setPen(QColor(235, 242, 252, 200));
  p.drawText(r.translated(1, 1), Qt::AlignCenter, text);
  p.setPen(colour);
  p.drawText(r, Qt::AlignCenter, text);
}

// "Kwillo" in large letters, each its own colour, with a white edge and a dark shadow.
void Title(QImage &img, const QString &title, int top)
{
  const QFont font = HeavyFont(54);
  QPainterPath whole = TextPath(title, font);
  const QRectF ink = whole.boundingRect();
  const QPointF origin((img.width() / Scale - ink.width()) / 2 - ink.left(), top - ink.top());
  whole.translate(origin);
  SoftShadow(img, whole, QPointF(3, 3), QColor(10, 15, 50, 150), 2);

  static const QColor hues[] = {QColor(230, 30, 30),  QColor(250, 140, 20), QColor(235, 205, 20),
                                QColor(40, 180, 60),  QColor(30, 110, 240), QColor(150, 50, 200)};
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(Scale, Scale);
  const QFontMetricsF fm(font);
  double x = origin.x();
  for (int i = 0; i < title.size(); ++i) {
    QPainterPath letter = TextPath(title.mid(i, 1), font);
    letter.translate(x, origin.y());
    const QRectF b = letter.boundingRect();
    const QColor hue = hues[i % 6];
    QLinearGradient fill(0, b.top(), 0, b.bottom());
    fill.setColorAt(0.0, hue.lighter(170));
    fill.setColorAt(0.5, hue);
    fill.setColorAt(1.0, hue.darker(160));
    p.setPen(QPen(QColor(255, 255, 255, 230), 1.2));
    p.setBrush(fill);
    p.drawPath(letter);
    x += fm.horizontalAdvance(title.mid(i, 1));
  }
}

QImage AboutPicture()
{
  QImage img = Stucco(400, 320, 2011);
  RaisedRim(img);
  Title(img, QStringLiteral("Kwillo"), 14);

  const QColor ink(18, 30, 90), link(0, 40, 190);
  QPainter p(&img);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.scale(Scale, Scale);
  TextLine(p, QRect(20, 82, 360, 20), QString::fromUtf8("Autor: Zespół Kwillo"), TextFont(15), ink);
  TextLine(p, QRect(20, 100, 360, 16), QStringLiteral("e-mail:"), TextFont(12), ink);
  TextLine(p, kMailArea, QStringLiteral("kwillo@example.org"), TextFont(15), link, true);
  TextLine(p, QRect(20, 148, 360, 18), QString::fromUtf8("Zapraszam na stronę domową autora"),
           TextFont(13), ink);
  TextLine(p, QRect(20, 166, 360, 20), QString::fromUtf8("„Kwillo — notatki i muzyka”"),
           TextFont(15), ink);
  TextLine(p, kWebArea, QStringLiteral("http://www.example.org/kwillo"), TextFont(15), link, true);
  TextLine(p, QRect(20, 236, 360, 20), QString::fromUtf8("Program darmowy do użytku prywatnego"),
           TextFont(13), QColor(120, 20, 20));
  return img;
}

// ---------------------------------------------------------------- application icon

// The launcher's icon: a rounded tile of the window's blue plaster with the logo's "K" in the
// logo's colours. Each size is drawn anew, so the small ones stay crisp.
QImage Icon(int n)
{
  const double s = n / 64.0;
  QImage img(n, n, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainterPath tile;
  tile.addRoundedRect(QRectF(1.0 * s, 1.0 * s, 62.0 * s, 62.0 * s), 12.0 * s, 12.0 * s);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipPath(tile);
    p.drawImage(0, 0, Stucco(n, n, 2027));
    p.setClipping(false);
    p.setPen(QPen(QColor(55, 70, 100), std::max(1.0, 2.0 * s)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tile);
  }
  const QPainterPath k = CapitalsPath(QStringLiteral("K"), 40.0 * s, 15.0 * s, 52.0 * s, 38.0 * s);
  SoftShadow(img, k, QPointF(2.5 * s, 2.5 * s), QColor(10, 15, 50, 170), n >= 48 ? 1 : 0);
  QLinearGradient fill(0, 12.0 * s, 0, 52.0 * s);
  fill.setColorAt(0.0, QColor(70, 120, 255));
  fill.setColorAt(0.5, QColor(140, 60, 190));
  fill.setColorAt(1.0, QColor(225, 25, 25));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(30, 20, 70, 150), std::max(0.6, 1.2 * s)));
  p.setBrush(fill);
  p.drawPath(k);
  return img;
}

// The hicolor theme's usual sizes.
const int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

bool Save(const QImage &img, const QDir &dir, const char *name)
{
  const QString suffix = Scale == 1 ? QString() : QStringLiteral("@%1x").arg(Scale);
  const QString path = dir.filePath(QString::fromLatin1(name) + suffix + QStringLiteral(".png"));
  if (img.convertToFormat(QImage::Format_RGB32).save(path, "PNG")) return true;
  std::fprintf(stderr, "drawskin: cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char **argv)
{
  // Fonts need a GUI application; no window is ever shown.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: drawskin <output folder>\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.exists()) {
    std::fprintf(stderr, "drawskin: no folder %s\n", argv[1]);
    return 2;
  }

  bool ok = true;
  // "name.png" for ordinary screens, "name@2x.png" drawn anew for screens of twice the density.
  for (const int scale : {1, 2}) {
    Scale = scale;
    const QImage tlo = Background();
    ok &= Save(tlo, dir, "tlo");
    ok &= Save(Logo(tlo), dir, "logo");
    static const char *const texts[] = {"NOWY", "ZAPISZ", "USUŃ", "KOPIUJ", "WYTNIJ", "WKLEJ"};
    for (int i = 0; i < 6; ++i) {
      // all six baselines lie on window row 397; word_usun stands 3 rows higher
      const QRect r = kWords[i].rect;
      ok &= Save(WordPicture(tlo.copy(Px(r)), QString::fromUtf8(texts[i]), 397.0 - r.top()), dir,
                 kWords[i].name);
    }
    ok &= Save(KnobStrip(tlo), dir, "knob");
    ok &= Save(DiscStrip(tlo, kAboutPlace, Mark::Question), dir, "btn_about");
    ok &= Save(DiscStrip(tlo, kMiniPlace, Mark::Bar), dir, "btn_mini");
    ok &= Save(DiscStrip(tlo, kClosePlace, Mark::Cross), dir, "btn_close");

    const QImage dialog = DialogPicture();
    ok &= Save(dialog, dir, "dialog");
    ok &= Save(WordPicture(dialog.copy(Px({354, 69, 39, 20})), QStringLiteral("OK"), 15.0), dir, "word_ok");
    ok &= Save(WordPicture(dialog.copy(Px({274, 69, 39, 20})), QStringLiteral("TAK"), 15.0), dir, "word_tak");
    ok &= Save(WordPicture(dialog.copy(Px({354, 69, 39, 20})), QStringLiteral("NIE"), 15.0), dir, "word_nie");
    ok &= Save(AboutPicture(), dir, "about");
    const QImage versions = VersionsPicture();
    ok &= Save(versions, dir, "versions");
    ok &= Save(WordPicture(versions.copy(Px({354, 289, 39, 20})), QStringLiteral("OK"), 15.0), dir, "versions_ok");
    ok &= Save(WordPicture(versions.copy(Px({274, 289, 39, 20})), QStringLiteral("NIE"), 15.0), dir, "versions_nie");
    const QImage find = FindPicture();
    ok &= Save(find, dir, "find");
    ok &= Save(WordPicture(find.copy(Px({228, 299, 63, 20})), QString::fromUtf8("POKAŻ"), 15.0), dir, "word_pokaz");
    ok &= Save(WordPicture(find.copy(Px({322, 299, 63, 20})), QStringLiteral("ZAMKNIJ"), 15.0), dir, "word_zamknij");
  }
  Scale = 1;

  // Icons keep their transparent corners; they live in a folder of their own, out of the skin.
  if (!dir.mkpath(QStringLiteral("icons"))) {
    std::fprintf(stderr, "drawskin: cannot make %s/icons\n", argv[1]);
    return 1;
  }
  for (int n : kIconSizes) {
    const QString path = dir.filePath(QStringLiteral("icons/kwillo-%1.png").arg(n));
    if (!Icon(n).convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
      std::fprintf(stderr, "drawskin: cannot write %s\n", qPrintable(path));
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
