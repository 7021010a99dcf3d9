#pragma once
// The program's skinned dialogs, and TForm2, its message dialog: one OK knob (result 1).

#include "dialogresult.h"

#include <QDialog>
#include <QLabel>
#include <QPoint>

class QKeyEvent;
class QUrl;
class PictureButton;

// An empty, unfilled area over a line of a dialog's picture that opens something when clicked
// (its owner tells the mouse's clicks; click() is a click from elsewhere). Tab reaches it, and
// Enter or Space on it is a click; a dotted frame shows that it holds the focus, only once the
// keyboard has brought it there. Screen readers see a link named by its address as a person
// reads it.
class LinkArea : public QLabel {
  Q_OBJECT
public:
  LinkArea(const QRect &place, const QString &address, QWidget *parent);

  // "kwillo@example.org" for a mailto: URL, "www.example.org/kwillo" for a web address.
  static QString spokenAddress(const QUrl &address);

public slots:
  void click() { emit clicked(); }

signals:
  void clicked();

protected:
  void keyPressEvent(QKeyEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;
  void focusOutEvent(QFocusEvent *e) override;
  void paintEvent(QPaintEvent *e) override;

private:
  bool framed = false;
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

// A knob of a message dialog, with the word picture beside it and the answer its click gives.
struct MessageKnob {
  const char *word;    // the word picture of the skin
  const char *spoken;  // what screen readers call the knob
  int code;
};

// What tells the message dialogs apart.
struct MessageDialogKind {
  MessageKnob ok;          // _OK, lower right
  const MessageKnob *yes;  // AnimatedImage1, left of _OK; none in the message dialog
  bool textInFront;        // Label1 in front of the knobs rather than behind them
  const char *keysSaid;    // told to screen readers after the text; a question also alerts
};

// The program's two message dialogs: a skinned 400x100 window, a text over the picture's bar,
// one or two knobs, the same keys. Result codes: the knob's, 6 for "t"/"T", 7 for Esc/"n"/"N",
// 2 when the window system closes it.
class MessageDialog : public SkinDialog {
  Q_OBJECT
public:
  // Puts the text into Label1, shows the dialog modally at the screen's centre, returns its code.
  int Run(const QString &text);

  QLabel *Label1;
  PictureButton *_OK;

protected:
  MessageDialog(const MessageDialogKind &kind, QWidget *parent);
  PictureButton *yesKnob() const { return yes; }

  void keyPressEvent(QKeyEvent *e) override;  // FormKeyPress
  void showEvent(QShowEvent *e) override;

private:
  void _OKClick() { Answer(kind.ok.code); }
  void AnimatedImage1Click() { Answer(kind.yes->code); }
  PictureButton *knob(const MessageKnob &knob, QPoint at);
  void createLabel();

  const MessageDialogKind kind;
  PictureButton *yes = nullptr;
};

class TForm2 : public MessageDialog {
  Q_OBJECT
public:
  explicit TForm2(QWidget *parent = nullptr);
};

extern TForm2 *Form2;
