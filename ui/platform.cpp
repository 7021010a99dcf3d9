#include "platform.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

QSize ScreenSize()
{
  const QScreen *screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize();
}

void ShellOpen(const QUrl &target)
{
  QDesktopServices::openUrl(target);
}
