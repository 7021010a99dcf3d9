#pragma once
// A picture that acts as a push button: a strip of two frames side by side (0 normal,
// 1 pressed); pixels of the strip's TransparentColor (its bottom-left pixel) let the
// window's background through. It never takes the keyboard focus.
//
// Signals come in the order the handlers expect: mouseDown on every press (any button),
// then, for a left release over the button, clicked (which may run a modal dialog to
// its end), then mouseUp. The second press of a double-click is no click. Only the left
// button captures the mouse: the release of another button outside it is not its own.

#include <QPixmap>
#include <QWidget>

class PictureButton : public QWidget {
  Q_OBJECT
public:
  explicit PictureButton(const QPixmap &strip, QWidget *parent = nullptr);

  int GlyphNum() const { return glyph; }
  void SetGlyphNum(int frame);  // redraws only on a change
  QRgb TransparentColor() const { return transparent; }

public slots:
  // A click that comes from no mouse (a screen reader's press): mouseDown, clicked, mouseUp.
  void click();

signals:
  void mouseDown(Qt::MouseButton button);
  void clicked();
  void mouseUp(Qt::MouseButton button);

protected:
  void paintEvent(QPaintEvent *) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;

private:
  QPixmap frames[2];
  QRgb transparent = 0;
  int glyph = 0;
  bool leftPressed = false;
  bool doubleClickPress = false;
};
