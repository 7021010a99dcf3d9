#include "namelist.h"

#include "cp1250.h"
#include "entryrecord.h"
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

namespace {

// Sorts numbers by value, most significant byte first and in place (each byte's buckets in turn),
// small buckets by std::sort: on a long list of rows a few times faster than std::sort alone.
void radixSort(quint64 *begin, quint64 *end, int shift = 56)
{
  if (end - begin <= 64 || shift < 0) {
    std::sort(begin, end);
    return;
  }
  const auto digit = [shift](quint64 v) { return int((v >> shift) & 0xff); };
  size_t count[256] = {};
  for (const quint64 *p = begin; p < end; ++p)
    ++count[digit(*p)];
  quint64 *next[256], *last[256];
  quint64 *at = begin;
  for (int b = 0; b < 256; ++b) {
    next[b] = at;
    at += count[b];
    last[b] = at;
  }
  for (int b = 0; b < 256; ++b) {
    while (next[b] < last[b]) {
      const int d = digit(*next[b]);
      if (d == b)
        ++next[b];
      else
        std::swap(*next[b], *next[d]++);
    }
  }
  for (int b = 0; b < 256; ++b)
    radixSort(last[b] - count[b], last[b], shift - 8);
}

}  // namespace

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
  // Fresh memory is most of what a large list costs, so there is little of it: each item is a
  // record's slot and a search head, 12 bytes, and the sort works on one 8-byte row per record:
  // the head of the name's collation key in the high bits, the slot in the low ones. Names whose
  // heads agree are compared whole; names whose keys are equal are the same bytes and keep store
  // order (the slot's).
  const auto nameOf = [&](Slot s) { return nameIn(records, s); };
  const Slot slotCount = records.slotCount();
  Q_ASSERT(heads.collation.size() == slotCount && heads.lower.size() == slotCount);
  const int slotBits = std::max(1, int(std::bit_width(quint64(slotCount))));
  const quint64 slotMask = (quint64(1) << slotBits) - 1;
  const auto less = [&](quint64 a, quint64 b) {
    if ((a >> slotBits) != (b >> slotBits))
      return a < b;
    const int c = CollationCompare(nameOf(Slot(a & slotMask)), nameOf(Slot(b & slotMask)));
    return c != 0 ? c < 0 : a < b;
  };
  // A long list is sorted in two halves of the slots at once, then merged from both ends at
  // once: the order is total (equal names by slot), so the result is the same.
  const Slot half = slotCount >= TwoPartsMinimumItems ? slotCount / 2 : slotCount;
  const bool atOnce = half < slotCount;
  // Each slot's collation head becomes its row, in place; a part's rows end up at its start.
  LargeVector<quint64> &rows = heads.collation;
  size_t counts[2] = {};
  const auto sortPart = [&](int i) {
    const Slot from = i == 0 ? 0 : half;
    const Slot to = i == 0 ? half : slotCount;
    quint64 *const begin = rows.data() + from;
    quint64 *end = begin;
    for (Slot s = from; s < to; ++s)
      if (records.has(s))
        *end++ = (rows[s] >> slotBits) << slotBits | s;
    counts[i] = size_t(end - begin);
    // By the rows' values first: heads, then slots. Rows of one head are then neighbours, and
    // only they need their names compared.
    radixSort(begin, end);
    for (quint64 *run = begin; run != end;) {
      quint64 *const next = std::find_if(run, end, [&](quint64 v) { return (v >> slotBits) != (*run >> slotBits); });
      if (next - run > 1)
        std::sort(run, next, less);
      run = next;
    }
  };
  InTwoParts(sortPart, atOnce);

  Sorted sorted;
  const quint64 *const first = rows.data();
  const quint64 *const second = rows.data() + half;
  const size_t total = counts[0] + counts[1];
  const size_t frontCount = total / 2;
  sorted.items.resize(total);
  const auto mergeHalf = [&](int i) {
    Slot *const items = sorted.items.data();
    if (i == 0) {
      // The smallest rows, from the front.
      for (size_t a = 0, b = 0, k = 0; k < frontCount; ++k) {
        const bool fromSecond = a == counts[0] || (b < counts[1] && less(second[b], first[a]));
        items[k] = Slot((fromSecond ? second[b++] : first[a++]) & slotMask);
      }
    } else {
      // The largest rows, from the back.
      for (size_t a = counts[0], b = counts[1], k = total; k > frontCount; --k) {
        const bool fromFirst = b == 0 || (a > 0 && less(second[b - 1], first[a - 1]));
        items[k - 1] = Slot((fromFirst ? first[--a] : second[--b]) & slotMask);
      }
    }
  };
  InTwoParts(mergeHalf, atOnce);
  // The list's heads take the rows' memory: fresh memory costs more than the copy.
  const auto headsHalf = [&](int i) {
    for (size_t k = i == 0 ? 0 : frontCount, to = i == 0 ? frontCount : total; k < to; ++k)
      rows[k] = heads.lower[sorted.items[k]];
  };
  InTwoParts(headsHalf, atOnce);
  rows.resize(total);
  sorted.heads = std::move(rows);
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
    // The name's first characters, as many as the prefix has, past those the head compared.
    const QByteArrayView rest = CopyChars(nameView(int(row)), headBytes + 1, n);
    if (rest.size() < n - headBytes)
      return false;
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
