#include "namelistaccess.h"

#include "fields.h"
#include "namelistview.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

// One row of the list, a cell of a table of one column. It follows its item while rows come and
// go above it, and stops being valid when the item is removed or the model reset.
class RowAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
  RowAccessible(QAbstractItemView *view, const QModelIndex &index) : view(view), index(index) {}

  bool isValid() const override { return view && index.isValid() && index.model() == view->model(); }
  int row() const { return isValid() ? index.row() : -1; }

  QObject *object() const override { return nullptr; }
  QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(view); }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }

  void *interface_cast(QAccessible::InterfaceType t) override
  {
    return t == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
  }
  bool isSelected() const override
  {
    return isValid() && view->selectionModel() && view->selectionModel()->isSelected(index);
  }
  QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return 0; }
  int rowIndex() const override { return row(); }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface *table() const override { return parent(); }

  QString text(QAccessible::Text t) const override
  {
    if (!isValid())
      return {};
    switch (t) {
    case QAccessible::Name: {
      const QString name = index.data(Qt::AccessibleTextRole).toString();
      return name.isEmpty() ? index.data(Qt::DisplayRole).toString() : name;
    }
    case QAccessible::Description:
      return index.data(Qt::AccessibleDescriptionRole).toString();
    default:
      return {};
    }
  }
  // The names are not edited in the list.
  void setText(QAccessible::Text, const QString &) override {}

  QRect rect() const override
  {
    if (!isValid())
      return {};
    const QRect rect = view->visualRect(index);
    return rect.isNull() ? rect : rect.translated(view->viewport()->mapToGlobal(QPoint(0, 0)));
  }

  QAccessible::State state() const override
  {
    QAccessible::State state;
    if (!isValid())
      return state;
    // A row scrolled out of the list is there but not shown, as a QListView's row.
    const QRect shown(view->mapToGlobal(QPoint(0, 0)), view->size());
    if (!shown.intersects(rect()))
      state.invisible = true;
    if (isSelected())
      state.selected = true;
    if (view->hasFocus() && view->currentIndex() == index)
      state.focused = true;
    if (index.flags() & Qt::ItemIsSelectable) {
      state.selectable = true;
      state.focusable = true;
      state.multiSelectable = view->selectionMode() == QAbstractItemView::MultiSelection;
      state.extSelectable = view->selectionMode() == QAbstractItemView::ExtendedSelection;
    }
    return state;
  }

private:
  QPointer<QAbstractItemView> view;
  QPersistentModelIndex index;
};

// The list: its children are the rows of the model under the root, made only when asked for and
// kept by row number, so that a list of a million names costs no more than the rows read. As a
// table it has one column, which nothing here walks either.
class ListAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
  explicit ListAccessible(QAbstractItemView *view) : QAccessibleWidget(view, QAccessible::List) {}
  ~ListAccessible() override { dropRows(); }

  QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(widget()); }

  // As a QListView's interface: the widget's description, and its name for any other text.
  QString text(QAccessible::Text t) const override
  {
    return t == QAccessible::Description ? view()->accessibleDescription() : view()->accessibleName();
  }

  int childCount() const override
  {
    const QAbstractItemModel *model = view()->model();
    if (!model || model->columnCount(view()->rootIndex()) <= 0)
      return 0;
    return model->rowCount(view()->rootIndex());
  }

  QAccessibleInterface *child(int row) const override
  {
    if (row < 0 || row >= childCount())
      return nullptr;
    keepUp();
    const auto known = rows.constFind(row);
    if (known != rows.constEnd()) {
      if (QAccessibleInterface *iface = QAccessible::accessibleInterface(*known))
        return iface;
      // A client deleted it: a new one takes its place.
      rows.remove(row);
    }
    const QModelIndex index = rowIndex(row);
    if (!index.isValid())
      return nullptr;
    auto *iface = new RowAccessible(view(), index);
    rows.insert(row, QAccessible::registerAccessibleInterface(iface));
    return iface;
  }

  int indexOfChild(const QAccessibleInterface *child) const override
  {
    const auto *row = dynamic_cast<const RowAccessible *>(child);
    if (!row || row->parent() != this)
      return -1;
    return row->row();
  }

  // Only a row shown there: those scrolled out lie beyond the viewport's edges.
  QAccessibleInterface *childAt(int x, int y) const override
  {
    const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
    if (!view()->viewport()->rect().contains(at))
      return nullptr;
    const QModelIndex index = view()->indexAt(at);
    return isListRow(index) ? child(index.row()) : nullptr;
  }

  // The current row, as for a QListView, focused or not.
  QAccessibleInterface *focusChild() const override
  {
    const QModelIndex current = view()->currentIndex();
    return isListRow(current) ? child(current.row()) : nullptr;
  }

  void *interface_cast(QAccessible::InterfaceType t) override
  {
    if (t == QAccessible::TableInterface)
      return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QAccessibleInterface *caption() const override { return nullptr; }
  QAccessibleInterface *summary() const override { return nullptr; }
  QAccessibleInterface *cellAt(int row, int column) const override { return column == 0 ? child(row) : nullptr; }
  QString columnDescription(int column) const override { return header(column, Qt::Horizontal); }
  QString rowDescription(int row) const override { return header(row, Qt::Vertical); }
  // The list shows the first column only, rows or none.
  int columnCount() const override
  {
    const QAbstractItemModel *model = view()->model();
    return model && model->columnCount(view()->rootIndex()) > 0 ? 1 : 0;
  }
  int rowCount() const override { return childCount(); }

  int selectedCellCount() const override
  {
    int count = 0;
    for (const QItemSelectionRange &range : rowRanges())
      count += range.height();
    return count;
  }
  QList<QAccessibleInterface *> selectedCells() const override
  {
    QList<QAccessibleInterface *> cells;
    for (const int row : selectedRows())
      cells << child(row);
    return cells;
  }
  QList<int> selectedRows() const override
  {
    QList<int> rows;
    for (const QItemSelectionRange &range : rowRanges()) {
      for (int row = range.top(); row <= range.bottom(); ++row)
        rows << row;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  int selectedRowCount() const override { return selectedCellCount(); }
  bool isRowSelected(int row) const override
  {
    const QModelIndex index = rowIndex(row);
    return index.isValid() && view()->selectionModel() && view()->selectionModel()->isSelected(index);
  }
  // The column is selected when every row is.
  bool isColumnSelected(int column) const override
  {
    return column == 0 && rowCount() > 0 && selectedCellCount() == rowCount();
  }
  int selectedColumnCount() const override { return isColumnSelected(0) ? 1 : 0; }
  QList<int> selectedColumns() const override { return isColumnSelected(0) ? QList<int>{0} : QList<int>(); }

  // As a QListView's interface: a single selection moves, a contiguous one stays in one piece.
  bool selectRow(int row) override
  {
    const QModelIndex index = rowIndex(row);
    QItemSelectionModel *selection = view()->selectionModel();
    if (!index.isValid() || !selection)
      return false;
    switch (view()->selectionMode()) {
    case QAbstractItemView::NoSelection:
      return false;
    case QAbstractItemView::SingleSelection:
      view()->clearSelection();
      break;
    case QAbstractItemView::ContiguousSelection:
      if (!isRowSelected(row - 1) && !isRowSelected(row + 1))
        view()->clearSelection();
      break;
    default:
      break;
    }
    selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
  }
  // The only selected row of a single or contiguous selection stays: its user could not do that.
  // A contiguous one loses the rows below too, so as to stay in one piece.
  bool unselectRow(int row) override
  {
    const QModelIndex index = rowIndex(row);
    QItemSelectionModel *selection = view()->selectionModel();
    if (!index.isValid() || !selection || (onePiece() && selectedCellCount() == 1))
      return false;
    QItemSelection rows(index, index);
    if (view()->selectionMode() == QAbstractItemView::ContiguousSelection
        && (row == 0 || isRowSelected(row - 1)) && isRowSelected(row + 1))
      rows = QItemSelection(index, rowIndex(rowCount() - 1));
    selection->select(rows, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
  }
  // The column is every row: a single selection of more than one row cannot take it.
  bool selectColumn(int column) override
  {
    const int rows = rowCount();
    QItemSelectionModel *selection = view()->selectionModel();
    const auto mode = view()->selectionMode();
    if (column != 0 || rows == 0 || !selection || mode == QAbstractItemView::NoSelection
        || (mode == QAbstractItemView::SingleSelection && rows > 1))
      return false;
    if (onePiece())
      view()->clearSelection();
    selection->select(QItemSelection(rowIndex(0), rowIndex(rows - 1)),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
  }
  bool unselectColumn(int column) override
  {
    if (column != 0 || !view()->selectionModel() || (onePiece() && isColumnSelected(0)))
      return false;
    view()->clearSelection();
    return true;
  }

  // Sent by the view while a screen reader listens; the model's own signals already told.
  void modelChange(QAccessibleTableModelChangeEvent *) override { changed = true; }

private:
  QModelIndex rowIndex(int row) const
  {
    const QAbstractItemModel *model = view()->model();
    return model && row >= 0 && columnCount() > 0 ? model->index(row, 0, view()->rootIndex()) : QModelIndex();
  }

  QString header(int section, Qt::Orientation orientation) const
  {
    const QAbstractItemModel *model = view()->model();
    return model ? model->headerData(section, orientation).toString() : QString();
  }

  bool onePiece() const
  {
    return view()->selectionMode() == QAbstractItemView::SingleSelection
           || view()->selectionMode() == QAbstractItemView::ContiguousSelection;
  }

  // The selection's ranges within the list's column, without listing their indexes.
  QItemSelection rowRanges() const
  {
    QItemSelection ranges;
    if (!view()->selectionModel())
      return ranges;
    for (const QItemSelectionRange &range : view()->selectionModel()->selection()) {
      if (range.isValid() && range.parent() == view()->rootIndex() && range.left() == 0)
        ranges << range;
    }
    return ranges;
  }

  bool isListRow(const QModelIndex &index) const
  {
    return index.isValid() && index.model() == view()->model() && index.parent() == view()->rootIndex()
           && index.column() == 0;
  }

  // Brings the rows kept up to the model's changes since the last look: a row's interface follows
  // its item to the row it has now; one whose item went is deleted, so that no number leads to a
  // wrong row. Another model or root drops them all.
  void keepUp() const
  {
    QAbstractItemModel *model = view()->model();
    if (model != watched || view()->rootIndex() != watchedRoot) {
      dropRows();
      watch(model);
      return;
    }
    if (!changed)
      return;
    changed = false;
    QHash<int, QAccessible::Id> kept;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
      const auto *row = static_cast<RowAccessible *>(QAccessible::accessibleInterface(it.value()));
      if (row && row->row() >= 0)
        kept.insert(row->row(), it.value());
      else if (row)
        QAccessible::deleteAccessibleInterface(it.value());
    }
    rows = kept;
  }

  // The model's changes only mark the rows for a look on the next question: a long run of
  // changes with no client asking costs nothing here.
  void watch(QAbstractItemModel *model) const
  {
    watcher = std::make_unique<QObject>();
    watched = model;
    watchedRoot = view()->rootIndex();
    changed = false;
    if (!model)
      return;
    const auto mark = [this] { changed = true; };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, watcher.get(), mark);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, watcher.get(), mark);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, watcher.get(), mark);
    QObject::connect(model, &QAbstractItemModel::modelReset, watcher.get(), mark);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, watcher.get(), mark);
  }

  void dropRows() const
  {
    for (const QAccessible::Id id : std::as_const(rows))
      QAccessible::deleteAccessibleInterface(id);
    rows.clear();
  }

  mutable QHash<int, QAccessible::Id> rows;
  mutable QPointer<QAbstractItemModel> watched;
  mutable QPersistentModelIndex watchedRoot;
  mutable bool changed = false;
  mutable std::unique_ptr<QObject> watcher;
};

QAccessibleInterface *nameListFactory(const QString &className, QObject *object)
{
  if (className != QLatin1String(NameListView::staticMetaObject.className()))
    return nullptr;
  auto *view = qobject_cast<NameListView *>(object);
  return view ? new ListAccessible(view) : nullptr;
}

void sendRowEvent(QAbstractItemView *view, QAccessible::Event type, int row)
{
  if (row < 0)
    return;
  QAccessibleEvent event(view, type);
  event.setChild(row);
  QAccessible::updateAccessibility(&event);
}

// The first row of a selection, or -1; without the list of all its indexes.
int firstRow(const QItemSelection &selection)
{
  return selection.isEmpty() || !selection.first().isValid() ? -1 : selection.first().top();
}

}  // namespace

void InstallNameListAccess()
{
  static const bool installed = [] {
    QAccessible::installFactory(nameListFactory);
    return true;
  }();
  Q_UNUSED(installed);
}

void NameListFocusMoved(QAbstractItemView *view, const QModelIndex &current)
{
  // As QListView: events go nowhere while no screen reader listens, and asking for the row's
  // interface would only make one.
  if (QAccessible::isActive() && current.isValid() && view->hasFocus())
    sendRowEvent(view, QAccessible::Focus, current.row());
}

void NameListSelectionChanged(QAbstractItemView *view, const QItemSelection &selected,
                              const QItemSelection &deselected)
{
  if (!QAccessible::isActive())
    return;
  // The first row of each, as QListView tells.
  sendRowEvent(view, QAccessible::SelectionAdd, firstRow(selected));
  sendRowEvent(view, QAccessible::SelectionRemove, firstRow(deselected));
}
