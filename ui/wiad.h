#pragma once
// TForm2, the program's message dialog: a skinned 400x100 window with one OK knob.
// Result codes: 1 OK, 6 for "t"/"T", 7 for Esc/"n"/"N", 2 when the window system closes it.

#include <QDialog>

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
};

extern TForm2 *Form2;
