#pragma once
// Screen geometry of the skinned windows: where they open, snap and are brought back to.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

inline constexpr int SnapDistance = 8;

// Where a window released at `pos` ends: each edge closer than `snapDistance` to the screen's
// edge, or beyond it, is made flush; right and bottom are tested first, left and top win.
QPoint SnapToScreen(QPoint pos, QSize window, QSize screen, int snapDistance = SnapDistance);
// Top-left of a window centred on the screen, with the halves rounded toward zero.
QPoint CentredOnScreen(QSize window, QSize screen);
// Where a window of this rectangle goes so that it can be reached: where it is when any part
// of it is on a screen, else onto the first screen, as near as it fits.
QPoint BroughtOnScreen(const QRect &window, const QList<QRect> &screens);
