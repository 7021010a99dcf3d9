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

UnsetLargeVector<quint64> listOrder(const Part (&parts)[2], const CompareNames &compare, const HandOut &handOut,
                                    const TakeOn &takeOn, double firstShare)
{
  const size_t n = parts[0].size + parts[1].size;
  const Rows rows(n, compare);
  UnsetLargeVector<quint64> sorted;
  // A large list in whole huge pages; a small one does without the 2 MiB.
  if (ServesLarge(n * sizeof(quint64)))
    sorted.reserve(WholeHugePages(n * sizeof(quint64)) / sizeof(quint64));
  sorted.resize(n);
  const bool atOnce = n >= size_t(TwoPartsMinimumItems) && parts[0].size > 0 && parts[1].size > 0;
  const int groupBits = groupBitsFor(n);
  const size_t groups = size_t(1) << groupBits;
  const auto groupOf = [groupBits](quint64 row) { return size_t(row >> (64 - groupBits)); };

  // Each part's count of rows in each group, then where its rows of each group go next, and
  // where each group begins: one table.
  LargeVector<quint32> table(5 * groups + 1);
  quint32 *const counts[2] = {table.data(), table.data() + groups};
  quint32 *const next[2] = {table.data() + 2 * groups, table.data() + 3 * groups};
  quint32 *const bounds = table.data() + 4 * groups;
  InTwoParts([&](int part) {
    quint64 *const heads = parts[part].rows;
    const size_t from = part == 0 ? 0 : parts[0].size;
    for (size_t i = 0; i < parts[part].size; ++i) {
      heads[i] = rows.row(heads[i], from + i);
      ++counts[part][groupOf(heads[i])];
    }
  }, atOnce);
  // Each group's rows of the first part before those of the second: in file order.
  quint32 at = 0;
  for (size_t g = 0; g < groups; ++g) {
    bounds[g] = next[0][g] = at;
    next[1][g] = at + counts[0][g];
    at += counts[0][g] + counts[1][g];
  }
  bounds[groups] = at;
  InTwoParts([&](int part) {
    quint32 *const to = next[part];
    for (const quint64 *row = parts[part].rows, *end = row + parts[part].size; row != end; ++row)
      sorted[to[groupOf(*row)]++] = *row;
  }, atOnce);

  // The groups sorted, those of the first share of the rows and those of the rest at once, each
  // through the memory of a part's rows, which are in place now; each stretch handed out sorted.
  size_t middle = 0;
  while (middle < groups && bounds[middle] < size_t(double(n) * firstShare))
    ++middle;
  const auto sortShare = [&](int half, const std::function<void(size_t end)> &handedOut) {
    const size_t from = half == 0 ? 0 : middle, to = half == 0 ? middle : groups;
    size_t largest = 0;
    for (size_t g = from; g < to; ++g)
      largest = std::max<size_t>(largest, bounds[g + 1] - bounds[g]);
    UnsetLargeVector<quint64> more;
    quint64 *spare = parts[half].rows;
    if (parts[half].size < largest) {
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
          handOut(half, sorted.data() + stretch, sorted.data() + bounds[g + 1]);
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

  // The second half's rows handed out so far end at `ready`; Failed once its thread has failed.
  constexpr size_t Failed = ~size_t(0);
  std::atomic<size_t> ready{bounds[middle]};
  std::exception_ptr secondFailed;
  std::thread sorter;
  if (atOnce) {
    try {
      sorter = std::thread([&] {
        try {
          sortShare(1, [&](size_t end) {
            ready.store(end, std::memory_order_release);
            ready.notify_one();
          });
        } catch (...) {
          secondFailed = std::current_exception();
          ready.store(Failed, std::memory_order_release);
          ready.notify_one();
        }
      });
    } catch (const std::system_error &) {
      // No second thread: both halves here.
    }
  }
  try {
    sortShare(0, {});
  } catch (...) {
    if (sorter.joinable())
      sorter.join();
    throw;
  }
  if (!sorter.joinable()) {
    sortShare(1, {});
    takeOnFrom(bounds[middle], n);
    return sorted;
  }
  // The second half taken on as it comes, while it is sorted.
  try {
    for (size_t taken = bounds[middle]; taken < n;) {
      const size_t now = ready.load(std::memory_order_acquire);
      if (now == Failed)
        break;
      if (now == taken) {
        ready.wait(taken, std::memory_order_acquire);
        continue;
      }
      takeOnFrom(taken, now);
      taken = now;
    }
  } catch (...) {
    sorter.join();
    throw;
  }
  sorter.join();
  if (secondFailed)
    std::rethrow_exception(secondFailed);
  return sorted;
}

}  // namespace

UnsetLargeVector<quint64> ListOrder(LargeVector<quint64> first, LargeVector<quint64> second, const CompareNames &compare,
                                    const HandOut &handOut, const TakeOn &takeOn, double firstShare)
{
  return listOrder({{first.data(), first.size()}, {second.data(), second.size()}}, compare, handOut, takeOn,
                   firstShare);
}

UnsetLargeVector<quint64> ListOrder(LargeVector<quint64> heads, const CompareNames &compare)
{
  const size_t split = heads.size() >= size_t(TwoPartsMinimumItems) ? heads.size() / 2 : heads.size();
  return listOrder({{heads.data(), split}, {heads.data() + split, heads.size() - split}}, compare, {}, {}, 0.5);
}
