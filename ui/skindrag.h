#pragma once
// Moving a frameless skinned window by the pictures it is dragged by, and snapping it to the
// screen's edges when the mouse button is let go. The window owns one and names its handlers.

#include <QObject>
#include <QPoint>

#include <functional>
#include <initializer_list>

class QWidget;

class SkinDrag : public QObject {
  Q_OBJECT
public:
  // The window's handlers a surface's press, move and release run; they call back into
  // press, drag and release. Positions are in the pressed surface's coordinates.
  struct Handlers {
    std::function<void(QPoint)> mouseDown;
    std::function<void(Qt::MouseButtons, Qt::KeyboardModifiers, QPoint)> mouseMove;
    std::function<void()> mouseUp;
  };

  SkinDrag(QWidget *window, std::initializer_list<QWidget *> surfaces, Handlers handlers);
  // The same with the window's own handlers.
  template <class Window>
  SkinDrag(Window *window, std::initializer_list<QWidget *> surfaces, void (Window::*mouseDown)(QPoint),
           void (Window::*mouseMove)(Qt::MouseButtons, Qt::KeyboardModifiers, QPoint), void (Window::*mouseUp)())
      : SkinDrag(static_cast<QWidget *>(window), surfaces,
                 Handlers{[=](QPoint pos) { (window->*mouseDown)(pos); },
                          [=](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos) {
                            (window->*mouseMove)(buttons, modifiers, pos);
                          },
                          [=] { (window->*mouseUp)(); }})
  {
  }

  // Any button's press keeps the point it was pressed at.
  void press(QPoint pos) { DragOrigin = pos; }
  // Moves the window so that the pressed point stays under the pointer, while exactly the left
  // button is held and no Shift, Ctrl or Alt.
  void drag(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
  // Any button's release snaps the window to the screen's edges.
  void release();

  QPoint dragOrigin() const { return DragOrigin; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QWidget *window;
  Handlers handlers;
  QPoint DragOrigin;  // one for all the window's surfaces; nothing resets it
};
