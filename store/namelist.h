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
  using QAbstractListModel::QAbstractListModel;
  using Slot = RecordList::Slot;
  // An empty list of the names of these records, which must outlive it.
  explicit NameList(const RecordList &records, QObject *parent = nullptr)
      : QAbstractListModel(parent), source(&records), wholeRecords(false) {}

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
  // The records the items stand for (those of the last fill).
  const RecordList *records() const { return source; }

  // The items of a list of these records, sorted; needs no list, so it may run on any thread.
  struct Sorted {
    LargeVector<Slot> items;
    LargeVector<quint64> heads;
  };
  static Sorted sortNames(const RecordList &records, bool wholeRecords);
  // The same with the heads of the records' names, by slot, taken already.
  static Sorted sortNames(const RecordList &records, bool wholeRecords, NameHeads heads);

  // Replaces all items with these names (held by the list itself), sorting once.
  void fill(const QList<QByteArray> &names);
  // The same for the names of these records, which must outlive the list's use of them.
  void fill(const RecordList &records);
  // The same with the items sortNames(records, false) gave.
  void fill(const RecordList &records, Sorted sorted);
  // Adds a name at its sorted place (after names that sort equal); returns its row. The first
  // form is for a list of names of its own, the second for the record at `slot`.
  int add(const QByteArray &name);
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
  static QByteArrayView nameIn(const RecordList &records, Slot slot, bool wholeRecords);
  QByteArrayView nameOf(Slot slot) const { return nameIn(*source, slot, wholeRecords); }
  int insertItem(QByteArrayView name, Slot slot);

  RecordList own;                   // the names of a list filled with names
  const RecordList *source = &own;
  bool wholeRecords = true;         // the records are names (own), not entries
  LargeVector<Slot> items;          // in list order
  // The first 8 bytes of each lower-cased name, side by side: the search scans these and
  // looks at a name itself only when its head matches.
  LargeVector<quint64> heads;
};
