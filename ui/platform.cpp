#include "platform.h"

#include <QGuiApplication>
#include <QScreen>

QSize ScreenSize()
{
  const QScreen *screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize();
}
