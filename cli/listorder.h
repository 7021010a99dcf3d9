#pragma once
// The list's order of many names, fast, for `list`: the order of the window's name list (the
// collation of cp1250.h; names that are the same bytes in file order), reached without the
// list itself. Each name's collation head is taken while the file is read; the heads are sorted
// by their digits in two halves at once and merged, and only names whose heads agree are
// compared whole.

#include "bytebuffer.h"

#include <QtGlobal>

struct NamePlace {
  quint32 at;    // in the text of the names
  quint32 size;
};

// The numbers of the names (their places in `places`, which are in file order) in list order.
// `heads` are CollationHead() of each name.
LargeVector<quint32> ListOrder(const char *text, const LargeVector<NamePlace> &places,
                               const LargeVector<quint64> &heads);
