#include "picturebutton.h"

#include "skinaccess.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

PictureButton::PictureButton(const QPixmap &strip, QWidget *parent) : QWidget(parent)
{
  QImage img = strip.toImage().convertToFormat(QImage::Format_ARGB32);
  const int w = img.width() / 2, h = img.height();
  transparent = img.isNull() ? 0 : img.pixel(0, h - 1) | 0xff000000;
  const QRgb key = transparent & RGB_MASK;
  // The transparent colour is cut out once, so painting is a plain blit.
  for (int y = 0; y < h; ++y) {
    auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & RGB_MASK) == key) line[x] = 0;
  }
  // A strip drawn for a denser screen keeps its pixels; the button's size is in points.
  const qreal ratio = strip.devicePixelRatio();
  for (int i = 0; i < 2; ++i) {
    frames[i] = QPixmap::fromImage(img.copy(i * w, 0, w, h));
    frames[i].setDevicePixelRatio(ratio);
  }
  setFixedSize(qRound(w / ratio), qRound(h / ratio));
  setFocusPolicy(Qt::NoFocus);
  InstallSkinAccess();
}

void PictureButton::click()
{
  emit mouseDown(Qt::LeftButton);
  emit clicked();
  emit mouseUp(Qt::LeftButton);
}

void PictureButton::SetGlyphNum(int frame)
{
  if (frame == glyph) return;
  glyph = frame;
  update();
}

void PictureButton::paintEvent(QPaintEvent *)
{
  if (glyph < 0 || glyph > 1) return;
  QPainter(this).drawPixmap(0, 0, frames[glyph]);
}

void PictureButton::mousePressEvent(QMouseEvent *e)
{
  if (e->button() == Qt::LeftButton) leftPressed = true;
  emit mouseDown(e->button());
}

// Qt turns the second press of a double-click into this event.
void PictureButton::mouseDoubleClickEvent(QMouseEvent *e)
{
  if (e->button() == Qt::LeftButton) {
    leftPressed = true;
    doubleClickPress = true;
  }
  emit mouseDown(e->button());
}

void PictureButton::mouseReleaseEvent(QMouseEvent *e)
{
  const bool inside = rect().contains(e->position().toPoint());
  if (e->button() == Qt::LeftButton) {
    const bool isClick = leftPressed && !doubleClickPress && inside;
    leftPressed = false;
    doubleClickPress = false;
    if (isClick) emit clicked();
  } else if (!inside && !(e->buttons() & Qt::LeftButton)) {
    // Only the left button captures the mouse: another button's release elsewhere
    // belongs to whatever lies there.
    return;
  }
  emit mouseUp(e->button());
}
