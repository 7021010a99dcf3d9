#include "datascan.h"

#include "bytebuffer.h"
#include "datafile.h"
#include "datasource.h"
#include "twoparts.h"

#include <algorithm>
#include <atomic>
#include <cstring>

LineEndSearch DataLineEndSearch = [] {
#ifdef KWILLO_DATALINES_X86
  __builtin_cpu_init();  // static initializers may run before the one that fills what the next line reads
  return __builtin_cpu_supports("avx2") ? LineEndSearch::Avx2 : LineEndSearch::Memchr;
#else
  return LineEndSearch::Memchr;
#endif
}();

namespace {

// Small enough to stay in the cache between its read and its scan.
constexpr size_t Piece = 256 << 10;

// The end of the whole lines among `size` bytes that more bytes may follow: after the last LF,
// or after a later CR that is not the last byte (an LF after it would belong to it).
size_t wholeLinesEnd(const char *data, size_t size)
{
  for (size_t i = size; i > 0; --i) {
    if (data[i - 1] == '\n' || (data[i - 1] == '\r' && i < size))
      return i;
  }
  return 0;
}

struct PartEnd {
  int error = -1;  // set when reading failed
  qint64 nulAt = -1;
  bool stopped = false;
};

// Reads [from, to) and hands out its whole lines.
PartEnd scanPart(DataSource &source, int part, qint64 from, qint64 to, const DataBlock &block,
                 std::atomic<int> &stopFrom)
{
  PartEnd result;
  // Grown for a line longer than it.
  UnsetLargeVector<char> buffer;
  const size_t piece = size_t(std::clamp<qint64>(to - from, 1, qint64(Piece)));
  // A whole piece in one huge page where there are any: one fault, not one per 4 KiB.
  if (piece == Piece)
    buffer.reserve(WholeHugePages(Piece));
  buffer.resize(piece);
  size_t have = 0;  // the start of a line whose end has not been read yet
  qint64 at = from;
  for (bool end = false; !end;) {
    if (stopFrom.load(std::memory_order_relaxed) <= part) {
      result.stopped = true;
      return result;
    }
    if (have == buffer.size())  // a line longer than the buffer
      buffer.resize(2 * buffer.size());
    char *fresh = buffer.data() + have;
    const size_t want = size_t(std::min<qint64>(qint64(buffer.size() - have), to - at));
    int error = 0;
    qint64 n = want > 0 ? source.readAt(fresh, want, at, error) : 0;
    if (n < 0) {
      result.error = error;
      return result;
    }
    end = n == 0;
    if (const void *nul = n > 0 ? std::memchr(fresh, '\0', size_t(n)) : nullptr) {
      n = static_cast<const char *>(nul) - fresh;
      result.nulAt = at + n;
      end = true;
    }
    have += size_t(n);
    at += n;
    const size_t whole = end ? have : wholeLinesEnd(buffer.data(), have);
    if (whole > 0 && !block(part, buffer.data(), buffer.data() + whole)) {
      // A NUL read ahead of where the lines were no longer wanted is none of the reader's
      // business: what it is told must not hang on where the pieces of the read fell.
      result.stopped = true;
      result.nulAt = -1;
      return result;
    }
    std::memmove(buffer.data(), buffer.data() + whole, have - whole);
    have -= whole;
  }
  return result;
}

}  // namespace

DataScan ScanDataFile(const QString &path, int parts, const DataBlock &block,
                      const std::function<void(qint64 size)> &opened)
{
  DataScan scan;
  DataSource source;
  qint64 size = 0;
  scan.status = source.open(path, size, scan.error);
  if (scan.status != DataScan::Read)
    return scan;

  // Each part from the first line start after its share of the file; a line longer than a
  // share leaves the part after it empty.
  if (!DataSource::canReadInTwoParts() || size < TwoPartsMinimumBytes)
    parts = 1;
  parts = std::clamp(parts, 1, MostScanParts);
  qint64 starts[MostScanParts + 1];
  starts[0] = 0;
  for (int part = 1; part < parts; ++part)
    starts[part] = std::max(starts[part - 1], source.lineStartFrom(size * part / parts, size));
  starts[parts] = size;
  if (opened)
    opened(size);
  std::atomic<int> stopFrom{parts};
  PartEnd ends[MostScanParts];
  InParts([&](int part) {
    ends[part] = scanPart(source, part, starts[part], starts[part + 1], block, stopFrom);
    // A part stopped by its blocks, or ended by a NUL, makes the parts after it needless.
    if (ends[part].stopped || ends[part].nulAt >= 0) {
      int current = stopFrom.load();
      while (current > part + 1 && !stopFrom.compare_exchange_weak(current, part + 1)) {
      }
    }
  }, parts);

  // The parts up to the first that was stopped or met a NUL.
  int last = 0;
  while (last + 1 < parts && !ends[last].stopped && ends[last].nulAt < 0)
    ++last;
  scan.countingParts = last + 1;
  for (int part = 0; part <= last; ++part) {
    if (ends[part].error >= 0) {
      scan.status = DataScan::Unreadable;
      scan.error = ends[part].error;
      return scan;
    }
    if (ends[part].nulAt >= 0) {
      scan.nulAt = ends[part].nulAt;
      // A NUL that is the file's last byte hides nothing.
      if (scan.nulAt + 1 < size)
        scan.status = DataScan::CutAtNul;
    }
  }
  return scan;
}
