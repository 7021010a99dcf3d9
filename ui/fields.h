#pragma once
// The main window's name and search fields and its memo, made to hold only what the data file
// can store (Windows-1250 characters) and to report the keys and clicks its handlers need. The
// name list is namelistview.h.

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QValidator>

// Drops characters that Windows-1250 lacks; optionally upper-cases letters as they come in.
// Text longer than `maxLength` loses what was just typed beyond it (the characters before the
// cursor), as a line edit's own limit does; 0 sets no limit.
class Cp1250Validator : public QValidator {
  Q_OBJECT
public:
  explicit Cp1250Validator(bool upperCase, QObject *parent = nullptr);
  State validate(QString &input, int &pos) const override;
  void setMaxLength(qsizetype length) { maxLength = length; }

private:
  bool upperCase;
  qsizetype maxLength = 0;
};

// A one-line field that reports each typed character before it handles it, and each key release.
// Its length limit holds for typing and pasting only: text the program puts there is shown whole.
class KeyEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit KeyEdit(bool upperCase, QWidget *parent = nullptr);

  // QLineEdit::setMaxLength would also cut text that the program sets, such as a stored name
  // longer than the limit, and the cut name would then be saved over another entry.
  void setTypedLimit(int length);
  // Shows `text` whole, however long; typing may not make it longer than it or the limit.
  // Beyond ShowLimit characters the field shows the beginning only (a line edit lays out all
  // of its text, which would stall the window for seconds) and keeps the rest aside.
  void setText(const QString &text);
  // The field's text, or the whole text set when it was cut for showing and is untouched since.
  QString fullText() const;
  static constexpr qsizetype ShowLimit = 32767;

signals:
  void keyPressed(QChar ch);  // Enter is QChar(13)
  void keyReleased();
  // Once per paste, drop, key or input method's text that held characters the field dropped.
  void unstorableEntered(const QString &text);

protected:
  void focusInEvent(QFocusEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void keyReleaseEvent(QKeyEvent *e) override;
  void inputMethodEvent(QInputMethodEvent *e) override;
  void dropEvent(QDropEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;  // the middle button pastes the selection

private:
  Cp1250Validator *validator;
  QString wholeText;  // set while a cut text is shown
  int typedLimit = 0;
  bool hadFocus = false;
};

// The memo: word wrap at its width, a tab key that types a tab, no foreign characters.
class MemoEdit : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit MemoEdit(QWidget *parent = nullptr);

  // Each line as the memo shows it, wrapped lines apart; the empty line after a final
  // line break is not one.
  QStringList shownLines();

signals:
  // Once per paste, drop, key or input method's text that held characters the memo dropped.
  void unstorableEntered(const QString &text);

protected:
  void insertFromMimeData(const QMimeData *source) override;
  void keyPressEvent(QKeyEvent *e) override;
  void inputMethodEvent(QInputMethodEvent *e) override;
};

// The character a key press types, as the handlers see it: Enter is 13; 0 when it types none.
QChar TypedChar(const QKeyEvent *e);
// Line and paragraph separators made plain line breaks, then characters Windows-1250 lacks dropped.
QString StorableText(const QString &text);
// The characters text entering a field loses on the way, named (empty when none).
QString DroppedChars(const QString &text);
