#include "wiad_tn.h"

#include "picturebutton.h"

#include <QKeyEvent>
#include <QLabel>

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent)
    : SkinDialog(QSize(400, 100), QString::fromUtf8("Wiadomość"), QStringLiteral("dialog"), parent)
{
  Label1 = MessageDialog::MessageLabel(this);
  _OK = Knob(QPoint(322, 60));
  Picture(QStringLiteral("word_nie"), QPoint(354, 69));  // Image8
  AnimatedImage1 = Knob(QPoint(242, 60));
  Picture(QStringLiteral("word_tak"), QPoint(274, 69));  // Image2

  connect(AnimatedImage1, &PictureButton::clicked, this, &TForm3::AnimatedImage1Click);
  connect(_OK, &PictureButton::clicked, this, &TForm3::_OKClick);
}

int TForm3::Run(const QString &text)
{
  Label1->setText(text);
  return RunModal();
}

void TForm3::AnimatedImage1Click() { Answer(Yes); }
void TForm3::_OKClick() { Answer(No); }

void TForm3::keyPressEvent(QKeyEvent *e)
{
  if (const int code = MessageDialog::KeyCode(e)) done(code);
}
