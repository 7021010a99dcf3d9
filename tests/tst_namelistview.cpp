// The name list's view: it must look and act as the QListView it replaced (set up the same way
// and painting with the same delegate, that list is the reference here), and keep doing so with
// a million rows, where nothing may walk the rows.

#include "fields.h"
#include "forms.h"
#include "namelistview_fixture.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <memory>

namespace {

// The key's name; QTest::toString hands out a string of its own to free.
QString keyName(Qt::Key key)
{
  const std::unique_ptr<char[]> name(QTest::toString(key));
  return QString::fromLatin1(name.get());
}

// What a user can tell of a list: the first row shown, how far it scrolls, the current and the
// selected rows.
QString seen(QAbstractItemView *v)
{
  const QScrollBar *bar = v->verticalScrollBar();
  QStringList selected;
  for (const QModelIndex &index : v->selectionModel()->selectedRows())
    selected << QString::number(index.row());
  return QStringLiteral("first %1 of 0..%2, page %3, bar %4, current %5, selected [%6]")
      .arg(bar->value())
      .arg(bar->maximum())
      .arg(bar->pageStep())
      .arg(bar->isVisible() ? "shown" : "hidden")
      .arg(v->currentIndex().row())
      .arg(selected.join(' '));
}

// The two lists' pictures match, or the first pixel where they do not.
QString pictureDifference(QWidget *a, QWidget *b)
{
  const QImage one = a->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QImage two = b->grab().toImage().convertToFormat(QImage::Format_RGB32);
  if (one.size() != two.size())
    return QStringLiteral("sizes differ");
  for (int y = 0; y < one.height(); ++y) {
    for (int x = 0; x < one.width(); ++x) {
      if (one.pixel(x, y) != two.pixel(x, y))
        return QStringLiteral("pixel (%1, %2): %3 against %4")
            .arg(x).arg(y).arg(one.pixel(x, y), 0, 16).arg(two.pixel(x, y), 0, 16);
    }
  }
  return {};
}

void sendWheel(QWidget *viewport, int angle)
{
  // The point lies inside the viewport. With an empty pixel delta the view has only the angle to
  // go by: 120 is one notch of a usual wheel, and a negative angle scrolls down.
  const QPointF at(10, 10);
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}


// The data table carries these as int. RemoveEndAtBottom starts from the bottom of the list and
// FillEmpty from a list without rows; the others start with row 40 at the top of 100.
enum Change { InsertAbove, RemoveAbove, InsertBelow, RemoveEndAtBottom, ResetFewer, ResetEmpty, RemoveAll, FillEmpty };

}  // namespace

// The cases before largeScrollTo compare the view with the reference list after the same steps.
// The large ones drop the reference and compare with numbers worked out from Large, Page and the
// 14-pixel row.
class TestNameListView : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();

  void looksLikeAList_data();
  void looksLikeAList();
  void keysMoveAsInAList_data();
  void keysMoveAsInAList();
  void scrollToAsInAList_data();
  void scrollToAsInAList();
  void modelChangesAsInAList_data();
  void modelChangesAsInAList();
  void wheelScrollsAsInAList();
  void emptyModel();

  void largeScrollTo_data();
  void largeScrollTo();
  void largeKeys();
  void largeClick_data();
  void largeClick();
  void largeRowsChangedAbove();
};

void TestNameListView::initTestCase()
{
  InstallLook();
}

void TestNameListView::looksLikeAList_data()
{
  QTest::addColumn<int>("first");
  QTest::addColumn<int>("selected");
  QTest::addColumn<bool>("focused");
  QTest::newRow("top, first row selected") << 0 << 0 << false;
  QTest::newRow("top, focused") << 0 << 3 << true;
  QTest::newRow("middle, nothing selected") << 40 << -1 << false;
  QTest::newRow("middle, focused") << 40 << 45 << true;
  // Page whole rows fit, so row 40 + Page is the first below them and only its upper part is
  // shown.
  QTest::newRow("selection cut by the bottom edge") << 40 << 40 + Page << true;
  QTest::newRow("selection above the view") << 40 << 10 << true;
  QTest::newRow("end, last row focused") << 100 - Page << 99 << true;
}

void TestNameListView::looksLikeAList()
{
  QFETCH(int, first);
  QFETCH(int, selected);
  QFETCH(bool, focused);
  Views views(100);
  QVERIFY(views.exposed());
  // The scroll comes after the current row is set, because a view may scroll to a new current row.
  // In the other order the case with row 10 current might not keep row 40 at the top.
  for (QAbstractItemView *v : views.both()) {
    if (selected >= 0)
      v->selectionModel()->setCurrentIndex(views.at(selected), QItemSelectionModel::ClearAndSelect);
    v->scrollTo(views.at(first), QAbstractItemView::PositionAtTop);
  }
  QCOMPARE(seen(&views.view), seen(&views.reference));
  if (!focused) {
    QCOMPARE(pictureDifference(&views.view, &views.reference), QString());
    return;
  }
  // One list has the focus at a time: each is pictured while it has it.
  focusOn(&views.view);
  const QImage view = views.view.grab().toImage();
  focusOn(&views.reference);
  QCOMPARE(views.reference.grab().toImage(), view);
}

void TestNameListView::keysMoveAsInAList_data()
{
  QTest::addColumn<int>("viewportHeight");
  // The list's height less its frame of 2 pixels above and below. The other heights hold 5, 2, 1
  // and 0 whole rows, which is what a page step depends on: 2 * 14 + 5 = 33 pixels hold two.
  QTest::newRow("the program's list") << ListSize.height() - 4;
  QTest::newRow("whole rows exactly") << 5 * 14;
  QTest::newRow("two rows and a part") << 2 * 14 + 5;
  QTest::newRow("one row and a part") << 14 + 3;
  QTest::newRow("less than a row") << 10;
}

void TestNameListView::keysMoveAsInAList()
{
  QFETCH(int, viewportHeight);
  Views views(100, viewportHeight);
  QVERIFY(views.exposed());
  // The walk runs into both ends and goes on pressing: Down and PageDown after End, Up and PageUp
  // after Home. N carries its text as a typed letter does; the other keys type none.
  const std::pair<Qt::Key, const char *> keys[] = {
      {Qt::Key_PageDown, ""}, {Qt::Key_Down, ""},  {Qt::Key_PageDown, ""}, {Qt::Key_PageDown, ""},
      {Qt::Key_Down, ""},     {Qt::Key_End, ""},   {Qt::Key_Down, ""},     {Qt::Key_PageDown, ""},
      {Qt::Key_Up, ""},       {Qt::Key_PageUp, ""}, {Qt::Key_PageUp, ""},  {Qt::Key_Left, ""},
      {Qt::Key_Right, ""},    {Qt::Key_N, "n"},    {Qt::Key_Home, ""},     {Qt::Key_Up, ""},
      {Qt::Key_PageUp, ""},   {Qt::Key_PageDown, ""}, {Qt::Key_Down, ""},  {Qt::Key_PageUp, ""}};
  // The whole walk is done on one list before the other, since each needs the focus for it. The
  // state depends on all the keys before, so it is noted after each one: the first line that
  // differs names the key where the lists parted.
  const auto trail = [&](QAbstractItemView *v) {
    focusOn(v);
    QStringList states;
    for (const auto &[key, text] : keys) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QLatin1String(text));
      QApplication::sendEvent(v, &press);
      states << keyName(key) + ": " + seen(v);
    }
    return states;
  };
  QCOMPARE(trail(&views.view), trail(&views.reference));
}

void TestNameListView::scrollToAsInAList_data()
{
  QTest::addColumn<int>("viewportHeight");
  QTest::newRow("the program's list") << ListSize.height() - 4;
  QTest::newRow("two rows and a part") << 2 * 14 + 5;
  QTest::newRow("less than a row") << 10;
}

void TestNameListView::scrollToAsInAList()
{
  QFETCH(int, viewportHeight);
  Views views(100, viewportHeight);
  QVERIFY(views.exposed());
  using View = QAbstractItemView;
  for (const View::ScrollHint hint : {View::EnsureVisible, View::PositionAtTop, View::PositionAtBottom,
                                      View::PositionAtCenter}) {
    for (const int start : {0, 40, 99}) {
      for (const int row : {0, 1, 21, 22, 23, 39, 40, 50, 61, 62, 98, 99}) {
        for (QAbstractItemView *v : views.both()) {
          // A scroll bar keeps its value in range, so a start of 99 means the end of the list
          // where the maximum is lower than that.
          v->verticalScrollBar()->setValue(start);
          v->scrollTo(views.at(row), hint);
        }
        const QString where = QStringLiteral("hint %1 from %2 to %3: ").arg(hint).arg(start).arg(row);
        // The case is put before both sides, so that a failure tells which of the 4 * 3 * 12 = 144
        // combinations it was.
        QCOMPARE(where + seen(&views.view), where + seen(&views.reference));
        QCOMPARE(views.view.visualRect(views.at(row)).top(), views.reference.visualRect(views.at(row)).top());
      }
    }
  }
}

void TestNameListView::modelChangesAsInAList_data()
{
  QTest::addColumn<int>("change");
  QTest::newRow("rows inserted above") << int(InsertAbove);
  QTest::newRow("rows removed above") << int(RemoveAbove);
  QTest::newRow("rows inserted below") << int(InsertBelow);
  QTest::newRow("the end removed while at the bottom") << int(RemoveEndAtBottom);
  QTest::newRow("reset to fewer rows") << int(ResetFewer);
  QTest::newRow("reset to none") << int(ResetEmpty);
  QTest::newRow("all rows removed") << int(RemoveAll);
  QTest::newRow("rows inserted into an empty list") << int(FillEmpty);
}

void TestNameListView::modelChangesAsInAList()
{
  QFETCH(int, change);
  Views views(change == FillEmpty ? 0 : 100);
  QVERIFY(views.exposed());
  const int first = change == RemoveEndAtBottom ? 99 : 40;
  for (QAbstractItemView *v : views.both()) {
    // From the middle, row 40 + 10 = 50 becomes current. From the bottom, 99 + 10 would be past
    // the last row, so it is row 95, one of the rows 90 to 99 that are then removed.
    if (change != FillEmpty)
      v->selectionModel()->setCurrentIndex(views.at(first + 10 > 99 ? 95 : first + 10), QItemSelectionModel::ClearAndSelect);
    v->scrollTo(views.at(first), QAbstractItemView::PositionAtTop);
  }
  QCOMPARE(seen(&views.view), seen(&views.reference));
  // Both lists show the one model in views.rows, so a single change reaches both.
  switch (Change(change)) {
  case InsertAbove: views.rows.insert(10, 5); break;
  case RemoveAbove: views.rows.remove(10, 5); break;
  case InsertBelow: views.rows.insert(90, 5); break;
  case RemoveEndAtBottom: views.rows.remove(90, 10); break;
  case ResetFewer: views.rows.reset(30); break;
  case ResetEmpty: views.rows.reset(0); break;
  case RemoveAll: views.rows.remove(0, 100); break;
  case FillEmpty: views.rows.insert(0, 50); break;
  }
  // QListView puts off its layout after a change until the event loop runs; read sooner, its bar
  // could still have the old range.
  QCoreApplication::processEvents();
  QCOMPARE(seen(&views.view), seen(&views.reference));
  QCOMPARE(pictureDifference(&views.view, &views.reference), QString());
}

void TestNameListView::wheelScrollsAsInAList()
{
  Views views(100);
  QVERIFY(views.exposed());
  // Counted in notches of 120, the turns add up to 1, 2, 5, 4, 6 and at last 1 below the top, so
  // turns of several notches and in both directions are compared.
  for (const int angle : {-120, -120, -360, 120, -240, 600}) {
    for (QAbstractItemView *v : views.both())
      sendWheel(v->viewport(), angle);
    QCOMPARE(seen(&views.view), seen(&views.reference));
  }
  QCOMPARE(pictureDifference(&views.view, &views.reference), QString());
}

void TestNameListView::emptyModel()
{
  Views views(0);
  QVERIFY(views.exposed());
  focusOn(&views.view);
  QSignalSpy typed(&views.view, &NameListView::keyPressed);
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_Up, Qt::Key_A})
    QTest::keyClick(&views.view, key);
  // Six keys, one signal: the keys that move through a list are not reported even when there is no
  // row to move to; the letter is.
  QCOMPARE(typed.size(), 1);
  QVERIFY(!views.view.currentIndex().isValid());
  QVERIFY(!views.view.selectionModel()->hasSelection());
  QVERIFY(!views.view.indexAt(QPoint(5, 5)).isValid());
  QCOMPARE(seen(&views.view), seen(&views.reference));
  focusOn(&views.reference);
  // Here the reference has the focus and the view has not, so the focus must leave no mark on a
  // list without rows.
  QCOMPARE(pictureDifference(&views.view, &views.reference), QString());
}

void TestNameListView::largeScrollTo_data()
{
  QTest::addColumn<int>("start");
  QTest::addColumn<int>("row");
  QTest::addColumn<int>("hint");
  QTest::addColumn<int>("top");  // of the row in the viewport
  using View = QAbstractItemView;
  QTest::newRow("last row") << 0 << Large - 1 << int(View::EnsureVisible) << (Page - 1) * 14;
  // The last row cannot get to the top: the bar ends at Large - Page, which leaves it the lowest
  // whole row.
  QTest::newRow("last row at the top") << 0 << Large - 1 << int(View::PositionAtTop) << (Page - 1) * 14;
  // EnsureVisible scrolls no further than it must: a row coming from below ends as the lowest
  // whole one, one from above ends at top 0, and one already shown stays, as in the last case at 5
  // * 14 = 70 pixels.
  QTest::newRow("middle row") << 0 << Large / 2 << int(View::EnsureVisible) << (Page - 1) * 14;
  QTest::newRow("middle row at the top") << 0 << Large / 2 << int(View::PositionAtTop) << 0;
  QTest::newRow("middle row in the centre") << 0 << Large / 2 << int(View::PositionAtCenter) << Page / 2 * 14;
  QTest::newRow("middle row at the bottom") << 0 << Large / 2 << int(View::PositionAtBottom) << (Page - 1) * 14;
  QTest::newRow("first row from the end") << Large << 0 << int(View::EnsureVisible) << 0;
  QTest::newRow("row just above the view") << Large / 2 << Large / 2 - 1 << int(View::EnsureVisible) << 0;
  QTest::newRow("row already shown") << Large / 2 << Large / 2 + 5 << int(View::EnsureVisible) << 5 * 14;
}

void TestNameListView::largeScrollTo()
{
  QFETCH(int, start);
  QFETCH(int, row);
  QFETCH(int, hint);
  QFETCH(int, top);
  Views views(Large);
  views.dropReference();
  QVERIFY(views.exposed());
  NameListView &view = views.view;
  QCOMPARE(view.verticalScrollBar()->maximum(), Large - Page);
  QCOMPARE(view.verticalScrollBar()->pageStep(), Page);
  // A start of Large is over the maximum, so the bar stops at Large - Page.
  view.verticalScrollBar()->setValue(start);
  const QModelIndex index = views.at(row);
  view.scrollTo(index, QAbstractItemView::ScrollHint(hint));
  const QRect rect = view.visualRect(index);
  QCOMPARE(rect, QRect(0, top, view.viewport()->width(), 14));
  QVERIFY(view.viewport()->rect().contains(rect));
  // The row's first and last lines of pixels are the row's; the lines beyond, its neighbours'.
  QCOMPARE(view.indexAt(rect.center()), index);
  QCOMPARE(view.indexAt(rect.topLeft()), index);
  QCOMPARE(view.indexAt(rect.bottomRight()), index);
  // With the row at top 0 this asks for y = -1, above the viewport, and still gets the row before.
  // Row 0 has none before it, and the invalid index then returned has row -1, which is row - 1 as
  // well.
  QCOMPARE(view.indexAt(rect.topLeft() - QPoint(0, 1)).row(), row - 1);
  // Below the last row the viewport has a strip left that belongs to no row.
  QCOMPARE(view.indexAt(rect.bottomLeft() + QPoint(0, 1)).row(), row == Large - 1 ? -1 : row + 1);
  QVERIFY(!view.indexAt(QPoint(view.viewport()->width(), rect.top())).isValid());
}

void TestNameListView::largeKeys()
{
  Views views(Large);
  views.dropReference();
  QVERIFY(views.exposed());
  NameListView &view = views.view;
  focusOn(&view);
  // The focus made the first row current. A page down or up moves by a page less one row: the
  // row left is still shown.
  const std::pair<Qt::Key, int> steps[] = {
      {Qt::Key_Down, 1},         {Qt::Key_End, Large - 1},      {Qt::Key_Down, Large - 1},
      {Qt::Key_PageUp, Large - Page}, {Qt::Key_Up, Large - Page - 1}, {Qt::Key_PageDown, Large - 2},
      {Qt::Key_PageDown, Large - 1},  {Qt::Key_Home, 0},             {Qt::Key_PageUp, 0},
      {Qt::Key_PageDown, Page - 1},   {Qt::Key_Down, Page},          {Qt::Key_Up, Page - 1}};
  // A page moves Page - 1 rows: PageUp from Large - 1 gives Large - Page, and PageDown from Large
  // - Page - 1 gives Large - 2. The next PageDown would pass the end and stops at Large - 1.
  for (const auto &[key, row] : steps) {
    QTest::keyClick(&view, key);
    const QString what = keyName(key);
    QCOMPARE(what + QString::number(view.currentIndex().row()), what + QString::number(row));
    QVERIFY(view.selectionModel()->isRowSelected(row, {}));
    QVERIFY(view.viewport()->rect().contains(view.visualRect(view.currentIndex())));
  }
}

void TestNameListView::largeClick_data()
{
  QTest::addColumn<int>("offset");  // from the row's top
  QTest::addColumn<Qt::MouseButton>("button");
  QTest::addColumn<bool>("selects");
  QTest::newRow("top line") << 0 << Qt::LeftButton << true;
  QTest::newRow("above the centre") << 5 << Qt::LeftButton << true;
  QTest::newRow("centre") << 6 << Qt::LeftButton << true;
  QTest::newRow("bottom line") << 13 << Qt::LeftButton << true;
  QTest::newRow("right button") << 6 << Qt::RightButton << false;
  QTest::newRow("middle button") << 6 << Qt::MiddleButton << false;
}

void TestNameListView::largeClick()
{
  QFETCH(int, offset);
  QFETCH(Qt::MouseButton, button);
  QFETCH(bool, selects);
  Views views(Large);
  views.dropReference();
  QVERIFY(views.exposed());
  NameListView &view = views.view;
  // This row is far from the clicked one and out of view, so it is plain to see whether a button
  // left it current and selected.
  const int before = Large - 10;
  view.selectionModel()->setCurrentIndex(views.at(before), QItemSelectionModel::ClearAndSelect);
  view.scrollTo(views.at(Large / 2), QAbstractItemView::PositionAtTop);
  QSignalSpy pressed(&view, &NameListView::leftPressed);
  const int row = Large / 2 + 3;
  // Row Large / 2 is at the top, so y = 3 * 14 + offset lies in the fourth row shown: 42 is its
  // top line and 55 its bottom line, both in row Large / 2 + 3.
  QTest::mouseClick(view.viewport(), button, {}, QPoint(20, 3 * 14 + offset));
  const int expected = selects ? row : before;
  QCOMPARE(view.currentIndex().row(), expected);
  QCOMPARE(view.selectionModel()->selectedRows().value(0).row(), expected);
  QCOMPARE(pressed.size(), selects ? 1 : 0);
  // A click does not scroll.
  QCOMPARE(view.verticalScrollBar()->value(), Large / 2);
}

void TestNameListView::largeRowsChangedAbove()
{
  Views views(Large);
  views.dropReference();
  QVERIFY(views.exposed());
  NameListView &view = views.view;
  view.scrollTo(views.at(Large - 1));
  views.rows.remove(100, 10);
  QCoreApplication::processEvents();
  QCOMPARE(view.verticalScrollBar()->maximum(), Large - 10 - Page);
  // The bar stood at Large - Page. With 10 rows fewer that is past its new maximum, so it comes
  // down too, and the last row, now Large - 11, is again the lowest whole one.
  QCOMPARE(view.verticalScrollBar()->value(), Large - 10 - Page);
  QCOMPARE(view.indexAt(QPoint(5, (Page - 1) * 14)).row(), Large - 11);
  views.rows.insert(0, 30);
  QCoreApplication::processEvents();
  QCOMPARE(view.verticalScrollBar()->maximum(), Large + 20 - Page);
  // Rows added above do not move the bar: it keeps its number, so the rows now shown are those
  // that stood 30 higher before.
  QCOMPARE(view.verticalScrollBar()->value(), Large - 10 - Page);
}

QTEST_MAIN(TestNameListView)
#include "tst_namelistview.moc"
