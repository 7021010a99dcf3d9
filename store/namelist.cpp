#include "namelist.h"

#include "cp1250.h"
#include "player.h"

#include <algorithm>
#include <cstring>

namespace {

bool keyLess(const QByteArray &a, const QByteArray &b)
{
  return QByteArrayView(a).compare(b) < 0;
}

}  // namespace

int NameList::rowCount(const QModelIndex &parent) const
{
  return parent.isValid() ? 0 : count();
}

QVariant NameList::data(const QModelIndex &index, int role) const
{
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
    return {};
  return Cp1250ToUnicode(items[size_t(index.row())].name);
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
  return {name, LowerCp1250(name), CollationKey(name)};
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
  std::vector<Item> sorted;
  sorted.reserve(size_t(names.size()));
  for (const QByteArray &name : names)
    sorted.push_back(makeItem(name));
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Item &a, const Item &b) { return keyLess(a.key, b.key); });
  std::vector<quint64> sortedHeads;
  sortedHeads.reserve(sorted.size());
  for (const Item &item : sorted)
    sortedHeads.push_back(headOf(item.lower));
  beginResetModel();
  items = std::move(sorted);
  heads = std::move(sortedHeads);
  endResetModel();
}

int NameList::add(const QByteArray &name)
{
  Item item = makeItem(name);
  const auto at = std::upper_bound(items.begin(), items.end(), item.key,
                                   [](const QByteArray &key, const Item &i) { return keyLess(key, i.key); });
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
