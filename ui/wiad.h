#pragma once
// TForm2, the program's message dialog: a skinned 400x100 window with one OK knob.
// Result codes: 1 OK, 6 for "t"/"T", 7 for Esc/"n"/"N", 2 when the window system closes it.

#include <QDialog>
#include <QPoint>

class QLabel;
class PictureButton;

class TForm2 : public QDialog {
  Q_OBJECT
public:
  explicit TForm2(QWidget *parent = nullptr);
  // Puts the text into Label1, shows the dialog modally at the screen's centre, returns its code.
  int Run(const QString &text);

  QLabel *Label1;
  PictureButton *_OK;

protected:
  void keyPressEvent(QKeyEvent *e) override;  // FormKeyPress
  void reject() override;

private:
  void _OKMouseDown();
  void _OKMouseUp();
  void _OKClick();
  int clickedCode = 0;  // set by a click, acted on once the knob is released
};

extern TForm2 *Form2;

// Pieces the skinned dialogs are built from.
namespace SkinDialog {
// A frameless fixed-size dialog window with its title.
void SetUpWindow(QDialog *dialog, const QSize &size, const QString &title);
// A plain picture of the skin at a place.
QLabel *Picture(QWidget *parent, const QString &name, QPoint at);
// A knob of the "knob" strip at a place.
PictureButton *Knob(QWidget *parent, QPoint at);
// The message label over the dialog picture's bar: fixed, centred, cut at both edges.
QLabel *MessageLabel(QWidget *parent);
// Left and top that centre the window on the primary screen.
void CentreOnScreen(QWidget *window);
// The key table of both dialogs: 6 for "t"/"T", 7 for Esc/"n"/"N", else 0.
int KeyCode(const QKeyEvent *e);
}  // namespace SkinDialog
