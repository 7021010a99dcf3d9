#include "skindrag.h"

#include "platform.h"
#include "snap.h"
#include "windowsystem.h"

#include <QMouseEvent>
#include <QWidget>

#include <utility>

SkinDrag::SkinDrag(QWidget *window, std::initializer_list<QWidget *> surfaces, Handlers handlers)
    : QObject(window), window(window), handlers(std::move(handlers))
{
  for (QWidget *surface : surfaces)
    surface->installEventFilter(this);
}

void SkinDrag::drag(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos)
{
  const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (buttons != Qt::LeftButton || held != Qt::NoModifier)
    return;
  window->move(window->x() + pos.x() - DragOrigin.x(), window->y() + pos.y() - DragOrigin.y());
}

void SkinDrag::release()
{
  // No snap where the window can neither learn nor set its place.
  if (!WindowsPlaceThemselves())
    return;
  window->move(SnapToScreen(window->pos(), window->size(), ScreenSize()));
}

bool SkinDrag::eventFilter(QObject *watched, QEvent *event)
{
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease)
    return false;
  auto *e = static_cast<QMouseEvent *>(event);
  // From the pointer's screen position: the window may have moved since the event was made.
  const QPoint pos = static_cast<QWidget *>(watched)->mapFromGlobal(e->globalPosition().toPoint());
  if (type == QEvent::MouseMove)
    handlers.mouseMove(e->buttons(), e->modifiers(), pos);
  else if (type == QEvent::MouseButtonRelease)
    handlers.mouseUp();
  else
    handlers.mouseDown(pos);
  // Where a window cannot place itself, the compositor drags it.
  if (type == QEvent::MouseButtonPress && e->button() == Qt::LeftButton && !WindowsPlaceThemselves())
    StartSystemMove(window);
  // The surface still sees the event: a right button's release opens the menu.
  return false;
}
