#include "wiad.h"

#include "picturebutton.h"
#include "skin.h"
#include "skinaccess.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <utility>

TForm2 *Form2 = nullptr;

LinkArea::LinkArea(const QRect &place, const QString &address, QWidget *parent) : QLabel(parent)
{
  setGeometry(place);
  setCursor(Qt::UpArrowCursor);
  setAccessibleName(address);
  InstallSkinAccess();
}

SkinDialog::SkinDialog(const QSize &size, const QString &title, const QString &picture, QWidget *parent)
    : QDialog(parent)
{
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(size);
  setWindowTitle(title);
  Image1 = Picture(picture, QPoint(0, 0));
  Image1->setObjectName(QStringLiteral("Image1"));
}

int SkinDialog::RunModal()
{
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    move(s.x() + s.width() / 2 - width() / 2, s.y() + s.height() / 2 - height() / 2);
  }
  clickedCode = 0;
  return exec();
}

QLabel *SkinDialog::Picture(const QString &name, QPoint at)
{
  auto *label = new QLabel(this);
  const QPixmap pixmap = SkinPicture(name);
  label->setPixmap(pixmap);
  label->setGeometry(QRect(at, pixmap.deviceIndependentSize().toSize()));
  return label;
}

PictureButton *SkinDialog::Knob(QPoint at)
{
  auto *knob = new PictureButton(SkinPicture(QStringLiteral("knob")), this);
  knob->move(at);
  connect(knob, &PictureButton::mouseDown, this, [knob] { knob->SetGlyphNum(1); });
  connect(knob, &PictureButton::mouseUp, this, [this, knob] { knobUp(knob); });
  return knob;
}

void SkinDialog::knobUp(PictureButton *knob)
{
  knob->SetGlyphNum(0);
  if (const int code = std::exchange(clickedCode, 0))
    done(code);
}

void SkinDialog::reject()
{
  done(Closed);
}

namespace MessageDialog {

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

int KeyCode(const QKeyEvent *e)
{
  if (e->key() == Qt::Key_Escape) return SkinDialog::No;
  const QString t = e->text();
  if (t == QLatin1String("t") || t == QLatin1String("T")) return SkinDialog::Yes;
  if (t == QLatin1String("n") || t == QLatin1String("N")) return SkinDialog::No;
  return 0;
}

}  // namespace MessageDialog

TForm2::TForm2(QWidget *parent)
    : SkinDialog(QSize(400, 100), QString::fromUtf8("Wiadomość"), QStringLiteral("dialog"), parent)
{
  _OK = Knob(QPoint(322, 60));
  _OK->setAccessibleName(QStringLiteral("OK"));
  Picture(QStringLiteral("word_ok"), QPoint(354, 69));  // Image8
  Label1 = MessageDialog::MessageLabel(this);
  _OK->setObjectName(QStringLiteral("_OK"));
  Label1->setObjectName(QStringLiteral("Label1"));

  connect(_OK, &PictureButton::clicked, this, &TForm2::_OKClick);
}

int TForm2::Run(const QString &text)
{
  Label1->setText(text);
  return RunModal();
}

void TForm2::_OKClick() { Answer(Ok); }

void TForm2::keyPressEvent(QKeyEvent *e)
{
  if (const int code = MessageDialog::KeyCode(e)) done(code);
}
