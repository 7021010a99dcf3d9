#include "namelist.h"

#include "cp1250.h"
#include "textroutines.h"

#include <algorithm>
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
  const QByteArray &name = items[size_t(index.row())].name;
  return Cp1250ToUnicode(QByteArrayView(name).first(std::min(name.size(), DisplayLimit)));
}

const QByteArray &NameList::text(int row) const
{
  return items[size_t(row)].name;
}

const QByteArray &NameList::lowerText(int row) const
{
  return items[size_t(row)].lower;
}

NameList::Item NameList::makeItem(const QByteArray &name)
{
  return {name, LowerCp1250(name)};
}

quint64 NameList::headOf(QByteArrayView lower)
{
  quint64 head = 0;
  if (!lower.isEmpty())
    std::memcpy(&head, lower.data(), size_t(std::min<qsizetype>(lower.size(), sizeof head)));
  return head;
}

void NameList::fill(const QList<QByteArray> &names)
{
  fill(names.size(), [&names](qsizetype i) { return QByteArrayView(names[i]); });
}

void NameList::fill(qsizetype count, const std::function<QByteArrayView(qsizetype)> &nameAt)
{
  // Fresh memory is most of what a large list costs, so there is little of it: each name and its
  // lower-cased copy go, NUL after each, into one buffer that all items share. They go in the
  // given order, which reads the names in turn; items are then made in list order, so that
  // neither step jumps about in memory.
  qsizetype textBytes = 0;
  for (qsizetype i = 0; i < count; ++i)
    textBytes += 2 * (nameAt(i).size() + 1);
  QByteArray texts = LargeBuffer(textBytes);
  char *const base = texts.isEmpty() ? nullptr : texts.data();

  // Sorted by the heads of the names' keys, comparing whole names only where the heads agree;
  // names whose keys are equal are the same bytes and keep the given order.
  struct Row {
    quint64 head;
    qsizetype at;  // of the name in `texts`; the lower-cased copy follows its NUL
    qsizetype size;
  };
  LargeVector<Row> order;
  order.reserve(size_t(count));
  char *at = base;
  for (qsizetype i = 0; i < count; ++i) {
    const QByteArrayView name = nameAt(i);
    const qsizetype n = name.size();
    char *lower = at + n + 1;
    for (qsizetype c = 0; c < n; ++c) {
      at[c] = name[c];
      lower[c] = LowerCp1250(name[c]);
    }
    at[n] = '\0';
    lower[n] = '\0';
    order.push_back({CollationHead(name), at - base, n});
    at = lower + n + 1;
  }
  std::sort(order.begin(), order.end(), [base](const Row &a, const Row &b) {
    if (a.head != b.head)
      return a.head < b.head;
    const int c = CollationCompare(QByteArrayView(base + a.at, a.size), QByteArrayView(base + b.at, b.size));
    return c != 0 ? c < 0 : a.at < b.at;
  });

  LargeVector<Item> sorted;
  sorted.reserve(order.size());
  LargeVector<quint64> sortedHeads;
  sortedHeads.reserve(order.size());
  for (const Row &row : order) {
    const char *name = base + row.at;
    const char *lower = name + row.size + 1;
    sorted.push_back({SharedPiece(texts, name, row.size), SharedPiece(texts, lower, row.size)});
    sortedHeads.push_back(headOf(QByteArrayView(lower, row.size)));
  }
  beginResetModel();
  items = std::move(sorted);
  heads = std::move(sortedHeads);
  endResetModel();
}

int NameList::add(const QByteArray &name)
{
  Item item = makeItem(name);
  const auto at = std::upper_bound(items.begin(), items.end(), name, [](const QByteArray &n, const Item &i) {
    return CollationCompare(n, i.name) < 0;
  });
  const int row = int(at - items.begin());
  beginInsertRows({}, row, row);
  heads.insert(heads.begin() + row, headOf(item.lower));
  items.insert(at, std::move(item));
  endInsertRows();
  return row;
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
  // A name that begins with the prefix has the prefix's first bytes in its head.
  const qsizetype n = lowerPrefix.size();
  const qsizetype headBytes = std::min<qsizetype>(n, sizeof(quint64));
  quint64 mask = 0;
  std::memset(&mask, 0xFF, size_t(headBytes));
  const quint64 want = headOf(lowerPrefix.first(headBytes));
  for (size_t row = 0; row < heads.size(); ++row)
    if ((heads[row] & mask) == want && CopyChars(items[row].lower, 1, n) == lowerPrefix)
      return int(row);
  return -1;
}
