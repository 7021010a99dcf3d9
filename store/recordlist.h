#pragma once
// The records in store order, kept small: each is a place in the buffer the data file was read
// into (8 bytes) or, once saved in this run, a QByteArray of its own. A record keeps its number
// ("slot") for its whole life, so the name list can point at it; a removed record leaves a hole
// that store order skips.

#include "bytebuffer.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

// The first bytes of each record's name as numbers, by slot: its CollationHead and its LowerHead.
// The name list sorts and searches by them; the data file's reader takes them while each line
// is still in the cache, where a later pass would fetch every record from memory again.
struct NameHeads {
  LargeVector<quint64> collation;
  LargeVector<quint64> lower;

  void add(QByteArrayView name);  // as the next slot's
  void set(size_t slot, QByteArrayView name);
};

class RecordList {
public:
  using Slot = quint32;

  RecordList() = default;
  explicit RecordList(const QList<QByteArray> &records);

  // Takes over `buffer` and the records found in it, in store order. Each record's byte after it
  // must be '\0' and stay so (the records are pieces of the buffer).
  struct Place {
    quint32 at;
    quint32 size;
  };
  RecordList(QByteArray buffer, LargeVector<Place> places);

  qsizetype size() const { return live; }
  bool isEmpty() const { return live == 0; }
  Slot slotCount() const { return Slot(places.size()); }  // holes included
  bool has(Slot slot) const { return slot < places.size() && places[slot].size != Removed; }

  QByteArray at(Slot slot) const;      // a piece that shares the buffer's memory
  QByteArrayView view(Slot slot) const;
  Slot append(const QByteArray &record);
  void remove(Slot slot);

  // The records in store order.
  QList<QByteArray> toList() const;
  template <typename F>
  void forEachSlot(F f) const
  {
    for (Slot s = 0; s < places.size(); ++s)
      if (places[s].size != Removed)
        f(s);
  }

  class const_iterator {
  public:
    QByteArray operator*() const { return list->at(slot); }
    const_iterator &operator++()
    {
      slot = list->nextLive(slot + 1);
      return *this;
    }
    bool operator!=(const const_iterator &o) const { return slot != o.slot; }
    bool operator==(const const_iterator &o) const { return slot == o.slot; }

  private:
    friend class RecordList;
    const_iterator(const RecordList *list, Slot slot) : list(list), slot(slot) {}
    const RecordList *list;
    Slot slot;
  };
  const_iterator begin() const { return {this, nextLive(0)}; }
  const_iterator end() const { return {this, slotCount()}; }

private:
  static constexpr quint32 Removed = UINT32_MAX;
  static constexpr quint32 OwnBit = 0x80000000u;  // `at` is an index into `own`, not the buffer

  Slot nextLive(Slot from) const;

  mutable QByteArray buffer;  // mutable: a piece takes a reference to it
  LargeVector<Place> places;
  QList<QByteArray> own;
  qsizetype live = 0;
};
