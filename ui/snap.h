#pragma once
// Where a window released at `pos` ends: each edge closer than `snapDistance` to the screen's
// edge, or beyond it, is made flush; right and bottom are tested first, left and top win.

#include <QPoint>
#include <QSize>

inline constexpr int SnapDistance = 8;

QPoint SnapToScreen(QPoint pos, QSize window, QSize screen, int snapDistance = SnapDistance);
// Top-left of a window centred on the screen, with the halves rounded toward zero.
QPoint CentredOnScreen(QSize window, QSize screen);
