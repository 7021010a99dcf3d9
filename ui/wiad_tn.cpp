#include "wiad_tn.h"

#include "picturebutton.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>

TForm3 *Form3 = nullptr;

const QString TForm3::KeysSaid = QString::fromUtf8("T – tak, N lub Esc – nie");

TForm3::TForm3(QWidget *parent)
    : SkinDialog(QSize(400, 100), QString::fromUtf8("Wiadomość"), QStringLiteral("dialog"), parent)
{
  Label1 = MessageDialog::MessageLabel(this);
  _OK = Knob(QPoint(322, 60));
  Picture(QStringLiteral("word_nie"), QPoint(354, 69));  // Image8
  AnimatedImage1 = Knob(QPoint(242, 60));
  Picture(QStringLiteral("word_tak"), QPoint(274, 69));  // Image2
  AnimatedImage1->setAccessibleName(QStringLiteral("Tak"));
  _OK->setAccessibleName(QStringLiteral("Nie"));
  for (const auto &[w, name] : {std::pair<QWidget *, const char *>{Label1, "Label1"}, {_OK, "_OK"},
                                {AnimatedImage1, "AnimatedImage1"}})
    w->setObjectName(QLatin1String(name));

  connect(AnimatedImage1, &PictureButton::clicked, this, &TForm3::AnimatedImage1Click);
  connect(_OK, &PictureButton::clicked, this, &TForm3::_OKClick);
}

int TForm3::Run(const QString &text)
{
  Label1->setText(text);
  // Screen readers read a dialog's description but may pass over a loose label.
  setAccessibleDescription(text + QLatin1Char(' ') + KeysSaid);
  return RunModal();
}

void TForm3::showEvent(QShowEvent *e)
{
  SkinDialog::showEvent(e);
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

void TForm3::AnimatedImage1Click() { Answer(Yes); }
void TForm3::_OKClick() { Answer(No); }

void TForm3::keyPressEvent(QKeyEvent *e)
{
  if (const int code = MessageDialog::KeyCode(e)) done(code);
}
