#include "listorder.h"

#include "twoparts.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

namespace {

// A row is a name's head, its leading bits only, above the name's number: rows in the order
// of their values are in the order of their heads, and rows of one head in file order.
class Rows {
public:
  Rows(size_t count, const CompareNames &compare)
      : numberBits(std::max(1, int(std::bit_width(quint64(count))))), numberMask((quint64(1) << numberBits) - 1),
        compare(compare)
  {
  }

  const int numberBits;

  quint64 row(quint64 head, quint64 number) const { return (head >> numberBits) << numberBits | number; }
  quint32 number(quint64 row) const { return quint32(row & numberMask); }
  bool sameHead(quint64 a, quint64 b) const { return (a >> numberBits) == (b >> numberBits); }
  // The list's order: by head, by the whole names where heads agree, then by file order.
  bool less(quint64 a, quint64 b) const
  {
    if (!sameHead(a, b))
      return a < b;
    const int c = compare(number(a), number(b));
    return c != 0 ? c < 0 : a < b;
  }

private:
  const quint64 numberMask;
  const CompareNames &compare;
};

// Sorts `rows` by their bits from `lowBit` up, a byte at a time from the lowest, each pass
// keeping the order of the last (so rows equal in those bits keep their order), through
// `spare` of the same size.
void sortByDigits(quint64 *rows, quint64 *spare, size_t n, int lowBit)
{
  const int passes = (64 - lowBit + 7) / 8;
  const auto digit = [lowBit](quint64 row, int pass) { return size_t((row >> (lowBit + 8 * pass)) & 0xFF); };
  // The counts of every pass in one look at the rows.
  std::vector<std::array<size_t, 256>> counts(size_t(passes), std::array<size_t, 256>{});
  for (size_t i = 0; i < n; ++i)
    for (int pass = 0; pass < passes; ++pass)
      ++counts[size_t(pass)][digit(rows[i], pass)];
  quint64 *from = rows, *to = spare;
  for (int pass = 0; pass < passes && n > 0; ++pass) {
    std::array<size_t, 256> &next = counts[size_t(pass)];
    if (next[digit(from[0], pass)] == n)  // one digit for all: the order stands
      continue;
    size_t at = 0;
    for (size_t &count : next)
      at += std::exchange(count, at);
    for (size_t i = 0; i < n; ++i)
      to[next[digit(from[i], pass)]++] = from[i];
    std::swap(from, to);
  }
  if (from != rows)
    std::copy(from, from + n, rows);
}

// Rows sorted by their values, then each run of one head by the whole names.
void sortRows(const Rows &rows, quint64 *begin, quint64 *end, quint64 *spare)
{
  sortByDigits(begin, spare, size_t(end - begin), rows.numberBits);
  for (quint64 *run = begin; run != end;) {
    quint64 *next = run + 1;
    while (next != end && rows.sameHead(*next, *run))
      ++next;
    if (next - run > 1)
      std::sort(run, next, [&](quint64 a, quint64 b) { return rows.less(a, b); });
    run = next;
  }
}

}  // namespace

LargeVector<quint64> ListOrder(LargeVector<quint64> first, LargeVector<quint64> second, const CompareNames &compare)
{
  const size_t half = first.size();
  const size_t n = half + second.size();
  const Rows rows(n, compare);
  LargeVector<quint64> spare;
  spare.reserve(WholeHugePages(n * sizeof(quint64)) / sizeof(quint64));
  spare.resize(n);
  // Each part sorted where its heads were, at once when they are many, then merged.
  LargeVector<quint64> *parts[2] = {&first, &second};
  InTwoParts([&](int part) {
    LargeVector<quint64> &heads = *parts[part];
    const size_t from = part == 0 ? 0 : half;
    for (size_t i = 0; i < heads.size(); ++i)
      heads[i] = rows.row(heads[i], from + i);
    sortRows(rows, heads.data(), heads.data() + heads.size(), spare.data() + from);
  }, n >= size_t(TwoPartsMinimumItems) && half > 0 && half < n);

  const quint64 *a = first.data(), *aEnd = a + half, *b = second.data(), *bEnd = b + second.size();
  for (quint64 &out : spare)
    out = rows.number(a != aEnd && (b == bEnd || !rows.less(*b, *a)) ? *a++ : *b++);
  return spare;
}
