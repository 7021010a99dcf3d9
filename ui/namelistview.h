#pragma once

#include <QChar>
#include <QAbstractItemView>
#include <QPersistentModelIndex>

// The name list: only the left button selects; reports left presses after the selection moved,
// and typed characters.
// A single column of fixed-height rows, laid out by arithmetic: a list of a million names costs
// no more to show, scroll or select in than a short one (QListView walks every row on layout).
// It looks and behaves as a QListView in list mode with uniform item sizes: the scroll bar counts
// rows, rows span the viewport's width, the keys move the current row as there; screen readers
// see a list of rows (namelistaccess.h).
class NameListView : public QAbstractItemView {
  Q_OBJECT
public:
  explicit NameListView(QWidget *parent = nullptr);

  QRect visualRect(const QModelIndex &index) const override;
  void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
  QModelIndex indexAt(const QPoint &point) const override;

signals:
  void leftPressed();
  void keyPressed(QChar ch);  // Enter is QChar(13)

protected:
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
  int horizontalOffset() const override;
  int verticalOffset() const override;
  bool isIndexHidden(const QModelIndex &index) const override;
  void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
  QRegion visualRegionForSelection(const QItemSelection &selection) const override;
  void initViewItemOption(QStyleOptionViewItem *option) const override;
  void updateGeometries() override;
  void rowsInserted(const QModelIndex &parent, int start, int end) override;
  void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
  void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
  void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
  void scrollContentsBy(int dx, int dy) override;
  void paintEvent(QPaintEvent *e) override;
  bool viewportEvent(QEvent *e) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseDoubleClickEvent(QMouseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  void focusInEvent(QFocusEvent *e) override;

private:
  int rowCount() const;
  bool isListRow(const QModelIndex &index) const;
  QModelIndex rowIndex(int row) const;
  // The row at this height in the viewport, or -1 where there is none.
  int rowAtY(int y) const;
  // Runs a layout the model's changes left pending, so that the scroll range is up to date.
  void laidOut() const;

  QPersistentModelIndex hover;
  int leftPresses = 0;
};
