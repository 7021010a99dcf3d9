#pragma once
// TForm3, the program's yes/no question: the message dialog's look with a yes knob
// (AnimatedImage1, "TAK") and a no knob (_OK, "NIE"). Result codes: 6 yes, 7 no, 2 when
// the window system closes it.

#include <QDialog>

class QLabel;
class PictureButton;

class TForm3 : public QDialog {
  Q_OBJECT
public:
  explicit TForm3(QWidget *parent = nullptr);
  int Run(const QString &text);

  QLabel *Label1;
  PictureButton *AnimatedImage1;  // yes
  PictureButton *_OK;             // no

protected:
  void keyPressEvent(QKeyEvent *e) override;  // FormKeyPress
  void reject() override;
};

extern TForm3 *Form3;
