#pragma once
// The look of the fields' edges: Fusion, but line edits, plain text edits, list views and
// sunken panels get the classic Windows sunken client edge, two pixels wide, and line
// edits are filled flat with the palette's Base colour (no rounded frame, no focus glow).
// The app installs it with QApplication::setStyle(new SkinStyle).

#include <QProxyStyle>

class SkinStyle : public QProxyStyle {
  Q_OBJECT
public:
  SkinStyle();

  int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;

  // Draws the sunken client edge along the inside of r.
  static void drawClientEdge(QPainter *painter, const QRect &r);
};
