#pragma once
// The few things asked of the desktop, each behind one function.

#include <QList>
#include <QRect>
#include <QSize>

class QString;
class QUrl;

// The full primary display in pixels, taskbar included.
QSize ScreenSize();
// Every screen's rectangle on the desktop, the primary first.
QList<QRect> ScreenRects();

// Opens a file or a URL with the desktop's program for it; a failure is not reported.
void ShellOpen(const QUrl &target);

// The platform's standard error box for playback: title "Error", error icon, one OK button,
// modal over the active window; returns once closed.
void ShowPlayerError(const QString &text);
