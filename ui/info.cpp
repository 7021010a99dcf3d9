/*
 * Turns mouse and key input in the about box into closing it, opening the mail link or opening the
 * web link. The constructor places the controls and filters the mouse events of the two link
 * areas, while the picture goes to SkinDrag. A link opens through LinkArea::clicked, which
 * eventFilter sets off itself after a complete press and release.
 */
#include "info.h"

#include "programfolders.h"

#include "picturebutton.h"
#include "platform.h"
#include "skindrag.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <utility>

TForm4 *Form4 = nullptr;

const QString AboutText = QString::fromUtf8("Kwillo\n"
                                            "Autor: Zespół Kwillo\n"
                                            "e-mail: kwillo@example.org\n"
                                            "Zapraszam na stronę domową autora\n"
                                            "„Kwillo — notatki i muzyka”\n"
                                            "http://www.example.org/kwillo\n"
                                            "Program darmowy do użytku prywatnego");

QUrl HelpPageUrl(const QString &programDir)
{
  return QUrl::fromLocalFile(FindProgramFile(programDir, QStringLiteral("pomoc.htm")).path);
}

TForm4::TForm4(QWidget *parent)
    : SkinDialog(QSize(400, 320), QStringLiteral("Informacje"), QStringLiteral("about"), parent)
{
  _OK = Knob(QPoint(162, 272));
  Image8 = Picture(QStringLiteral("word_ok"), QPoint(194, 281));
  Label1 = new LinkArea(QRect(72, 116, 241, 25), AboutMailLink, this);
  Label2 = new LinkArea(QRect(32, 192, 337, 25), AboutWebLink, this);
  // All the box says is drawn in its picture.
  setAccessibleDescription(AboutText);
  _OK->setAccessibleName(QStringLiteral("OK"));
  _OK->setObjectName(QStringLiteral("_OK"));
  Image8->setObjectName(QStringLiteral("Image8"));
  Label1->setObjectName(QStringLiteral("Label1"));
  Label2->setObjectName(QStringLiteral("Label2"));

  connect(_OK, &PictureButton::clicked, this, &TForm4::_OKClick);
  connect(Label1, &LinkArea::clicked, this, &TForm4::Label1Click);
  connect(Label2, &LinkArea::clicked, this, &TForm4::Label2Click);
  for (QWidget *w : std::initializer_list<QWidget *>{Label1, Label2})
    w->installEventFilter(this);
  drag = new SkinDrag(this, {Image1}, &TForm4::Image1MouseDown, &TForm4::Image1MouseMove, &TForm4::Image1MouseUp);
}

int TForm4::Run()
{
  // The box itself holds the focus at each showing, so that Enter opens no link; Tab reaches them.
  setFocus(Qt::OtherFocusReason);
  return RunModal();
}

void TForm4::_OKClick()
{
  Answer(Ok);
}

void TForm4::keyPressEvent(QKeyEvent *e)
{
  // Other keys end here and are not handed on to SkinDialog, so an Enter that no child took does
  // not close the box.
  if (e->key() == Qt::Key_Escape)
    done(Closed);
}

void TForm4::Label1Click()
{
  ShellOpen(QUrl(AboutMailLink));
}

void TForm4::Label2Click()
{
  ShellOpen(QUrl(AboutWebLink));
}

// Installed by the constructor on the two links alone, and the cast to LinkArea rests on that.
// Mouse events of every button are swallowed, so LinkArea never handles them itself.
bool TForm4::eventFilter(QObject *watched, QEvent *event)
{
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease)
    return SkinDialog::eventFilter(watched, event);
  auto *e = static_cast<QMouseEvent *>(event);
  auto *area = static_cast<QWidget *>(watched);
  // From the pointer's screen position: the box may have moved since the event was made.
  const QPoint pos = area->mapFromGlobal(e->globalPosition().toPoint());

  auto *link = static_cast<LinkArea *>(area);
  // Qt sends a double-click in place of the second press, so it must mark the link too, or the
  // second of two quick clicks would be lost.
  if (e->button() == Qt::LeftButton && type != QEvent::MouseButtonRelease)
    pressedLink = link;
  else if (e->button() == Qt::LeftButton && type == QEvent::MouseButtonRelease) {
    // The release goes to the widget that took the press even when the pointer has left it, hence
    // the test of the position: Label1 is 241 wide, so a release at x = 250 opens nothing. The
    // exchange clears the mark either way.
    if (std::exchange(pressedLink, nullptr) == link && link->rect().contains(pos))
      link->click();
  }
  return true;
}

QPoint TForm4::DragOrigin() const
{
  return drag->dragOrigin();
}

void TForm4::Image1MouseDown(QPoint pos)
{
  drag->press(pos);
}

void TForm4::Image1MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos)
{
  drag->drag(buttons, modifiers, pos);
}

void TForm4::Image1MouseUp()
{
  drag->release();
}
