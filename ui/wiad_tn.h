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

private:
  void AnimatedImage1MouseDown(PictureButton *knob);  // either knob
  void AnimatedImage1MouseUp(PictureButton *knob);
  void AnimatedImage1Click();
  void _OKClick();
  int clickedCode = 0;  // set by a click, acted on once the knob is released
};

extern TForm3 *Form3;
