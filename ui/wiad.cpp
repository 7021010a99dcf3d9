/*
 * Carries the shared behaviour of the skinned modal dialogs, a link area usable from the keyboard,
 * and the message dialog built on both knobs and keys. Pressing a knob shows its pressed glyph,
 * its click stores a code through Answer, and its release reaches knobUp, which restores the glyph
 * and calls done, ending the exec() in RunModal. Keys skip that path and call done directly. In
 * clickedCode 0 means no answer, so a knob's code must not be 0.
 */
#include "wiad.h"

#include "picturebutton.h"
#include "skin.h"
#include "skinaccess.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QUrl>

#include <utility>

TForm2 *Form2 = nullptr;

LinkArea::LinkArea(const QRect &place, const QString &address, QWidget *parent) : QLabel(parent)
{
  setGeometry(place);
  setCursor(Qt::UpArrowCursor);
  // Tab only: a click on the picture's line opens it, and gives no focus.
  setFocusPolicy(Qt::TabFocus);
  setAccessibleName(spokenAddress(QUrl(address)));
  InstallSkinAccess();
}

QString LinkArea::spokenAddress(const QUrl &address)
{
  // A mailto URL has no host; the whole mail address is its path.
  if (address.scheme() == QLatin1String("mailto"))
    return address.path();
  QString site = address.host() + address.path();
  if (site.endsWith(QLatin1Char('/')))
    site.chop(1);
  return site;
}

void LinkArea::keyPressEvent(QKeyEvent *e)
{
  // Enter on the keypad carries KeypadModifier, which would otherwise make it look like a modified
  // key.
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  const int key = e->key();
  if (mods == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
    // Held down, it opens once.
    if (!e->isAutoRepeat())
      click();
    // Returning without ignore() keeps the key, repeats included, from travelling on to the
    // dialog.
    return;
  }
  // Esc and the rest are the dialog's.
  e->ignore();
}

void LinkArea::focusInEvent(QFocusEvent *e)
{
  QLabel::focusInEvent(e);
  // Focus that comes back for another reason, such as the window being activated again, draws no
  // frame.
  framed = e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason;
  update();
}

void LinkArea::focusOutEvent(QFocusEvent *e)
{
  QLabel::focusOutEvent(e);
  framed = false;
  update();
}

void LinkArea::paintEvent(QPaintEvent *e)
{
  QLabel::paintEvent(e);
  if (!framed)
    return;
  QPainter painter(this);
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  // A one-pixel outline reaches one pixel past its rectangle's width and height, so without the -1
  // the right and bottom edges would be clipped.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

SkinDialog::SkinDialog(const QSize &size, const QString &title, const QString &picture, QWidget *parent)
    : QDialog(parent)
{
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(size);
  setWindowTitle(title);
  // Made before any other child, so the background lies behind all widgets added later.
  Image1 = Picture(picture, QPoint(0, 0));
  Image1->setObjectName(QStringLiteral("Image1"));
}

int SkinDialog::RunModal()
{
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    // The screen's own origin counts on a multi-screen desktop. For a 400x100 dialog on a
    // 1920x1080 screen at (0, 0) this gives (760, 490).
    move(s.x() + s.width() / 2 - width() / 2, s.y() + s.height() / 2 - height() / 2);
  }
  // A code left from an earlier showing would close this one at the first knob release.
  clickedCode = 0;
  return exec();
}

QLabel *SkinDialog::Picture(const QString &name, QPoint at)
{
  auto *label = new QLabel(this);
  const QPixmap pixmap = SkinPicture(name);
  label->setPixmap(pixmap);
  // The size is in logical units: an 800x200 pixmap with device pixel ratio 2 takes 400x100.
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
  // The code is cleared as it is read, so it closes the dialog once; a release with no recorded
  // answer does nothing more than restore the glyph.
  if (const int code = std::exchange(clickedCode, 0))
    done(code);
}

// QDialog's own reject() would end with 0, which is also what clickedCode uses for no answer; here
// the caller gets Closed.
void SkinDialog::reject()
{
  done(Closed);
}

// The kind is copied, but its yes pointer is not followed: the MessageKnob it points to must
// outlive the dialog, because AnimatedImage1Click reads its code at click time. Siblings made
// later lie in front, so the moment createLabel() runs decides whether the text covers the knobs.
MessageDialog::MessageDialog(const MessageDialogKind &kind, QWidget *parent)
    : SkinDialog(QSize(400, 100), QString::fromUtf8("Wiadomość"), QStringLiteral("dialog"), parent), kind(kind)
{
  // From back to front, as each dialog's components lie.
  if (!kind.textInFront)
    createLabel();
  _OK = knob(kind.ok, QPoint(322, 60));
  _OK->setObjectName(QStringLiteral("_OK"));
  connect(_OK, &PictureButton::clicked, this, &MessageDialog::_OKClick);
  if (kind.yes) {
    yes = knob(*kind.yes, QPoint(242, 60));
    yes->setObjectName(QStringLiteral("AnimatedImage1"));
    connect(yes, &PictureButton::clicked, this, &MessageDialog::AnimatedImage1Click);
  }
  if (kind.textInFront)
    createLabel();
}

// The knob with its word picture (Image8 beside _OK, Image2 beside AnimatedImage1).
PictureButton *MessageDialog::knob(const MessageKnob &knob, QPoint at)
{
  PictureButton *button = Knob(at);
  button->setAccessibleName(QString::fromUtf8(knob.spoken));
  // The offset places the word relative to its knob: a knob at (322, 60) has its word at (354,
  // 69).
  Picture(QLatin1String(knob.word), at + QPoint(32, 9));
  return button;
}

// The message over the dialog picture's bar: fixed, centred, cut at both edges.
void MessageDialog::createLabel()
{
  Label1 = new QLabel(QString::fromUtf8("Wiadomość"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(24, 22, 353, 16);
  Label1->setFixedSize(353, 16);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setTextFormat(Qt::PlainText);  // an entry's name may hold '<'
  Label1->setWordWrap(false);
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
  font.setPixelSize(13);
  font.setBold(true);
  Label1->setFont(font);
  QPalette pal = Label1->palette();
  pal.setColor(QPalette::Window, QColor(150, 173, 168));
  pal.setColor(QPalette::WindowText, Qt::black);
  Label1->setPalette(pal);
  Label1->setAutoFillBackground(true);
}

int MessageDialog::Run(const QString &text)
{
  Label1->setText(text);
  // Screen readers read a dialog's description but may pass over a loose label.
  if (kind.keysSaid)
    setAccessibleDescription(text + QLatin1Char(' ') + QString::fromUtf8(kind.keysSaid));
  return RunModal();
}

void MessageDialog::showEvent(QShowEvent *e)
{
  SkinDialog::showEvent(e);
  // A question waits for its answer: screen readers say it at once.
  if (!kind.yes)
    return;
  QAccessibleEvent alert(this, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

// Letters are matched by the typed text, so both cases work whatever key produces them. Other keys
// are not passed to the base class, so QDialog's own handling of Enter and Esc never runs from
// here.
void MessageDialog::keyPressEvent(QKeyEvent *e)
{
  const QString t = e->text();
  if (e->key() == Qt::Key_Escape || t == QLatin1String("n") || t == QLatin1String("N"))
    done(No);
  else if (t == QLatin1String("t") || t == QLatin1String("T"))
    done(Yes);
}

// With no yes knob, showing it raises no alert. The keys stay those of the base class, so a caller
// can get Yes or No here as well as Ok.
TForm2::TForm2(QWidget *parent)
    : MessageDialog({{"word_ok", "OK", Ok}, nullptr, true, "Esc, T lub N – zamknij"}, parent)
{
}
