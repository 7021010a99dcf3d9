#pragma once
// The sorted name list (the list control's items): one name per record, kept in Polish
// alphabetical order without regard to letter case. Names are Windows-1250 bytes;
// the view gets Unicode through the display role.

#include "bytebuffer.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <functional>
#include <vector>

class NameList : public QAbstractListModel {
  Q_OBJECT
public:
  using QAbstractListModel::QAbstractListModel;

  // The display role gives at most this many characters of a name.
  static constexpr qsizetype DisplayLimit = 1000;

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

  int count() const { return int(items.size()); }
  const QByteArray &text(int row) const;       // the item's name as stored
  const QByteArray &lowerText(int row) const;  // LowerCp1250 of it, computed once

  // Replaces all items, sorting once.
  void fill(const QList<QByteArray> &names);
  // The same for the names `nameAt(i)` gives for i from 0 to count - 1; their bytes are copied.
  void fill(qsizetype count, const std::function<QByteArrayView(qsizetype)> &nameAt);
  // Adds a name at its sorted place (after names that sort equal); returns its row.
  int add(const QByteArray &name);
  void removeAt(int row);

  // First row whose lower-cased text begins with `lowerPrefix`, or -1.
  int findPrefix(QByteArrayView lowerPrefix) const;

private:
  // After fill, both texts of all items are pieces of one shared buffer (bytebuffer.h).
  struct Item {
    QByteArray name;
    QByteArray lower;
  };
  static Item makeItem(const QByteArray &name);
  static quint64 headOf(QByteArrayView lower);
  LargeVector<Item> items;
  // The first 8 bytes of each lower-cased name, side by side: the search scans these and
  // looks at a name itself only when its head matches.
  LargeVector<quint64> heads;
};
