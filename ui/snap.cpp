/*
 * Pure geometry that moves no window itself. Snapping and centring take the screen to start at
 * 0,0, while bringing a window back uses the screen's own origin.
 */
#include "snap.h"

#include <algorithm>

QPoint SnapToScreen(QPoint pos, QSize window, QSize screen, int snapDistance)
{
  int left = pos.x();
  int top = pos.y();
  // On a screen 1000 wide, a 400-wide window is flush at 600: with a distance of 8, x 593 becomes
  // 600 and 592 stays.
  if (screen.width() - window.width() < left + snapDistance)
    left = screen.width() - window.width();
  if (screen.height() - window.height() < top + snapDistance)
    top = screen.height() - window.height();
  // Left and top come last, so a window larger than the screen keeps its top-left corner on it.
  if (left - snapDistance < 0)
    left = 0;
  if (top - snapDistance < 0)
    top = 0;
  return {left, top};
}

QPoint CentredOnScreen(QSize window, QSize screen)
{
  return {screen.width() / 2 - window.width() / 2, screen.height() / 2 - window.height() / 2};
}

QPoint BroughtOnScreen(const QRect &window, const QList<QRect> &screens)
{
  if (screens.isEmpty())
    return window.topLeft();
  for (const QRect &screen : screens)
    if (screen.intersects(window))
      return window.topLeft();
  const QRect &s = screens.front();
  const auto fit = [](int at, int size, int start, int length) {
    // The start is applied last, so a window longer than the screen begins at its start.
    return std::max(start, std::min(at, start + length - size));
  };
  return {fit(window.x(), window.width(), s.x(), s.width()), fit(window.y(), window.height(), s.y(), s.height())};
}
