#pragma once
// TForm4, the about box: the about picture with a mail link and a web link lying over the lines
// that show them, and an OK knob. Only Esc or the knob closes it; it is dragged by its picture
// and snapped to the screen's edges like the main window.

#include "wiad.h"

#include <QUrl>

class SkinDrag;

// What the about picture shows (tools/drawskin draws it): its lines of text and its two links.
extern const QString AboutText;
inline const QString AboutMailLink = QStringLiteral("mailto:kwillo@example.org?subject=Kwillo");
inline const QString AboutWebLink = QStringLiteral("http://www.example.org/kwillo");

// The help page in the program's folder (with its trailing separator), as a file URL: pasted
// after "file://" as it is, a folder named with "#" or "?" would cut the path short.
QUrl HelpPageUrl(const QString &programDir);

class TForm4 : public SkinDialog {
  Q_OBJECT
public:
  explicit TForm4(QWidget *parent = nullptr);
  // Shows the box modally at the screen's centre; returns once it is closed.
  int Run();

  PictureButton *_OK;
  QLabel *Image8;
  LinkArea *Label1;  // over the mail address
  LinkArea *Label2;  // over the web address
  // Where a button was last pressed on Image1, in its coordinates.
  QPoint DragOrigin() const;

protected:
  void keyPressEvent(QKeyEvent *e) override;  // FormKeyPress
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void _OKClick();
  void Label1Click();
  void Label2Click();
  void Image1MouseDown(QPoint pos);
  void Image1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
  void Image1MouseUp();

  SkinDrag *drag = nullptr;  // by Image1 alone
  LinkArea *pressedLink = nullptr;  // a link is clicked by a left press and release on it
};

extern TForm4 *Form4;
