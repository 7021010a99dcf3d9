#pragma once
// The few things asked of the desktop, each behind one function.

#include <QSize>

// The full primary display in pixels, taskbar included.
QSize ScreenSize();
