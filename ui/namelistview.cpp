#include "namelistview.h"

#include "fields.h"
#include "namelistaccess.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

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

}  // namespace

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
