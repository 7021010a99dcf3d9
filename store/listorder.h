#pragma once
// The list's order of many names: the collation of cp1250.h, names that are the same bytes in
// file order. The one sort of the list, for the window's name list and kwillo-cli alike. Each name's collation head is taken while the file is read; the heads are put
// in groups by their leading letters, both parts of the file at once, then each group is sorted
// by its digits while it is in the cache, the groups shared between two threads, and only names
// whose heads agree are compared whole.

#include "bytebuffer.h"

#include <QtGlobal>

#include <functional>

// Compares two names by number as CollationCompare() does; asked only of names whose heads
// agree, from two threads at once.
using CompareNames = std::function<int(quint32 a, quint32 b)>;

// Takes the numbers of a stretch of the list, in list order, on the thread that sorted it:
// `half` 0, on the calling thread, has the list's first stretches in order, then `half` 1, on a
// thread of its own, the others in order. It may change the numbers in place.
using HandOut = std::function<void(int half, quint64 *begin, quint64 *end)>;
// Takes the second half's stretches again, as handed out, on the calling thread and in order,
// once the first half is all handed out: while the second thread still sorts.
using TakeOn = std::function<void(quint64 *begin, quint64 *end)>;

// The numbers of the names in list order: `first` and `second` hold CollationHead() of each
// name in file order, the names numbered from 0 through `first` and on through `second` (two
// parts of the file, sorted at once when they are many). `handOut`, when given, takes each
// stretch as soon as it is sorted, and `takeOn` each of the second half's after that; the
// calling thread sorts about `firstShare` of the names. The parts' memory is used up.
UnsetLargeVector<quint64> ListOrder(LargeVector<quint64> first, LargeVector<quint64> second, const CompareNames &compare,
                                    const HandOut &handOut = {}, const TakeOn &takeOn = {}, double firstShare = 0.5);
// The same for the heads of one vector, sorted in two halves at once when they are many.
UnsetLargeVector<quint64> ListOrder(LargeVector<quint64> heads, const CompareNames &compare);
