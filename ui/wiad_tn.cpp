#include "wiad_tn.h"

#include "dialogresult.h"
#include "picturebutton.h"
#include "wiad.h"

#include <QKeyEvent>
#include <QLabel>

#include <utility>

TForm3 *Form3 = nullptr;

TForm3::TForm3(QWidget *parent) : QDialog(parent)
{
  SkinDialog::SetUpWindow(this, QSize(400, 100), QString::fromUtf8("Wiadomość"));
  SkinDialog::Picture(this, QStringLiteral("dialog"), QPoint(0, 0));  // Image1
  Label1 = SkinDialog::MessageLabel(this);
  _OK = SkinDialog::Knob(this, QPoint(322, 60));
  SkinDialog::Picture(this, QStringLiteral("word_nie"), QPoint(354, 69));  // Image8
  AnimatedImage1 = SkinDialog::Knob(this, QPoint(242, 60));
  SkinDialog::Picture(this, QStringLiteral("word_tak"), QPoint(274, 69));  // Image2

  for (PictureButton *knob : {AnimatedImage1, _OK}) {
    connect(knob, &PictureButton::mouseDown, this, [this, knob] { AnimatedImage1MouseDown(knob); });
    connect(knob, &PictureButton::mouseUp, this, [this, knob] { AnimatedImage1MouseUp(knob); });
  }
  connect(AnimatedImage1, &PictureButton::clicked, this, &TForm3::AnimatedImage1Click);
  connect(_OK, &PictureButton::clicked, this, &TForm3::_OKClick);
}

int TForm3::Run(const QString &text)
{
  Label1->setText(text);
  SkinDialog::CentreOnScreen(this);
  clickedCode = 0;
  return exec();
}

void TForm3::AnimatedImage1MouseDown(PictureButton *knob) { knob->SetGlyphNum(1); }

// A click only records the answer: the dialog hides once the knob is back at rest.
void TForm3::AnimatedImage1Click() { clickedCode = ResultYes; }
void TForm3::_OKClick() { clickedCode = ResultNo; }

void TForm3::AnimatedImage1MouseUp(PictureButton *knob)
{
  knob->SetGlyphNum(0);
  if (const int code = std::exchange(clickedCode, 0)) done(code);
}

void TForm3::keyPressEvent(QKeyEvent *e)
{
  if (const int code = SkinDialog::KeyCode(e)) done(code);
}

// Closed by the window system.
void TForm3::reject() { done(ResultClosed); }
