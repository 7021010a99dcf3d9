#pragma once
// The sorted name list (the list control's items): one name per record, kept in Polish
// alphabetical order without regard to letter case. Names are Windows-1250 bytes;
// the view gets Unicode through the display role.

#include "recordlist.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>

class NameList : public QAbstractListModel {
  Q_OBJECT
public:
  using Slot = RecordList::Slot;
  // An empty list of the names of these records, which must outlive it.
  explicit NameList(const RecordList &records, QObject *parent = nullptr)
      : QAbstractListModel(parent), source(&records) {}

  // The display role gives at most this many characters of a name.
  static constexpr qsizetype DisplayLimit = 1000;

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

  int count() const { return int(items.size()); }
  QByteArrayView nameView(int row) const;
  QByteArray text(int row) const;       // the item's name as stored
  QByteArray lowerText(int row) const;  // LowerCp1250 of it
  // The record an item stands for: each item is only a record's slot and its search head, the
  // name is read from the record.
  Slot recordOf(int row) const { return items[size_t(row)]; }
  void setRecordOf(int row, Slot slot) { items[size_t(row)] = slot; }
  // Every item's record, in list order.
  const LargeVector<Slot> &records() const { return items; }

  // The items of a list of these records, sorted; needs no list, so it may run on any thread.
  struct Sorted {
    LargeVector<Slot> items;
    UnsetLargeVector<quint64> heads;
  };
  static Sorted sortNames(const RecordList &records);
  // The same with the heads of the records' names, by slot, taken already.
  static Sorted sortNames(const RecordList &records, NameHeads heads);

  // Replaces all items with the names of these records, which must outlive the list's use of
  // them, sorting once.
  void fill(const RecordList &records);
  // The same with the items sortNames(records) gave.
  void fill(const RecordList &records, Sorted sorted);
  // Adds the name of the record at `slot` at its sorted place (after names that sort equal);
  // returns its row.
  int add(const QByteArray &name, Slot slot);
  void removeAt(int row);

  // First row whose lower-cased text begins with `lowerPrefix`, or -1.
  int findPrefix(QByteArrayView lowerPrefix) const;
  // The row a name added now would take: after the names that sort equal.
  int placeOf(QByteArrayView name) const;
  // First row of exactly this name, or -1: identical names are neighbours, in store order.
  int findName(QByteArrayView name) const;
  // The first row of the name at `row`: the record a click on `row` shows.
  int firstOfName(int row) const;
  // Whether some name equals this one but for letter case: such names are neighbours too.
  bool hasNameIgnoringCase(QByteArrayView name) const;

private:
  static QByteArrayView nameIn(const RecordList &records, Slot slot);
  QByteArrayView nameOf(Slot slot) const { return nameIn(*source, slot); }
  int insertItem(QByteArrayView name, Slot slot);

  const RecordList *source;
  LargeVector<Slot> items;  // in list order
  // The first 8 bytes of each lower-cased name, side by side: the search scans these and
  // looks at a name itself only when its head matches.
  UnsetLargeVector<quint64> heads;
};
