/*
 * Paints sunken field edges over a Fusion base. The frame-width metric makes widgets leave two
 * pixels at the border, and the primitives for line edits and sunken frames pass their rect to one
 * shared edge painter that fills that border. Whatever is not handled here falls through to the
 * base style.
 */
#include "skinstyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

SkinStyle::SkinStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int SkinStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                           const QWidget *widget) const
{
  // Must equal the thickness drawClientEdge paints, or a field's contents would overlap the edge
  // or leave a gap.
  if (metric == PM_DefaultFrameWidth) return 2;
  return QProxyStyle::pixelMetric(metric, option, widget);
}

void SkinStyle::drawClientEdge(QPainter *painter, const QRect &r)
{
  // Two rings need two pixels on each side; in anything smaller they would overlap.
  if (r.width() < 4 || r.height() < 4) return;
  // QRect's right() and bottom() are the last pixels inside: for a width of 10 at 0, x1 is 9 and
  // the top grey line covers 0 to 8, leaving the corner white.
  const int x0 = r.left(), y0 = r.top(), x1 = r.right(), y1 = r.bottom();
  auto hline = [painter](int x, int y, int len, QColor c) { painter->fillRect(x, y, len, 1, c); };
  auto vline = [painter](int x, int y, int len, QColor c) { painter->fillRect(x, y, 1, len, c); };
  // outer: grey at the top and left, white at the bottom and right
  hline(x0, y0, x1 - x0, QColor(160, 160, 160));
  vline(x0, y0, y1 - y0, QColor(160, 160, 160));
  hline(x0, y1, x1 - x0 + 1, QColor(255, 255, 255));
  vline(x1, y0, y1 - y0 + 1, QColor(255, 255, 255));
  // inner: dark grey at the top and left, light grey at the bottom and right
  hline(x0 + 1, y0 + 1, x1 - x0 - 2, QColor(105, 105, 105));
  vline(x0 + 1, y0 + 1, y1 - y0 - 2, QColor(105, 105, 105));
  hline(x0 + 1, y1 - 1, x1 - x0 - 1, QColor(227, 227, 227));
  vline(x1 - 1, y0 + 1, y1 - y0 - 1, QColor(227, 227, 227));
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                              QPainter *painter, const QWidget *widget) const
{
  switch (element) {
  case PE_PanelLineEdit:
    if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
      // A frameless line edit has lineWidth 0: its whole rect is filled and no edge drawn.
      const int edge = frame->lineWidth > 0 ? 2 : 0;
      painter->fillRect(option->rect.adjusted(edge, edge, -edge, -edge), option->palette.base());
      if (edge) drawClientEdge(painter, option->rect);
      return;
    }
    break;
  case PE_FrameLineEdit:
    drawClientEdge(painter, option->rect);
    return;
  case PE_Frame:
    // QFrame's StyledPanel: list views, plain text edits and the sunken panels
    if (option->state & State_Sunken) {
      drawClientEdge(painter, option->rect);
      return;
    }
    break;
  default:
    break;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}
