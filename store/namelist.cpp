#include "namelist.h"

#include "cp1250.h"
#include "entryrecord.h"
#include "listorder.h"
#include "textroutines.h"
#include "twoparts.h"

#include <algorithm>
#include <bit>
#include <cstring>

int NameList::rowCount(const QModelIndex &parent) const
{
  return parent.isValid() ? 0 : count();
}

QVariant NameList::data(const QModelIndex &index, int role) const
{
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
    return {};
  // A list item shows a few dozen characters at most; drawing or measuring a name of megabytes
  // would stall the interface. The name itself stays whole.
  const QByteArrayView name = nameView(index.row());
  return Cp1250ToUnicode(name.first(std::min(name.size(), DisplayLimit)));
}

QByteArrayView NameList::nameIn(const RecordList &records, Slot slot)
{
  return EntryNameView(records.view(slot));
}

QByteArrayView NameList::nameView(int row) const
{
  return nameOf(items[size_t(row)]);
}

QByteArray NameList::text(int row) const
{
  return nameView(row).toByteArray();
}

QByteArray NameList::lowerText(int row) const
{
  return LowerCp1250(nameView(row));
}

void NameList::fill(const RecordList &records)
{
  fill(records, sortNames(records));
}

void NameList::fill(const RecordList &records, Sorted sorted)
{
  source = &records;
  beginResetModel();
  items = std::move(sorted.items);
  heads = std::move(sorted.heads);
  endResetModel();
}

NameList::Sorted NameList::sortNames(const RecordList &records)
{
  const Slot slotCount = records.slotCount();
  const Slot half = slotCount >= TwoPartsMinimumItems ? slotCount / 2 : slotCount;
  NameHeads heads;
  heads.collation.resize(slotCount);
  heads.lower.resize(slotCount);
  const auto headsOfPart = [&](int i) {
    for (Slot s = i == 0 ? 0 : half, to = i == 0 ? half : slotCount; s < to; ++s)
      if (records.has(s))
        heads.set(s, nameIn(records, s));
  };
  InTwoParts(headsOfPart, half < slotCount);
  return sortNames(records, std::move(heads));
}

NameList::Sorted NameList::sortNames(const RecordList &records, NameHeads heads)
{
  // The list's one sort, on each record's collation head; the records' numbers are their slots,
  // or, once some are removed, their places among the live ones.
  const Slot slotCount = records.slotCount();
  Q_ASSERT(heads.collation.size() == slotCount && heads.lower.size() == slotCount);
  LargeVector<Slot> live;
  if (size_t(records.size()) != slotCount) {
    live.reserve(size_t(records.size()));
    records.forEachSlot([&](Slot s) {
      heads.collation[live.size()] = heads.collation[s];
      live.push_back(s);
    });
    heads.collation.resize(live.size());
  }
  const auto slotOf = [&](quint64 n) { return live.empty() ? Slot(n) : live[size_t(n)]; };
  const size_t total = heads.collation.size();
  Sorted sorted;
  sorted.heads =
      ListOrder(std::move(heads.collation),
                [&](quint32 a, quint32 b) { return CollationCompare(nameIn(records, slotOf(a)), nameIn(records, slotOf(b))); });

  // Each item is a record's slot and its search head, 12 bytes; the heads take the order's place.
  sorted.items.resize(total);
  const size_t half = total / 2;
  InTwoParts([&](int i) {
    for (size_t k = i == 0 ? 0 : half, to = i == 0 ? half : total; k < to; ++k) {
      const Slot slot = slotOf(sorted.heads[k]);
      sorted.items[k] = slot;
      sorted.heads[k] = heads.lower[slot];
    }
  }, total >= size_t(TwoPartsMinimumItems));
  return sorted;
}

int NameList::placeOf(QByteArrayView name) const
{
  // After the names that sort equal: a saved record comes last in store order too.
  const auto at = std::upper_bound(items.begin(), items.end(), name, [this](QByteArrayView n, Slot s) {
    return CollationCompare(n, nameOf(s)) < 0;
  });
  return int(at - items.begin());
}

int NameList::insertItem(QByteArrayView name, Slot slot)
{
  const int row = placeOf(name);
  beginInsertRows({}, row, row);
  heads.insert(heads.begin() + row, LowerHead(name));
  items.insert(items.begin() + row, slot);
  endInsertRows();
  return row;
}

int NameList::add(const QByteArray &name, Slot slot)
{
  return insertItem(name, slot);
}

void NameList::removeAt(int row)
{
  if (row < 0 || row >= count())
    return;
  beginRemoveRows({}, row, row);
  items.erase(items.begin() + row);
  heads.erase(heads.begin() + row);
  endRemoveRows();
}

int NameList::findPrefix(QByteArrayView lowerPrefix) const
{
  // A name that begins with the prefix has the prefix's first bytes in its head. The heads are
  // looked at eight at a time without a branch each, which the compiler turns into vector code.
  const qsizetype n = lowerPrefix.size();
  const qsizetype headBytes = std::min<qsizetype>(n, sizeof(quint64));
  quint64 mask = 0;
  std::memset(&mask, 0xFF, size_t(headBytes));
  quint64 want = 0;
  if (headBytes > 0)  // an empty prefix may have no data at all
    std::memcpy(&want, lowerPrefix.data(), size_t(headBytes));
  const auto matches = [&](size_t row) {
    if ((heads[row] & mask) != want)
      return false;
    // A head past a short name's end holds NULs, which a prefix may hold too: the length first.
    const QByteArrayView name = nameView(int(row));
    if (name.size() < n)
      return false;
    // The name's characters past those the head compared, as far as the prefix goes.
    const QByteArrayView rest = CopyChars(name, headBytes + 1, n);
    for (qsizetype i = 0; i < rest.size(); ++i)
      if (LowerCp1250(rest[i]) != lowerPrefix[headBytes + i])
        return false;
    return true;
  };
  const quint64 *h = heads.data();
  const size_t total = heads.size();
  size_t row = 0;
  for (; row + 8 <= total; row += 8) {
    bool any = false;
    for (size_t k = 0; k < 8; ++k)
      any |= (h[row + k] & mask) == want;
    if (!any)
      continue;
    for (size_t k = 0; k < 8; ++k)
      if (matches(row + k))
        return int(row + k);
  }
  for (; row < total; ++row)
    if (matches(row))
      return int(row);
  return -1;
}

int NameList::findName(QByteArrayView name) const
{
  const auto at = std::lower_bound(items.begin(), items.end(), name, [this](Slot s, QByteArrayView n) {
    return CollationCompare(nameOf(s), n) < 0;
  });
  return at != items.end() && nameOf(*at) == name ? int(at - items.begin()) : -1;
}

int NameList::firstOfName(int row) const
{
  const QByteArrayView name = nameView(row);
  while (row > 0 && nameView(row - 1) == name)
    --row;
  return row;
}

bool NameList::hasNameIgnoringCase(QByteArrayView name) const
{
  const auto at = std::lower_bound(items.begin(), items.end(), name, [this](Slot s, QByteArrayView n) {
    return CollationCompareIgnoringCase(nameOf(s), n) < 0;
  });
  return at != items.end() && CollationCompareIgnoringCase(nameOf(*at), name) == 0;
}
