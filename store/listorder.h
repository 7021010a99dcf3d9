#pragma once
// The list's order of many names: the collation of cp1250.h, names that are the same bytes in
// file order. The one sort of the list, for the window's name list and kwillo-cli alike. Each
// name's collation head is taken while the file is read; the heads are put in groups by their
// leading letters, the parts of the file at once, then each group is sorted by its digits while
// it is in the cache, the groups shared between threads, and only names whose heads agree are
// compared whole.

#include "bytebuffer.h"
#include "twoparts.h"

#include <QtGlobal>

#include <functional>

// Compares two names by number as CollationCompare() does; asked only of names whose heads
// agree, from two threads at once.
using CompareNames = std::function<int(quint32 a, quint32 b)>;

// The most parts and shares of one sort.
constexpr int MostListParts = MostPartsAtOnce;

// Takes the numbers of a stretch of the list, in list order, on the thread that sorted it: share
// 0, on the calling thread, has the list's first stretches in order, then each other share, on
// a thread of its own, the stretches after the share before it, in order. It may change the
// numbers in place.
using HandOut = std::function<void(int share, quint64 *begin, quint64 *end)>;
// Takes the other shares' stretches again, as handed out, on the calling thread and in order,
// once the share before is all handed out: while the later shares are still sorted.
using TakeOn = std::function<void(quint64 *begin, quint64 *end)>;

// The numbers of the names in list order: `first` and `second` hold CollationHead() of each
// name in file order, the names numbered from 0 through `first` and on through `second` (two
// parts of the file, sorted at once when they are many). `handOut`, when given, takes each
// stretch as soon as it is sorted, and `takeOn` each of the second share's after that; the
// calling thread sorts about `firstShare` of the names. The parts' memory is used up.
UnsetLargeVector<quint64> ListOrder(LargeVector<quint64> first, LargeVector<quint64> second, const CompareNames &compare,
                                    const HandOut &handOut = {}, const TakeOn &takeOn = {}, double firstShare = 0.5);
// The same for `partCount` parts of the file (at most MostListParts), numbered on from one to
// the next, sorted in `shares` shares at once when they are many; the calling thread sorts
// `firstShare` of what one of two would. The parts are emptied.
UnsetLargeVector<quint64> ListOrder(LargeVector<quint64> *parts, int partCount, int shares, const CompareNames &compare,
                                    const HandOut &handOut = {}, const TakeOn &takeOn = {}, double firstShare = 0.5);
// The same for the heads of one vector, sorted in two halves at once when they are many.
UnsetLargeVector<quint64> ListOrder(LargeVector<quint64> heads, const CompareNames &compare);
