#pragma once
// The name list's view beside a QListView set up as the program's list was, on one model.

#include "fields.h"
#include "namelistview.h"

#include <QAbstractListModel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace {

// Numbered names that can come, go and be replaced all at once.
class Rows : public QAbstractListModel {
public:
  explicit Rows(int count) : count(count) {}
  int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : count; }
  QVariant data(const QModelIndex &index, int role) const override
  {
    ++reads;
    return role == Qt::DisplayRole ? QVariant(QStringLiteral("Name %1").arg(index.row())) : QVariant();
  }
  void insert(int row, int n)
  {
    beginInsertRows({}, row, row + n - 1);
    count += n;
    endInsertRows();
  }
  void remove(int row, int n)
  {
    beginRemoveRows({}, row, row + n - 1);
    count -= n;
    endRemoveRows();
  }
  void reset(int n)
  {
    beginResetModel();
    count = n;
    endResetModel();
  }

  mutable int reads = 0;  // of any item's data

private:
  int count;
};

constexpr int Large = 1000000;
// The program's list: 197 x 317 with a two-pixel edge, a viewport 313 high, 22 whole rows.
const QSize ListSize(197, 317);
constexpr int Page = 22;

// The model, the view under test and the reference list on it, alike in size, font and colours,
// side by side in a shown window whose focus is first on a line edit.
struct Views {
  Rows rows;
  QWidget window;
  QLineEdit *edit = new QLineEdit(&window);
  NameListView &view = *new NameListView(&window);
  QListView &reference = *new QListView(&window);

  explicit Views(int count, int viewportHeight = ListSize.height() - 4) : rows(count)
  {
    reference.setUniformItemSizes(true);
    reference.setSelectionMode(QAbstractItemView::SingleSelection);
    reference.setEditTriggers(QAbstractItemView::NoEditTriggers);
    reference.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    reference.setTextElideMode(Qt::ElideNone);
    reference.setItemDelegate(view.itemDelegate());
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, QColor(152, 175, 169));
    palette.setColor(QPalette::Text, Qt::black);
    edit->setGeometry(0, 0, 100, 20);
    int x = 0;
    for (QAbstractItemView *v : both()) {
      v->setFont(font);
      v->setPalette(palette);
      v->setGeometry(x, 30, ListSize.width(), viewportHeight + 4);
      x += 250;
      v->setModel(&rows);
    }
    window.resize(500, ListSize.height() + 40);
    edit->setFocus();
    window.show();
  }
  // Only the view under test, for the million rows.
  void dropReference()
  {
    reference.setModel(nullptr);
    reference.hide();
  }
  QList<QAbstractItemView *> both() { return {&view, &reference}; }
  bool exposed() { return QTest::qWaitForWindowActive(&window) && edit->hasFocus(); }
  QModelIndex at(int row) const { return rows.index(row, 0); }
};

void focusOn(QWidget *v)
{
  v->setFocus();
  QTRY_VERIFY(v->hasFocus());
}

}  // namespace
