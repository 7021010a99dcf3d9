#pragma once
// TForm2, the program's message dialog: a skinned 400x100 window with one OK knob.
// Result codes: 1 OK, 6 for "t"/"T", 7 for Esc/"n"/"N", 2 when the window system closes it.

#include "dialogresult.h"

#include <QDialog>
#include <QLabel>
#include <QPoint>

class QKeyEvent;
class PictureButton;

// An empty, unfilled area over a line of a dialog's picture that opens something when clicked
// (its owner tells the mouse's clicks; click() is a click from elsewhere). Screen readers see a
// link named by its address.
class LinkArea : public QLabel {
  Q_OBJECT
public:
  LinkArea(const QRect &place, const QString &address, QWidget *parent);

public slots:
  void click() { emit clicked(); }

signals:
  void clicked();
};

// What the program's skinned dialogs share: a frameless window of a fixed size over one picture
// of the skin, centred on the screen at each showing and run modally, and knobs that show their
// pressed frame while held and close the dialog with their answer once back at rest.
class SkinDialog : public QDialog {
  Q_OBJECT
public:
  // Result codes of the program's dialogs.
  enum Result { Ok = ResultOk, Closed = ResultClosed, Yes = ResultYes, No = ResultNo };

  QLabel *Image1;

protected:
  SkinDialog(const QSize &size, const QString &title, const QString &picture, QWidget *parent);
  // Shows the dialog modally at the screen's centre and returns its result code.
  int RunModal();
  // A plain picture of the skin at a place.
  QLabel *Picture(const QString &name, QPoint at);
  // A knob of the "knob" strip at a place, showing its pressed frame while held.
  PictureButton *Knob(QPoint at);
  // A click only records the answer: the dialog closes once the knob is back at rest.
  void Answer(int code) { clickedCode = code; }

  // Closed by the window system.
  void reject() override;

private:
  void knobUp(PictureButton *knob);
  int clickedCode = 0;
};

// Pieces of the two message dialogs.
namespace MessageDialog {
// The message label over the dialog picture's bar: fixed, centred, cut at both edges.
QLabel *MessageLabel(QWidget *parent);
// The key table of both: 6 for "t"/"T", 7 for Esc/"n"/"N", else 0.
int KeyCode(const QKeyEvent *e);
}  // namespace MessageDialog

class TForm2 : public SkinDialog {
  Q_OBJECT
public:
  explicit TForm2(QWidget *parent = nullptr);
  // Puts the text into Label1, shows the dialog modally at the screen's centre, returns its code.
  int Run(const QString &text);

  QLabel *Label1;
  PictureButton *_OK;

protected:
  void keyPressEvent(QKeyEvent *e) override;  // FormKeyPress

private:
  void _OKClick();
};

extern TForm2 *Form2;
