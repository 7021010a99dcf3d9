#include "fields.h"

#include "cp1250.h"
#include "namelistaccess.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QPlainTextDocumentLayout>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace {

constexpr int ListItemHeight = 14;

class FixedHeightDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(ListItemHeight);
    return size;
  }
};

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

}  // namespace

QString DroppedChars(const QString &text)
{
  return NameUnstorableChars(plainBreaks(text).remove(QChar(0)), false);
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
  if (!DroppedChars(entering).isEmpty())
    emit unstorableEntered(plainBreaks(entering));
}

void KeyEdit::inputMethodEvent(QInputMethodEvent *e)
{
  const QString commit = e->commitString();
  QLineEdit::inputMethodEvent(e);
  if (!DroppedChars(commit).isEmpty())
    emit unstorableEntered(plainBreaks(commit));
}

void KeyEdit::dropEvent(QDropEvent *e)
{
  const QString dropped = e->mimeData() ? e->mimeData()->text() : QString();
  QLineEdit::dropEvent(e);
  if (!DroppedChars(dropped).isEmpty())
    emit unstorableEntered(plainBreaks(dropped));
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
  if (!DroppedChars(text).isEmpty())
    emit unstorableEntered(plainBreaks(text));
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
  if (!DroppedChars(text).isEmpty())
    emit unstorableEntered(plainBreaks(text));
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
  if (!DroppedChars(commit).isEmpty())
    emit unstorableEntered(plainBreaks(commit));
}

// --- NameListView

NameListView::NameListView(QWidget *parent)
    : QAbstractItemView(parent)
{
  InstallNameListAccess();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The scroll bar counts rows, as a list view's does by default.
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTextElideMode(Qt::ElideNone);
  setItemDelegate(new FixedHeightDelegate(this));
}

int NameListView::rowCount() const
{
  return model() ? model()->rowCount(rootIndex()) : 0;
}

bool NameListView::isListRow(const QModelIndex &index) const
{
  return index.isValid() && index.model() == model() && index.parent() == rootIndex() && index.column() == 0;
}

QModelIndex NameListView::rowIndex(int row) const
{
  return model()->index(row, 0, rootIndex());
}

int NameListView::rowAtY(int y) const
{
  const int contentsY = y + verticalOffset();
  if (contentsY < 0)
    return -1;
  const int row = contentsY / ListItemHeight;
  return row < rowCount() ? row : -1;
}

void NameListView::laidOut() const
{
  // As QListView does before it answers where a row is.
  const_cast<NameListView *>(this)->executeDelayedItemsLayout();
}

QRect NameListView::visualRect(const QModelIndex &index) const
{
  if (!isListRow(index))
    return {};
  laidOut();
  const int top = (index.row() - verticalScrollBar()->value()) * ListItemHeight;
  return QRect(0, top, viewport()->width(), ListItemHeight);
}

void NameListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
  if (!isListRow(index))
    return;
  const QRect rect = visualRect(index);
  const QRect area = viewport()->rect();
  if (hint == EnsureVisible) {
    if (area.contains(rect)) {
      viewport()->update(rect);
      return;
    }
    if (rect.top() < area.top())
      hint = PositionAtTop;
    else if (rect.bottom() > area.bottom())
      hint = PositionAtBottom;
    else
      return;
  }
  // Rows that fit in the viewport ending with this one; at least the row itself.
  const int row = index.row();
  const int fitting = std::clamp(area.height() / ListItemHeight, 1, row + 1);
  int first = row;
  if (hint == PositionAtBottom)
    first = row - fitting + 1;
  else if (hint == PositionAtCenter)
    first = row - fitting / 2;
  verticalScrollBar()->setValue(first);
}

QModelIndex NameListView::indexAt(const QPoint &point) const
{
  laidOut();
  if (point.x() < 0 || point.x() >= viewport()->width())
    return {};
  const int row = rowAtY(point.y());
  return row < 0 ? QModelIndex() : rowIndex(row);
}

QModelIndex NameListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
  laidOut();
  const int count = rowCount();
  const auto enabled = [this](int row) { return (model()->flags(rowIndex(row)) & Qt::ItemIsEnabled) != 0; };
  // The nearest enabled row from `row` on in the direction `step`, or -1.
  const auto available = [&](int row, int step) {
    for (; row >= 0 && row < count; row += step) {
      if (enabled(row))
        return row;
    }
    return -1;
  };
  const QModelIndex current = currentIndex();
  if (!current.isValid()) {
    const int row = available(0, 1);
    return row < 0 ? QModelIndex() : rowIndex(row);
  }
  const int row = current.row();
  // A page key moves by the whole rows the viewport holds less one, so that the row left stays
  // in view; a viewport no taller than a row moves by one row. So does QListView.
  const int page = viewport()->height() / ListItemHeight;
  switch (cursorAction) {
  case MoveUp:
  case MovePrevious:
  case MoveDown:
  case MoveNext: {
    const int step = cursorAction == MoveUp || cursorAction == MovePrevious ? -1 : 1;
    const int next = available(row + step, step);
    return next < 0 ? current : rowIndex(next);
  }
  case MovePageUp:
    if (viewport()->height() <= ListItemHeight)
      return moveCursor(MoveUp, {});
    return rowIndex(std::max(0, row - (page - 1)));
  case MovePageDown:
    if (viewport()->height() <= ListItemHeight)
      return moveCursor(MoveDown, {});
    return rowIndex(std::min(count - 1, row + (page - 1)));
  case MoveHome:
    return rowIndex(0);
  case MoveEnd:
    return rowIndex(count - 1);
  case MoveLeft:
  case MoveRight:
    // The rows span the whole width: nothing lies beside the current one.
    break;
  }
  return current;
}

int NameListView::horizontalOffset() const
{
  return 0;
}

int NameListView::verticalOffset() const
{
  return verticalScrollBar()->value() * ListItemHeight;
}

bool NameListView::isIndexHidden(const QModelIndex &) const
{
  return false;
}

void NameListView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
  if (!selectionModel())
    return;
  laidOut();
  // The corners, whichever way round: a press makes its rectangle from the row's centre to the
  // pressed point, which may lie above it.
  const int left = std::min(rect.left(), rect.right());
  const int right = std::max(rect.left(), rect.right());
  const int top = rowAtY(std::min(rect.top(), rect.bottom()));
  const int bottom = rowAtY(std::max(rect.top(), rect.bottom()));
  QItemSelection selection;
  if (top >= 0 && bottom >= 0 && right >= 0 && left < viewport()->width())
    selection.select(rowIndex(top), rowIndex(bottom));
  selectionModel()->select(selection, command);
}

QRegion NameListView::visualRegionForSelection(const QItemSelection &selection) const
{
  QRegion region;
  const QRect area = viewport()->rect();
  for (const QItemSelectionRange &range : selection) {
    if (!range.isValid() || range.parent() != rootIndex() || range.left() > 0)
      continue;
    const QRect rect = visualRect(rowIndex(range.top())).united(visualRect(rowIndex(range.bottom())));
    if (rect.intersects(area))
      region += rect.intersected(area);
  }
  return region;
}

void NameListView::initViewItemOption(QStyleOptionViewItem *option) const
{
  QAbstractItemView::initViewItemOption(option);
  const int icon = style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, this);
  option->decorationSize = QSize(icon, icon);
  option->decorationPosition = QStyleOptionViewItem::Left;
}

void NameListView::updateGeometries()
{
  QScrollBar *bar = verticalScrollBar();
  const int count = rowCount();
  if (geometry().isEmpty() || count <= 0 || model()->columnCount(rootIndex()) <= 0) {
    bar->setRange(0, 0);
  } else {
    // A page is the rows the viewport holds whole, or all of them where they fit.
    const int height = viewport()->height();
    const int page = qint64(count) * ListItemHeight <= height ? count : height / ListItemHeight;
    bar->setSingleStep(1);
    bar->setPageStep(page);
    bar->setRange(0, count - page);
  }
  horizontalScrollBar()->setRange(0, 0);
  QAbstractItemView::updateGeometries();
  // Shows or hides the scroll bar now, not on the queued range signal: QListView does too, and
  // the rows are painted at the width that goes with the bar.
  setViewportMargins(viewportMargins());
}

void NameListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
  // The first row shown stays the same row number, as in QListView.
  scheduleDelayedItemsLayout();
  QAbstractItemView::rowsInserted(parent, start, end);
}

void NameListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
  scheduleDelayedItemsLayout();
  QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
}

void NameListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
  NameListFocusMoved(this, current);
  QAbstractItemView::currentChanged(current, previous);
}

void NameListView::focusInEvent(QFocusEvent *e)
{
  QAbstractItemView::focusInEvent(e);
  // Screen readers hear of the row the keys move from, not only of the list. Told once the list's
  // own focus has been told, which Qt does after this returns: the last one told is what is read.
  QMetaObject::invokeMethod(this, [this] { NameListFocusMoved(this, currentIndex()); }, Qt::QueuedConnection);
}

void NameListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
  NameListSelectionChanged(this, selected, deselected);
  QAbstractItemView::selectionChanged(selected, deselected);
}

void NameListView::scrollContentsBy(int, int dy)
{
  viewport()->scroll(0, dy * ListItemHeight);
}

void NameListView::paintEvent(QPaintEvent *e)
{
  const int count = rowCount();
  if (count <= 0 || !itemDelegate())
    return;
  // Only the rows that meet the damaged part of the viewport.
  const QRect area = e->rect();
  const int first = std::max(0, (area.top() + verticalOffset()) / ListItemHeight);
  const int last = std::min(count - 1, (area.bottom() + verticalOffset()) / ListItemHeight);
  if (first > last)
    return;

  QStyleOptionViewItem option;
  initViewItemOption(&option);
  const QStyle::State state = option.state;
  const bool enabled = state & QStyle::State_Enabled;
  const QModelIndex current = currentIndex();
  const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
  QItemSelectionModel *selection = selectionModel();
  QPainter painter(viewport());
  for (int row = first; row <= last; ++row) {
    const QModelIndex index = rowIndex(row);
    option.rect = visualRect(index);
    option.state = state;
    if (selection && selection->isSelected(index))
      option.state |= QStyle::State_Selected;
    if (enabled) {
      QPalette::ColorGroup group = QPalette::Normal;
      if (!(model()->flags(index) & Qt::ItemIsEnabled)) {
        option.state &= ~QStyle::State_Enabled;
        group = QPalette::Disabled;
      }
      option.palette.setCurrentColorGroup(group);
    }
    if (focus && index == current)
      option.state |= QStyle::State_HasFocus;
    option.state.setFlag(QStyle::State_MouseOver, index == hover);
    itemDelegate()->paint(&painter, option, index);
  }
}

bool NameListView::viewportEvent(QEvent *e)
{
  // The item under the mouse, for the styles that draw it.
  switch (e->type()) {
  case QEvent::HoverEnter:
  case QEvent::HoverMove:
    hover = indexAt(static_cast<QHoverEvent *>(e)->position().toPoint());
    break;
  case QEvent::HoverLeave:
  case QEvent::Leave:
    hover = QModelIndex();
    break;
  default:
    break;
  }
  return QAbstractItemView::viewportEvent(e);
}

void NameListView::mousePressEvent(QMouseEvent *e)
{
  // The right and middle buttons leave the selection where it is.
  if (e->button() != Qt::LeftButton) {
    e->accept();
    return;
  }
  QAbstractItemView::mousePressEvent(e);
  ++leftPresses;
  emit leftPressed();
}

void NameListView::mouseDoubleClickEvent(QMouseEvent *e)
{
  if (e->button() != Qt::LeftButton) {
    e->accept();
    return;
  }
  // The view may treat the second press as a first one and report it itself.
  const int before = leftPresses;
  QAbstractItemView::mouseDoubleClickEvent(e);
  if (leftPresses == before)
    emit leftPressed();
}

void NameListView::keyPressEvent(QKeyEvent *e)
{
  const QChar ch = TypedChar(e);
  if (!ch.isNull())
    emit keyPressed(ch);
  QAbstractItemView::keyPressEvent(e);
}
