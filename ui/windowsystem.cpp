/*
 * Steers Qt towards X through an environment variable, then tells from the platform Qt really
 * loaded whether windows move themselves or the compositor must.
 */
#include "windowsystem.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <cstring>

void ChooseWindowSystem(int argc, char **argv)
{
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    return;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
      return;
  // Without an X server to fall back on, Wayland it is.
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
}

bool WindowsPlaceThemselves()
{
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool StartSystemMove(QWidget *window)
{
  // The handle is null until the top-level window has a native one, which counts as a refusal.
  QWindow *handle = window->window()->windowHandle();
  return handle && handle->startSystemMove();
}
