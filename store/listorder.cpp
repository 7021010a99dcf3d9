#include "listorder.h"

#include "twoparts.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <array>
#include <bit>
#include <vector>

namespace {

// A row is a name's head, its leading bits only, above the name's number: rows in the order
// of their values are in the order of their heads, and rows of one head in file order. Where
// the heads' leading bits agree the names are compared whole: that is rare, and cheaper than
// keeping every head's trailing bits aside.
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
  // The list's order of two rows of one head: by the whole names, then by file order.
  bool lessOfOneHead(quint64 a, quint64 b) const
  {
    const int c = compare(number(a), number(b));
    return c != 0 ? c < 0 : a < b;
  }

private:
  const quint64 numberMask;
  const CompareNames &compare;
};

// The rows are first put in groups by their top bits, the two parts at once; each group then
// sorted on its own, where it fits in the cache. A group is a letter and a half of a head for a
// large list, fewer bits for a small one: its table of groups stays small (and so cheap to
// clear), its groups sort in as many passes as with more of them.
constexpr int MostGroupBits = 12;
int groupBitsFor(size_t rows)
{
  return std::clamp(int(std::bit_width(rows)) - 4, 1, MostGroupBits);
}

// Sorts `rows` by their bits from `lowBit` up to the group's, a byte at a time from the lowest,
// each pass keeping the order of the last (so rows equal in those bits keep their order),
// through `spare` of the same size.
void sortByDigits(quint64 *rows, quint64 *spare, size_t n, int lowBit, int groupBits)
{
  const int passes = std::max(0, 64 - groupBits - lowBit + 7) / 8;
  const auto digit = [lowBit](quint64 row, int pass) { return size_t((row >> (lowBit + 8 * pass)) & 0xFF); };
  // The counts of every pass in one look at the rows.
  std::array<std::array<quint32, 256>, 8> counts{};
  for (size_t i = 0; i < n; ++i)
    for (int pass = 0; pass < passes; ++pass)
      ++counts[size_t(pass)][digit(rows[i], pass)];
  quint64 *from = rows, *to = spare;
  for (int pass = 0; pass < passes; ++pass) {
    std::array<quint32, 256> &next = counts[size_t(pass)];
    if (next[digit(from[0], pass)] == n)  // one digit for all: the order stands
      continue;
    quint32 at = 0;
    for (quint32 &count : next)
      at += std::exchange(count, at);
    for (size_t i = 0; i < n; ++i)
      to[next[digit(from[i], pass)]++] = from[i];
    std::swap(from, to);
  }
  if (from != rows)
    std::copy(from, from + n, rows);
}

// One group's rows sorted by their values, then each run of one head by the whole names.
void sortGroup(const Rows &rows, quint64 *begin, quint64 *end, quint64 *spare, int groupBits)
{
  const size_t n = size_t(end - begin);
  if (n < 2)
    return;
  if (n < 64)
    std::sort(begin, end);
  else
    sortByDigits(begin, spare, n, rows.numberBits, groupBits);
  for (quint64 *run = begin; run != end;) {
    quint64 *next = run + 1;
    while (next != end && rows.sameHead(*next, *run))
      ++next;
    if (next - run > 1)
      std::sort(run, next, [&](quint64 a, quint64 b) { return rows.lessOfOneHead(a, b); });
    run = next;
  }
}

}  // namespace

namespace {

// Rows of a part: its heads at first, spare memory for its groups' sort once they are placed.
struct Part {
  quint64 *rows;
  size_t size;
};

UnsetLargeVector<quint64> listOrder(const Part *parts, int partCount, int shares, const CompareNames &compare,
                                    const HandOut &handOut, const TakeOn &takeOn, double firstShare)
{
  size_t n = 0;
  int filled = 0;
  for (int p = 0; p < partCount; ++p) {
    n += parts[p].size;
    filled += parts[p].size > 0;
  }
  const Rows rows(n, compare);
  UnsetLargeVector<quint64> sorted;
  // A large list in whole huge pages; a small one does without the 2 MiB.
  if (ServesLarge(n * sizeof(quint64)))
    sorted.reserve(WholeHugePages(n * sizeof(quint64)) / sizeof(quint64));
  sorted.resize(n);
  const bool atOnce = n >= size_t(TwoPartsMinimumItems) && filled > 1;
  const int groupBits = groupBitsFor(n);
  const size_t groups = size_t(1) << groupBits;
  const auto groupOf = [groupBits](quint64 row) { return size_t(row >> (64 - groupBits)); };

  // Each part's count of rows in each group, then where its rows of each group go next, and
  // where each group begins: one table.
  LargeVector<quint32> table((2 * size_t(partCount) + 1) * groups + 1);
  const auto counts = [&](int part) { return table.data() + size_t(part) * groups; };
  const auto next = [&](int part) { return table.data() + size_t(partCount + part) * groups; };
  quint32 *const bounds = table.data() + 2 * size_t(partCount) * groups;
  size_t firstNumber[MostListParts + 1] = {0};
  for (int p = 0; p < partCount; ++p)
    firstNumber[p + 1] = firstNumber[p] + parts[p].size;
  InParts([&](int part) {
    quint64 *const heads = parts[part].rows;
    quint32 *const count = counts(part);
    for (size_t i = 0; i < parts[part].size; ++i) {
      heads[i] = rows.row(heads[i], firstNumber[part] + i);
      ++count[groupOf(heads[i])];
    }
  }, partCount, atOnce);
  // Each group's rows of one part before those of the parts after it: in file order.
  quint32 at = 0;
  for (size_t g = 0; g < groups; ++g) {
    bounds[g] = at;
    for (int p = 0; p < partCount; ++p) {
      next(p)[g] = at;
      at += counts(p)[g];
    }
  }
  bounds[groups] = at;
  InParts([&](int part) {
    quint32 *const to = next(part);
    for (const quint64 *row = parts[part].rows, *end = row + parts[part].size; row != end; ++row)
      sorted[to[groupOf(*row)]++] = *row;
  }, partCount, atOnce);

  // The groups sorted in shares, each share at once with the others, each through the memory of
  // a part's rows, which are in place now; each stretch handed out sorted. The calling thread's
  // share is `firstShare` of what one of two would sort.
  shares = std::clamp(shares, 1, MostListParts);
  size_t shareStart[MostListParts + 1];
  shareStart[0] = 0;
  const double first = shares > 1 ? std::min(1.0, firstShare * 2 / shares) : 1.0;
  for (int s = 1; s < shares; ++s) {
    const double part = first + (1 - first) * (s - 1) / (shares - 1);
    size_t g = shareStart[s - 1];
    while (g < groups && bounds[g] < size_t(double(n) * part))
      ++g;
    shareStart[s] = g;
  }
  shareStart[shares] = groups;
  const auto sortShare = [&](int share, const std::function<void(size_t end)> &handedOut) {
    const size_t from = shareStart[share], to = shareStart[share + 1];
    size_t largest = 0;
    for (size_t g = from; g < to; ++g)
      largest = std::max<size_t>(largest, bounds[g + 1] - bounds[g]);
    UnsetLargeVector<quint64> more;
    quint64 *spare = share < partCount ? parts[share].rows : nullptr;
    if (share >= partCount || parts[share].size < largest) {
      more.resize(largest);
      spare = more.data();
    }
    // Stretches of a few thousand rows, so that each is still in the cache when handed out.
    size_t stretch = bounds[from];
    for (size_t g = from; g < to; ++g) {
      quint64 *const begin = sorted.data() + bounds[g], *const end = sorted.data() + bounds[g + 1];
      sortGroup(rows, begin, end, spare, groupBits);
      for (quint64 *row = begin; row != end; ++row)
        *row = rows.number(*row);
      if (bounds[g + 1] - stretch >= 4096 || g + 1 == to) {
        if (handOut && bounds[g + 1] > stretch)
          handOut(share, sorted.data() + stretch, sorted.data() + bounds[g + 1]);
        stretch = bounds[g + 1];
        if (handedOut)
          handedOut(stretch);
      }
    }
  };
  const auto takeOnFrom = [&](size_t from, size_t to) {
    if (takeOn && to > from)
      takeOn(sorted.data() + from, sorted.data() + to);
  };

  // Each other share's rows handed out so far end at its `ready`; Failed once its thread has
  // failed.
  constexpr size_t Failed = ~size_t(0);
  std::atomic<size_t> ready[MostListParts];
  std::exception_ptr failed[MostListParts];
  std::thread sorters[MostListParts];
  int started = 1;
  for (int s = 1; s < shares; ++s)
    ready[s].store(bounds[shareStart[s]]);
  const auto joinAll = [&] {
    for (int s = 1; s < started; ++s)
      sorters[s].join();
  };
  try {
    for (; atOnce && started < shares; ++started) {
      const int s = started;
      sorters[s] = std::thread([&, s] {
        try {
          sortShare(s, [&](size_t end) {
            ready[s].store(end, std::memory_order_release);
            ready[s].notify_one();
          });
        } catch (...) {
          failed[s] = std::current_exception();
          ready[s].store(Failed, std::memory_order_release);
          ready[s].notify_one();
        }
      });
    }
  } catch (const std::system_error &) {
    // No more threads: the shares left are sorted here, in turn.
  }
  try {
    sortShare(0, {});
    // The other shares taken on in order, each as it comes while it is sorted.
    for (int s = 1; s < shares; ++s) {
      const size_t end = bounds[shareStart[s + 1]];
      if (s >= started) {
        sortShare(s, {});
        takeOnFrom(bounds[shareStart[s]], end);
        continue;
      }
      for (size_t taken = bounds[shareStart[s]]; taken < end;) {
        const size_t now = ready[s].load(std::memory_order_acquire);
        if (now == Failed)
          break;
        if (now == taken) {
          ready[s].wait(taken, std::memory_order_acquire);
          continue;
        }
        takeOnFrom(taken, now);
        taken = now;
      }
      if (failed[s])
        break;
    }
  } catch (...) {
    joinAll();
    throw;
  }
  joinAll();
  for (int s = 1; s < started; ++s)
    if (failed[s])
      std::rethrow_exception(failed[s]);
  return sorted;
}

}  // namespace

UnsetLargeVector<quint64> ListOrder(LargeVector<quint64> first, LargeVector<quint64> second, const CompareNames &compare,
                                    const HandOut &handOut, const TakeOn &takeOn, double firstShare)
{
  const Part parts[2] = {{first.data(), first.size()}, {second.data(), second.size()}};
  return listOrder(parts, 2, 2, compare, handOut, takeOn, firstShare);
}

UnsetLargeVector<quint64> ListOrder(LargeVector<quint64> *heads, int partCount, int shares, const CompareNames &compare,
                                    const HandOut &handOut, const TakeOn &takeOn, double firstShare)
{
  Q_ASSERT(partCount >= 1 && partCount <= MostListParts);
  Part parts[MostListParts] = {};
  for (int p = 0; p < partCount; ++p)
    parts[p] = {heads[p].data(), heads[p].size()};
  UnsetLargeVector<quint64> sorted = listOrder(parts, partCount, shares, compare, handOut, takeOn, firstShare);
  for (int p = 0; p < partCount; ++p)
    heads[p] = LargeVector<quint64>();
  return sorted;
}

UnsetLargeVector<quint64> ListOrder(LargeVector<quint64> heads, const CompareNames &compare)
{
  const size_t split = heads.size() >= size_t(TwoPartsMinimumItems) ? heads.size() / 2 : heads.size();
  const Part parts[2] = {{heads.data(), split}, {heads.data() + split, heads.size() - split}};
  return listOrder(parts, 2, 2, compare, {}, {}, 0.5);
}
