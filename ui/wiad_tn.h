#pragma once
// TForm3, the program's yes/no question: the message dialog's look with a yes knob
// (AnimatedImage1, "TAK") and a no knob (_OK, "NIE"). Result codes: 6 yes, 7 no, 2 when
// the window system closes it.

#include "wiad.h"

class TForm3 : public SkinDialog {
  Q_OBJECT
public:
  explicit TForm3(QWidget *parent = nullptr);
  int Run(const QString &text);

  QLabel *Label1;
  PictureButton *AnimatedImage1;  // yes
  PictureButton *_OK;             // no

  // What screen readers say after the question: the keys that answer it.
  static const QString KeysSaid;

protected:
  void keyPressEvent(QKeyEvent *e) override;  // FormKeyPress
  void showEvent(QShowEvent *e) override;

private:
  void AnimatedImage1Click();
  void _OKClick();
};

extern TForm3 *Form3;
