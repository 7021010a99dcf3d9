#include "wiad.h"

#include "dialogresult.h"
#include "picturebutton.h"
#include "skin.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <utility>

TForm2 *Form2 = nullptr;

namespace SkinDialog {

void SetUpWindow(QDialog *dialog, const QSize &size, const QString &title)
{
  dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  dialog->setFixedSize(size);
  dialog->setWindowTitle(title);
}

QLabel *Picture(QWidget *parent, const QString &name, QPoint at)
{
  auto *label = new QLabel(parent);
  const QPixmap pixmap = SkinPicture(name);
  label->setPixmap(pixmap);
  label->setGeometry(QRect(at, pixmap.size()));
  return label;
}

PictureButton *Knob(QWidget *parent, QPoint at)
{
  auto *knob = new PictureButton(SkinPicture(QStringLiteral("knob")), parent);
  knob->move(at);
  return knob;
}

QLabel *MessageLabel(QWidget *parent)
{
  auto *label = new QLabel(QString::fromUtf8("Wiadomość"), parent);
  label->setGeometry(24, 22, 353, 16);
  label->setFixedSize(353, 16);
  label->setAlignment(Qt::AlignCenter);
  label->setTextFormat(Qt::PlainText);  // an entry's name may hold '<'
  label->setWordWrap(false);
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
  font.setPixelSize(13);
  font.setBold(true);
  label->setFont(font);
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, QColor(150, 173, 168));
  pal.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(pal);
  label->setAutoFillBackground(true);
  return label;
}

void CentreOnScreen(QWidget *window)
{
  const QScreen *screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect s = screen->geometry();
  window->move(s.x() + s.width() / 2 - window->width() / 2,
               s.y() + s.height() / 2 - window->height() / 2);
}

int KeyCode(const QKeyEvent *e)
{
  if (e->key() == Qt::Key_Escape) return ResultNo;
  const QString t = e->text();
  if (t == QLatin1String("t") || t == QLatin1String("T")) return ResultYes;
  if (t == QLatin1String("n") || t == QLatin1String("N")) return ResultNo;
  return 0;
}

}  // namespace SkinDialog

TForm2::TForm2(QWidget *parent) : QDialog(parent)
{
  SkinDialog::SetUpWindow(this, QSize(400, 100), QString::fromUtf8("Wiadomość"));
  SkinDialog::Picture(this, QStringLiteral("dialog"), QPoint(0, 0));  // Image1
  _OK = SkinDialog::Knob(this, QPoint(322, 60));
  SkinDialog::Picture(this, QStringLiteral("word_ok"), QPoint(354, 69));  // Image8
  Label1 = SkinDialog::MessageLabel(this);

  connect(_OK, &PictureButton::mouseDown, this, &TForm2::_OKMouseDown);
  connect(_OK, &PictureButton::clicked, this, &TForm2::_OKClick);
  connect(_OK, &PictureButton::mouseUp, this, &TForm2::_OKMouseUp);
}

int TForm2::Run(const QString &text)
{
  Label1->setText(text);
  SkinDialog::CentreOnScreen(this);
  clickedCode = 0;
  return exec();
}

void TForm2::_OKMouseDown() { _OK->SetGlyphNum(1); }

// The click only records the answer: the dialog hides once the knob is back at rest.
void TForm2::_OKClick() { clickedCode = ResultOk; }

void TForm2::_OKMouseUp()
{
  _OK->SetGlyphNum(0);
  if (const int code = std::exchange(clickedCode, 0)) done(code);
}

void TForm2::keyPressEvent(QKeyEvent *e)
{
  if (const int code = SkinDialog::KeyCode(e)) done(code);
}

// Closed by the window system.
void TForm2::reject() { done(ResultClosed); }
