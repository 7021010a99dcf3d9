/*
 * Wraps Qt's screen, URL and message box calls; nothing is cached between calls, but a
 * QApplication must exist first.
 */
#include "platform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

QSize ScreenSize()
{
  const QScreen *screen = QGuiApplication::primaryScreen();
  // With no screen the result is -1 by -1, not 0 by 0.
  return screen ? screen->geometry().size() : QSize();
}

QList<QRect> ScreenRects()
{
  QList<QRect> rects;
  if (const QScreen *primary = QGuiApplication::primaryScreen())
    rects << primary->geometry();
  // The primary is already in the list, so it is skipped here.
  for (const QScreen *screen : QGuiApplication::screens())
    if (screen != QGuiApplication::primaryScreen())
      rects << screen->geometry();
  return rects;
}

void ShellOpen(const QUrl &target)
{
  QDesktopServices::openUrl(target);
}

void ShowPlayerError(const QString &text)
{
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  // Timers and queued calls still run while this waits.
  box.exec();
}
