/*
 * Resolves a slot to a record's bytes through one table of places. An entry points into the loaded
 * buffer or, with its top bit set, into the list of records appended later. Removal marks the
 * entry and shifts nothing, so other slots stay valid and the live count can fall below the
 * table's length.
 */
#include "recordlist.h"

#include "cp1250.h"

#include <QtGlobal>

void NameHeads::add(QByteArrayView name)
{
  collation.emplace_back();
  lower.emplace_back();
  set(collation.size() - 1, name);
}

void NameHeads::set(size_t slot, QByteArrayView name)
{
  collation[slot] = CollationHead(name);
  lower[slot] = LowerHead(name);
}

RecordList::RecordList(const QList<QByteArray> &records)
{
  places.reserve(size_t(records.size()));
  for (const QByteArray &record : records)
    append(record);
}

// The live count reads the member because the parameter of that name is already moved from.
RecordList::RecordList(QByteArray buffer, LargeVector<Place> places)
    : buffer(std::move(buffer)), places(std::move(places)), live(qsizetype(this->places.size()))
{
  // Places are 31 bits: the data file is read only up to 1 GiB.
  Q_ASSERT(this->buffer.size() < qsizetype(OwnBit));
}

QByteArrayView RecordList::view(Slot slot) const
{
  const Place p = places[slot];
  // Checked first: a removed place keeps its old `at`, but its size is no longer a length.
  if (p.size == Removed)
    return {};
  if (p.at & OwnBit)
    return own[qsizetype(p.at & ~OwnBit)];
  return QByteArrayView(buffer.constData() + p.at, p.size);
}

QByteArray RecordList::at(Slot slot) const
{
  const Place p = places[slot];
  if (p.size == Removed)
    return {};
  if (p.at & OwnBit)
    return own[qsizetype(p.at & ~OwnBit)];
  return SharedPiece(buffer, buffer.constData() + p.at, p.size);
}

RecordList::Slot RecordList::append(const QByteArray &record)
{
  // Saved records never reach 2^31 in one run: each save writes the whole file.
  own.append(record);
  // The third appended record gets 0x80000002: index 2 plus the top bit.
  places.push_back({quint32(own.size() - 1) | OwnBit, quint32(record.size())});
  ++live;
  return Slot(places.size() - 1);
}

void RecordList::remove(Slot slot)
{
  // A repeated removal would otherwise lower the live count twice.
  if (!has(slot))
    return;
  Place &p = places[slot];
  if (p.at & OwnBit)
    own[qsizetype(p.at & ~OwnBit)] = QByteArray();  // its memory goes now; the index stays taken
  p.size = Removed;
  --live;
}

QList<QByteArray> RecordList::toList() const
{
  QList<QByteArray> out;
  out.reserve(live);
  forEachSlot([&](Slot s) { out.append(at(s)); });
  return out;
}

RecordList::Slot RecordList::nextLive(Slot from) const
{
  // With no live record left this stops at slotCount(), which equals end().
  while (from < places.size() && places[from].size == Removed)
    ++from;
  return from;
}
