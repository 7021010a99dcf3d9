// What screen readers see of the name list: the same list of rows as of the QListView it
// replaced, with a million rows as with a hundred, rows that stay true to the model as it changes,
// and the same events as the keys move through the list.
//
// Qt sends accessibility events only while a screen reader's bus is up: the test runs on Xvfb with
// a private one (with-a11y.sh), and skips the event cases where there is none.

#include "fields.h"
#include "namelistview.h"
#include "forms.h"
#include "namelistview_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QMetaEnum>
#include <QTest>

#include <utility>

namespace {

QString stateText(QAccessible::State state)
{
  QStringList flags;
  const std::pair<bool, const char *> known[] = {
      {bool(state.invisible), "invisible"},     {bool(state.offscreen), "offscreen"},
      {bool(state.disabled), "disabled"},       {bool(state.focusable), "focusable"},
      {bool(state.focused), "focused"},         {bool(state.selectable), "selectable"},
      {bool(state.selected), "selected"},       {bool(state.multiSelectable), "multiSelectable"},
      {bool(state.extSelectable), "extSelectable"}};
  for (const auto &[set, name] : known) {
    if (set)
      flags << QLatin1String(name);
  }
  return flags.join(',');
}

// A screen rectangle as seen from the list's corner: the lists stand apart in the window.
QString placeText(const QRect &rect, const QWidget *list)
{
  if (rect.isNull())
    return QStringLiteral("none");
  const QRect r = rect.translated(-list->mapToGlobal(QPoint(0, 0)));
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString nameOf(const QAccessibleInterface *iface)
{
  return iface ? iface->text(QAccessible::Name) : QStringLiteral("none");
}

// The list as a table: its size and what is selected in it.
QString tableSeen(QAccessibleInterface *list)
{
  QAccessibleTableInterface *table = list->tableInterface();
  if (!table)
    return QStringLiteral("no table");
  QStringList rows;
  for (const int row : table->selectedRows())
    rows << QString::number(row);
  QStringList cells;
  for (const QAccessibleInterface *cell : table->selectedCells())
    cells << nameOf(cell);
  return QStringLiteral("table: %1 x %2, rows [%3] selected, cells [%4], %5 column(s) selected")
      .arg(table->rowCount())
      .arg(table->columnCount())
      .arg(rows.join(' '), cells.join(", "))
      .arg(table->selectedColumnCount());
}

// What a screen reader learns of a list: the list, the given rows, and the rows met going down
// the viewport at the edges of rows.
QStringList accessibleSeen(QAbstractItemView *v, const QList<int> &rows)
{
  QAccessibleInterface *list = QAccessible::queryAccessibleInterface(v);
  QStringList seen{QStringLiteral("list: role %1, %2 rows, name '%3', description '%4', state %5, at %6")
                       .arg(list->role())
                       .arg(list->childCount())
                       .arg(list->text(QAccessible::Name), list->text(QAccessible::Description),
                            stateText(list->state()), placeText(list->rect(), v))};
  for (const int row : rows) {
    QAccessibleInterface *item = list->child(row);
    if (!item) {
      seen << QStringLiteral("row %1: none").arg(row);
      continue;
    }
    seen << QStringLiteral("row %1: role %2, '%3', state %4, at %5, index %6")
                .arg(row)
                .arg(item->role())
                .arg(nameOf(item), stateText(item->state()), placeText(item->rect(), v))
                .arg(list->indexOfChild(item));
    if (const QAccessibleTableCellInterface *cell = item->tableCellInterface()) {
      seen.last() += QStringLiteral(", cell %1,%2%3")
                         .arg(cell->rowIndex())
                         .arg(cell->columnIndex())
                         .arg(cell->isSelected() ? " selected" : "");
    }
  }
  seen << tableSeen(list);
  for (const int y : {0, 13, 14, 5 * 14 - 1, 5 * 14, v->viewport()->height() - 1}) {
    const QPoint at = v->viewport()->mapToGlobal(QPoint(5, y));
    seen << QStringLiteral("at %1: %2").arg(y).arg(nameOf(list->childAt(at.x(), at.y())));
  }
  return seen;
}

QString eventText(QAccessible::Event type, int child)
{
  const char *name = QMetaEnum::fromType<QAccessible::Event>().valueToKey(type);
  return QStringLiteral("%1 of %2").arg(QLatin1String(name)).arg(child);
}

// The accessibility events sent while one lives, kept by object; a screen reader's bridge hears
// none of them meanwhile.
struct AccessEvents {
  static inline QList<std::pair<const QObject *, QString>> sent;
  static void record(QAccessibleEvent *e) { sent.append({e->object(), eventText(e->type(), e->child())}); }
  AccessEvents()
  {
    sent.clear();
    QAccessible::installUpdateHandler(record);
  }
  ~AccessEvents() { QAccessible::installUpdateHandler(nullptr); }
  // The events about this object since the last time.
  QStringList take(const QObject *object)
  {
    QStringList about;
    for (const auto &[from, text] : std::exchange(sent, {})) {
      if (from == object)
        about << text;
    }
    return about;
  }
};

}  // namespace

class TestNameListAccess : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();

  void accessibleAsInAList_data();
  void accessibleAsInAList();
  void tableSelectsAsInAList_data();
  void tableSelectsAsInAList();
  void accessibleLarge();
  void accessibleRowsFollowChanges_data();
  void accessibleRowsFollowChanges();
  void eventsAsInAList();
  void eventsLarge();
};

void TestNameListAccess::initTestCase()
{
  InstallLook();
  // The bridge to the bus comes up from the event loop, where there is a bus.
  if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 20000))  // at once where there is a bus
    qInfo("No accessibility bus: the event cases skip");
}

void TestNameListAccess::accessibleAsInAList_data()
{
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("first");
  QTest::addColumn<int>("current");
  QTest::addColumn<bool>("focused");
  QTest::newRow("top, nothing current") << 100 << 0 << -1 << false;
  QTest::newRow("top, a current row") << 100 << 0 << 3 << false;
  QTest::newRow("middle, focused") << 100 << 40 << 45 << true;
  QTest::newRow("current row above the view") << 100 << 40 << 10 << true;
  QTest::newRow("end, last row focused") << 100 << 100 - Page << 99 << true;
  QTest::newRow("fewer rows than the view holds") << 3 << 0 << 2 << true;
  QTest::newRow("no rows") << 0 << 0 << -1 << true;
}

void TestNameListAccess::accessibleAsInAList()
{
  QFETCH(int, count);
  QFETCH(int, first);
  QFETCH(int, current);
  QFETCH(bool, focused);
  Views views(count);
  QVERIFY(views.exposed());
  for (QAbstractItemView *v : views.both()) {
    v->setAccessibleName(QStringLiteral("Names"));
    v->setAccessibleDescription(QStringLiteral("The entries"));
    if (current >= 0)
      v->selectionModel()->setCurrentIndex(views.at(current), QItemSelectionModel::ClearAndSelect);
    v->scrollTo(views.at(first), QAbstractItemView::PositionAtTop);
  }
  // The first rows, the first and last shown, the first hidden below, the current and the last.
  QList<int> rows;
  for (const int row : {0, 1, first, first + Page - 1, first + Page, current, count - 1}) {
    if (row >= 0 && row < count && !rows.contains(row))
      rows << row;
  }
  if (!focused) {
    // QListView's current row says it has the focus while the list has not; ours says so only
    // while the keys go to it.
    QStringList reference = accessibleSeen(&views.reference, rows);
    reference.replaceInStrings(QStringLiteral("focusable,focused,"), QStringLiteral("focusable,"));
    QCOMPARE(accessibleSeen(&views.view, rows), reference);
    return;
  }
  focusOn(&views.view);
  const QStringList view = accessibleSeen(&views.view, rows);
  focusOn(&views.reference);
  QCOMPARE(view, accessibleSeen(&views.reference, rows));
}

void TestNameListAccess::tableSelectsAsInAList_data()
{
  QTest::addColumn<int>("mode");
  QTest::newRow("single, as the program's") << int(QAbstractItemView::SingleSelection);
  QTest::newRow("contiguous") << int(QAbstractItemView::ContiguousSelection);
  QTest::newRow("multiple") << int(QAbstractItemView::MultiSelection);
  QTest::newRow("none") << int(QAbstractItemView::NoSelection);
}

void TestNameListAccess::tableSelectsAsInAList()
{
  QFETCH(int, mode);
  Views views(30);
  const auto trail = [&](QAbstractItemView *v) {
    v->setSelectionMode(QAbstractItemView::SelectionMode(mode));
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(v)->tableInterface();
    QStringList trail;
    const auto step = [&](const char *what, int at, bool done) {
      trail << QStringLiteral("%1 %2: %3; ").arg(QLatin1String(what)).arg(at).arg(done)
                   + tableSeen(QAccessible::queryAccessibleInterface(v));
    };
    for (const int row : {3, 4, 5, 10, 29})
      step("select row", row, table->selectRow(row));
    for (const int row : {4, 29, 3, 10, 5})
      step("unselect row", row, table->unselectRow(row));
    step("select column", 0, table->selectColumn(0));
    step("unselect row", 7, table->unselectRow(7));
    step("unselect column", 0, table->unselectColumn(0));
    step("select row", 30, table->selectRow(30));
    return trail;
  };
  QCOMPARE(trail(&views.view), trail(&views.reference));
}

void TestNameListAccess::accessibleLarge()
{
  Views views(Large);
  views.dropReference();
  QVERIFY(views.exposed());
  NameListView &view = views.view;
  view.scrollTo(views.at(Large / 2), QAbstractItemView::PositionAtTop);
  view.selectionModel()->setCurrentIndex(views.at(Large / 2 + 1), QItemSelectionModel::ClearAndSelect);
  focusOn(&view);
  views.rows.reads = 0;
  QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&view);
  QCOMPARE(list->role(), QAccessible::List);
  QCOMPARE(list->childCount(), Large);
  QVERIFY(!list->child(-1));
  QVERIFY(!list->child(Large));
  const QString focusable = QStringLiteral("focusable,selectable");
  const QString hidden = QStringLiteral("invisible,") + focusable;
  const int width = view.viewport()->width();
  const std::tuple<int, QString, QString> rows[] = {
      {0, hidden, QStringLiteral("2,%1 %2x14").arg(2 - Large / 2 * 14).arg(width)},
      {Large / 2, focusable, QStringLiteral("2,2 %1x14").arg(width)},
      {Large / 2 + 1, QStringLiteral("focusable,focused,selectable,selected"), QStringLiteral("2,16 %1x14").arg(width)},
      {Large / 2 + Page - 1, focusable, QStringLiteral("2,%1 %2x14").arg(2 + (Page - 1) * 14).arg(width)},
      // The row below the whole ones is partly shown.
      {Large / 2 + Page, focusable, QStringLiteral("2,%1 %2x14").arg(2 + Page * 14).arg(width)},
      {Large / 2 + Page + 1, hidden, QStringLiteral("2,%1 %2x14").arg(2 + (Page + 1) * 14).arg(width)},
      {Large - 1, hidden, QStringLiteral("2,%1 %2x14").arg(2 + (Large / 2 - 1) * 14).arg(width)}};
  for (const auto &[row, state, place] : rows) {
    QAccessibleInterface *item = list->child(row);
    QVERIFY(item);
    const QString seen = QStringLiteral("row %1: '%2', %3, at %4, index %5")
                             .arg(row)
                             .arg(nameOf(item), stateText(item->state()), placeText(item->rect(), &view))
                             .arg(list->indexOfChild(item));
    QCOMPARE(seen, QStringLiteral("row %1: 'Name %1', %2, at %3, index %1").arg(row).arg(state, place));
    QCOMPARE(item->parent(), list);
  }
  const QPoint at = view.viewport()->mapToGlobal(QPoint(5, 3 * 14 + 7));
  QCOMPARE(nameOf(list->childAt(at.x(), at.y())), QStringLiteral("Name %1").arg(Large / 2 + 3));
  // The list's bottom edge covers the rest of the row cut there.
  const QPoint edge = view.mapToGlobal(QPoint(20, view.height() - 1));
  QCOMPARE(nameOf(list->childAt(edge.x(), edge.y())), QStringLiteral("none"));
  QCOMPARE(nameOf(list->focusChild()), QStringLiteral("Name %1").arg(Large / 2 + 1));
  // A few reads for each row asked about; none for the rows between.
  QVERIFY2(views.rows.reads < 100, qPrintable(QString::number(views.rows.reads)));
}

enum RowChange { RowsInsertedAbove, RowsRemovedAbove, TheRowRemoved, RowsInsertedBelow, ModelReset };

void TestNameListAccess::accessibleRowsFollowChanges_data()
{
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("change");
  QTest::addColumn<int>("shift");  // where the row's item goes; 0 where it goes away
  for (const int count : {100, Large}) {
    const QByteArray size = count == Large ? " of a million" : " of a hundred";
    QTest::newRow("rows inserted above" + size) << count << int(RowsInsertedAbove) << 5;
    QTest::newRow("rows removed above" + size) << count << int(RowsRemovedAbove) << -5;
    QTest::newRow("the row removed" + size) << count << int(TheRowRemoved) << 0;
    QTest::newRow("rows inserted below" + size) << count << int(RowsInsertedBelow) << 0;
    QTest::newRow("model reset" + size) << count << int(ModelReset) << 0;
  }
}

void TestNameListAccess::accessibleRowsFollowChanges()
{
  QFETCH(int, count);
  QFETCH(int, change);
  QFETCH(int, shift);
  Views views(count);
  views.dropReference();
  QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&views.view);
  const int row = count / 2;
  const auto idOf = [&](int r) { return QAccessible::uniqueId(list->child(r)); };
  const QAccessible::Id id = idOf(row);
  const QAccessible::Id below = idOf(row + 1);
  QCOMPARE(idOf(row), id);
  QCOMPARE(idOf(row + 1), below);

  switch (RowChange(change)) {
  case RowsInsertedAbove: views.rows.insert(10, 5); break;
  case RowsRemovedAbove: views.rows.remove(10, 5); break;
  case TheRowRemoved: views.rows.remove(row, 1); break;
  case RowsInsertedBelow: views.rows.insert(row + 10, 5); break;
  case ModelReset: views.rows.reset(count); break;
  }
  const bool gone = change == TheRowRemoved || change == ModelReset;
  // An interface a client holds knows at once that its row went.
  QCOMPARE(QAccessible::accessibleInterface(id)->isValid(), !gone);

  // Each row asked about is that row, whatever was made before.
  for (const int r : {row - 5, row - 1, row, row + 1, row + 5}) {
    QAccessibleInterface *item = list->child(r);
    QCOMPARE(nameOf(item), QStringLiteral("Name %1").arg(r));
    QCOMPARE(list->indexOfChild(item), r);
    QVERIFY(item->isValid());
  }
  if (gone) {
    // Deleted once the list looked again: no number leads to it.
    QVERIFY(!QAccessible::accessibleInterface(id));
  } else {
    QCOMPARE(idOf(row + shift), id);
    QCOMPARE(idOf(row + shift + 1), below);
  }
  if (change == TheRowRemoved)
    QCOMPARE(idOf(row), below);
}

void TestNameListAccess::eventsAsInAList()
{
  if (!QAccessible::isActive())
    QSKIP("No accessibility bus: Qt sends no accessibility events");
  Views views(100);
  QVERIFY(views.exposed());
  const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End,
                          Qt::Key_Up,   Qt::Key_Home, Qt::Key_A};
  const auto trail = [&](QAbstractItemView *v) {
    focusOn(v);
    AccessEvents events;
    QStringList trail;
    for (const Qt::Key key : keys) {
      QTest::keyClick(v, key);
      trail << QLatin1String(QMetaEnum::fromType<Qt::Key>().valueToKey(key)) + ": " + events.take(v).join("; ");
    }
    // The program moves the current row while the focus is elsewhere, as typing a name does.
    focusOn(views.edit);
    events.take(v);
    v->selectionModel()->setCurrentIndex(views.at(50), QItemSelectionModel::ClearAndSelect);
    trail << QStringLiteral("set by the program: ") + events.take(v).join("; ");
    return trail;
  };
  const QStringList view = trail(&views.view);
  QStringList reference = trail(&views.reference);
  // QListView tells of the focus moving there too; a screen reader would then read out the list
  // while the user types in the field. Ours does not.
  reference.last().remove(QStringLiteral("; ") + eventText(QAccessible::Focus, 50));
  QCOMPARE(view, reference);
  // The events name rows that a screen reader can read.
  QVERIFY(view.first().contains(eventText(QAccessible::Focus, 1)));
}

void TestNameListAccess::eventsLarge()
{
  if (!QAccessible::isActive())
    QSKIP("No accessibility bus: Qt sends no accessibility events");
  Views views(Large);
  views.dropReference();
  QVERIFY(views.exposed());
  NameListView &view = views.view;
  focusOn(&view);
  AccessEvents events;
  // The focus made the first row current, not selected.
  const std::tuple<Qt::Key, int, int> steps[] = {{Qt::Key_Down, -1, 1},
                                                 {Qt::Key_End, 1, Large - 1},
                                                 {Qt::Key_PageUp, Large - 1, Large - Page},
                                                 {Qt::Key_Home, Large - Page, 0}};
  for (const auto &[key, from, to] : steps) {
    QTest::keyClick(&view, key);
    QStringList expected{eventText(QAccessible::SelectionAdd, to), eventText(QAccessible::Focus, to)};
    if (from >= 0)
      expected.insert(1, eventText(QAccessible::SelectionRemove, from));
    QCOMPARE(events.take(&view), expected);
    QAccessibleEvent focus(&view, QAccessible::Focus);
    focus.setChild(to);
    QAccessibleInterface *row = focus.accessibleInterface();
    QCOMPARE(nameOf(row), QStringLiteral("Name %1").arg(to));
    QVERIFY(row->state().focused);
  }
}

QTEST_MAIN(TestNameListAccess)
#include "tst_namelistview_access.moc"
