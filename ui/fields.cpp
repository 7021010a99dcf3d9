#include "fields.h"

#include "cp1250.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace {

bool isEnter(const QKeyEvent *e)
{
  return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

}  // namespace

QChar TypedChar(const QKeyEvent *e)
{
  if (isEnter(e))
    return QChar(13);
  const QString text = e->text();
  return text.isEmpty() ? QChar() : text.front();
}

namespace {

// Line and paragraph separators as the plain line breaks they become.
QString plainBreaks(const QString &text)
{
  QString plain = text;
  plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
  plain.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  return plain;
}

// Entered text as the check for dropped characters sees it: breaks made plain, and no NUL, which
// the fields keep.
QString lookedAt(const QString &text)
{
  return plainBreaks(text).remove(QChar(0));
}

// Text just entered that held characters the field dropped is told of, once. The message gets the
// text the check saw, so a NUL that stayed is never named.
template <typename Field>
void tellDropped(Field *field, const QString &entered)
{
  const QString text = lookedAt(entered);
  if (!NameUnstorableChars(text, false).isEmpty())
    emit field->unstorableEntered(text);
}

}  // namespace

QString DroppedChars(const QString &text)
{
  return NameUnstorableChars(lookedAt(text), false);
}

QString StorableText(const QString &text)
{
  return KeepCp1250Chars(plainBreaks(text));
}

// --- Cp1250Validator

Cp1250Validator::Cp1250Validator(bool upperCase, QObject *parent)
    : QValidator(parent), upperCase(upperCase)
{
}

QValidator::State Cp1250Validator::validate(QString &input, int &pos) const
{
  QString kept;
  kept.reserve(input.size());
  int keptPos = pos;
  for (qsizetype i = 0; i < input.size(); ++i) {
    QChar c = input.at(i);
    if (upperCase) {
      // One character for one, and only where the capital is storable too.
      const QChar upper = c.toUpper();
      if (IsCp1250Char(upper))
        c = upper;
    }
    if (IsCp1250Char(c))
      kept.append(c);
    else if (i < pos)
      --keptPos;
  }
  if (maxLength > 0 && kept.size() > maxLength) {
    const qsizetype excess = std::min<qsizetype>(kept.size() - maxLength, keptPos);
    kept.remove(keptPos - excess, excess);
    keptPos -= int(excess);
    if (kept.size() > maxLength)
      return Invalid;
  }
  input = kept;
  pos = keptPos;
  return Acceptable;
}

// --- KeyEdit

KeyEdit::KeyEdit(bool upperCase, QWidget *parent)
    : QLineEdit(parent), validator(new Cp1250Validator(upperCase, this))
{
  // QLineEdit cuts anything past 32767 characters, whoever sets it; the validator limits typing.
  QLineEdit::setMaxLength(std::numeric_limits<int>::max());
  setValidator(validator);
}

void KeyEdit::setTypedLimit(int length)
{
  typedLimit = length;
  validator->setMaxLength(std::max<qsizetype>(typedLimit, text().size()));
}

void KeyEdit::setText(const QString &text)
{
  const QString shown = text.size() > ShowLimit ? text.first(ShowLimit) : text;
  wholeText = text.size() > ShowLimit ? text : QString();
  if (typedLimit > 0)
    validator->setMaxLength(std::max<qsizetype>(typedLimit, shown.size()));
  QLineEdit::setText(shown);
}

QString KeyEdit::fullText() const
{
  // Any edit by the user sets isModified(); setText clears it.
  return !wholeText.isEmpty() && !isModified() ? wholeText : text();
}

void KeyEdit::focusInEvent(QFocusEvent *e)
{
  QLineEdit::focusInEvent(e);
  // The field that has the focus when the window first opens offers its text for typing over.
  if (!hadFocus && e->reason() == Qt::ActiveWindowFocusReason)
    selectAll();
  hadFocus = true;
}

void KeyEdit::keyPressEvent(QKeyEvent *e)
{
  const QChar ch = TypedChar(e);
  if (!ch.isNull())
    emit keyPressed(ch);
  // The field's own paste, which the validator filters.
  const QString entering = e->matches(QKeySequence::Paste) && !isReadOnly() ? QGuiApplication::clipboard()->text()
                                                                            : e->text();
  QLineEdit::keyPressEvent(e);
  tellDropped(this, entering);
}

void KeyEdit::inputMethodEvent(QInputMethodEvent *e)
{
  const QString commit = e->commitString();
  QLineEdit::inputMethodEvent(e);
  tellDropped(this, commit);
}

void KeyEdit::mouseReleaseEvent(QMouseEvent *e)
{
  const bool pastes = e->button() == Qt::MiddleButton && !isReadOnly() && QGuiApplication::clipboard()->supportsSelection();
  const QString entering = pastes ? QGuiApplication::clipboard()->text(QClipboard::Selection) : QString();
  QLineEdit::mouseReleaseEvent(e);
  tellDropped(this, entering);
}

void KeyEdit::dropEvent(QDropEvent *e)
{
  const QString dropped = e->mimeData() ? e->mimeData()->text() : QString();
  QLineEdit::dropEvent(e);
  tellDropped(this, dropped);
}

void KeyEdit::keyReleaseEvent(QKeyEvent *e)
{
  QLineEdit::keyReleaseEvent(e);
  // A held key releases once, when it is let go.
  if (!e->isAutoRepeat())
    emit keyReleased();
}

// --- MemoEdit

MemoEdit::MemoEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(false);
}

QStringList MemoEdit::shownLines()
{
  // Before the first showing the wrap width is not yet known: the memo's resize places the
  // viewport, the viewport's resize sets the width.
  for (QWidget *w : {static_cast<QWidget *>(this), viewport()}) {
    if (w->testAttribute(Qt::WA_PendingResizeEvent)) {
      QResizeEvent resize(w->size(), QSize());
      QCoreApplication::sendEvent(w, &resize);
    }
  }
  auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document()->documentLayout());
  QStringList lines;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    const QString text = block.text();
    if (text.isEmpty() && !block.next().isValid())
      break;
    if (layout)
      layout->ensureBlockLayout(block);
    const QTextLayout *textLayout = block.layout();
    if (!textLayout || textLayout->lineCount() == 0) {
      lines.append(text);
      continue;
    }
    for (int i = 0; i < textLayout->lineCount(); ++i) {
      const QTextLine line = textLayout->lineAt(i);
      QString piece = text.mid(line.textStart(), line.textLength());
      if (piece.endsWith(QChar::LineSeparator))
        piece.chop(1);
      lines.append(piece);
    }
  }
  return lines;
}

void MemoEdit::insertFromMimeData(const QMimeData *source)
{
  if (!source || !source->hasText())
    return;
  QMimeData plain;
  const QString text = source->text();
  plain.setText(StorableText(text));
  QPlainTextEdit::insertFromMimeData(&plain);
  tellDropped(this, text);
}

void MemoEdit::keyPressEvent(QKeyEvent *e)
{
  const QString text = e->text();
  const QString kept = KeepCp1250Chars(text);
  if (kept == text) {
    QPlainTextEdit::keyPressEvent(e);
    return;
  }
  if (kept.isEmpty()) {
    e->accept();
  } else {
    QKeyEvent filtered(e->type(), e->key(), e->modifiers(), kept, e->isAutoRepeat(), ushort(e->count()));
    QPlainTextEdit::keyPressEvent(&filtered);
    e->setAccepted(filtered.isAccepted());
  }
  tellDropped(this, text);
}

void MemoEdit::inputMethodEvent(QInputMethodEvent *e)
{
  const QString commit = e->commitString();
  const QString kept = KeepCp1250Chars(commit);
  if (kept == commit) {
    QPlainTextEdit::inputMethodEvent(e);
    return;
  }
  QInputMethodEvent filtered(e->preeditString(), e->attributes());
  filtered.setCommitString(kept, e->replacementStart(), e->replacementLength());
  QPlainTextEdit::inputMethodEvent(&filtered);
  tellDropped(this, commit);
}
