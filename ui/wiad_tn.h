#pragma once
// TForm3, the program's yes/no question: the message dialog's look with a yes knob
// (AnimatedImage1, "TAK") and a no knob (_OK, "NIE"). Result codes: 6 yes, 7 no, 2 when
// the window system closes it.

#include "wiad.h"

class TForm3 : public MessageDialog {
  Q_OBJECT
public:
  explicit TForm3(QWidget *parent = nullptr);

  PictureButton *AnimatedImage1;  // yes; _OK is no
};

extern TForm3 *Form3;
