#pragma once
// The list's order of many names, fast, for `list`: the order of the window's name list (the
// collation of cp1250.h; names that are the same bytes in file order), reached without the
// list itself. Each name's collation head is taken while the file is read; the heads are sorted
// by their digits in two halves at once and merged, and only names whose heads agree are
// compared whole.

#include "bytebuffer.h"

#include <QtGlobal>

#include <functional>

// A size rounded up to whole huge pages (2 MiB): Linux places a mapping of such a size on a huge
// page's boundary, so that none of it is left in small pages, each a fault of its own.
constexpr size_t WholeHugePages(size_t bytes)
{
  return (bytes + (size_t(2) << 20) - 1) & ~((size_t(2) << 20) - 1);
}

// Compares two names by number as CollationCompare() does; asked only of names whose heads
// agree, from two threads at once.
using CompareNames = std::function<int(quint32 a, quint32 b)>;

// The numbers of the names (0 to heads.size() - 1, in file order) in list order; `heads` are
// CollationHead() of each name, and their memory becomes the result's.
LargeVector<quint64> ListOrder(LargeVector<quint64> heads, const CompareNames &compare);
