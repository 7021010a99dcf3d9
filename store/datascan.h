#pragma once
// The data file's lines: where a line ends, and the file read in pieces for those that only look
// at it (kwillo-cli's list, show and find): nothing keeps a copy of the whole file, and a large
// one is read in several parts at once. A line ends at CR LF, at a CR alone or at an LF alone, the
// last one counts without an end, and the data ends at the first NUL. ReadDataFile reads the
// same way, into a buffer it keeps.

#include "twoparts.h"

#include <QString>

#include <cstring>
#include <functional>

#if defined(__x86_64__) && defined(__GNUC__)
#define KWILLO_DATALINES_X86
#include "datalines_x86.h"
#endif

struct DataScan {
  enum Status {
    Read,
    Missing,
    Unreadable,  // not a regular file, or it could not be opened or read; `error` says why
    TooLarge,    // beyond what the window reads
    CutAtNul,    // read, but a NUL at `nulAt` hid the data after it
  };
  Status status = Missing;
  int error = 0;
  qint64 nulAt = -1;
  // The parts whose lines belong to the data: those up to the first that ended at a NUL (or was
  // stopped); what a part after them handed out is not the file's.
  int countingParts = 1;
};

// Hands the lines of the file at `path` out in blocks of whole lines, `block(part, begin, end)`,
// in file order within each part. Part 0 starts at the file's start; a large file is read in up
// to `parts` parts (at most MostScanParts) at once, each from the first line start after its
// share of the file and on a thread of its own, so that the parts in order are the file. A block
// returning false ends its part and every part after it. The file is read as far as its size
// when opened, which `opened` learns before any block comes.
constexpr int MostScanParts = MostPartsAtOnce;
using DataBlock = std::function<bool(int part, const char *begin, const char *end)>;
DataScan ScanDataFile(const QString &path, int parts, const DataBlock &block,
                      const std::function<void(qint64 size)> &opened = {});

// The first `c` in [from, end), or `end`.
inline const char *FirstOf(const char *from, const char *end, char c)
{
  const void *p = from < end ? std::memchr(from, c, size_t(end - from)) : nullptr;
  return p ? static_cast<const char *>(p) : end;
}

// How ForEachDataLine finds line ends: the fastest way the processor has, chosen at start; tests
// try the others on the same inputs.
// Memchr, which runs anywhere, is also what it is before its initializer has run.
enum class LineEndSearch { Memchr, Avx2 };
extern LineEndSearch DataLineEndSearch;

// Calls `line(begin, end)` for each line of a block, in order, until it returns false; returns
// false when it was stopped.
template <typename Line>
bool ForEachDataLine(const char *begin, const char *end, Line line)
{
#ifdef KWILLO_DATALINES_X86
  if (DataLineEndSearch == LineEndSearch::Avx2)
    return DataLines::walkAvx2(begin, end, line);
#endif
  const auto next = [end](const char *from, char c) { return FirstOf(from, end, c); };
  // Each of the two ends is looked for again only once the line start has passed it.
  const char *lf = next(begin, '\n');
  const char *cr = next(begin, '\r');
  for (const char *start = begin; start < end;) {
    const char *stop = cr < lf ? cr : lf;
    if (!line(start, stop))
      return false;
    if (stop == end)
      break;
    start = stop + (stop == cr && stop + 1 == lf ? 2 : 1);
    if (lf < start)
      lf = next(start, '\n');
    if (cr < start)
      cr = next(start, '\r');
  }
  return true;
}
