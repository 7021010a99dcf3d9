#include "namelistaccess.h"

#include "fields.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

#include <memory>

namespace {

// One row of the list. It follows its item while rows come and go above it, and stops being
// valid when the item is removed or the model reset.
class RowAccessible : public QAccessibleInterface {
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
    const QItemSelectionModel *selection = view->selectionModel();
    if (selection && selection->isSelected(index))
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
// kept by row number, so that a list of a million names costs no more than the rows read.
class ListAccessible : public QAccessibleWidget {
public:
  explicit ListAccessible(QAbstractItemView *view) : QAccessibleWidget(view, QAccessible::List) {}
  ~ListAccessible() override { dropRows(); }

  QAbstractItemView *view() const { return static_cast<QAbstractItemView *>(widget()); }

  // The names a QListView's interface gives: the widget's description, else its name.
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
    const QModelIndex index = view()->model()->index(row, 0, view()->rootIndex());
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

  QAccessibleInterface *childAt(int x, int y) const override
  {
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return isListRow(index) ? child(index.row()) : nullptr;
  }

  // The current row, as for a QListView, focused or not.
  QAccessibleInterface *focusChild() const override
  {
    const QModelIndex current = view()->currentIndex();
    return isListRow(current) ? child(current.row()) : nullptr;
  }

private:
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
