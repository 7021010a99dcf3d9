#pragma once
// The line ends of a block looked for 64 bytes at a time on x86-64 with GCC or Clang, where the
// processor has AVX2. One look at each byte finds CR and LF together; the walk then goes from one
// set bit to the next. (With SSE2 the same walk was no faster than two memchr runs a line.)

#include <QtGlobal>

#include <bit>
#include <cstddef>
#include <immintrin.h>

namespace DataLines {

// Bit i set where p[i] is a CR or an LF.
__attribute__((target("avx2"))) inline quint64 endsAvx2(const char *p)
{
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
  const quint32 low = quint32(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(a, cr), _mm256_cmpeq_epi8(a, lf))));
  const quint32 high = quint32(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(b, cr), _mm256_cmpeq_epi8(b, lf))));
  return quint64(high) << 32 | low;
}

// The same for the fewer than 64 bytes that end a block, which may be the end of the buffer.
inline quint64 endsBefore(const char *p, const char *end)
{
  quint64 ends = 0;
  for (int i = 0; p + i < end; ++i)
    ends |= quint64(p[i] == '\r' || p[i] == '\n') << i;
  return ends;
}

// ForEachDataLine with `endsAt` for each whole 64 bytes. Inlined into the caller, so that
// `endsAt` is compiled for the caller's instruction set.
template <quint64 (*endsAt)(const char *), typename Line>
__attribute__((always_inline)) inline bool walk(const char *begin, const char *end, Line &line)
{
  const char *start = begin;
  // The lines that end among the 64 bytes at `at`; false when `line` stopped the walk.
  const auto linesEndingIn = [&](const char *at, quint64 ends) {
    if (start > at)  // the LF of a CR LF across the step: the line after it has begun
      ends &= ~quint64(0) << (start - at);
    while (ends != 0) {
      const char *stop = at + std::countr_zero(ends);
      if (!line(start, stop))
        return false;
      start = stop + (*stop == '\r' && stop + 1 < end && stop[1] == '\n' ? 2 : 1);
      const std::ptrdiff_t seen = start - at;
      ends = seen < 64 ? ends & ~quint64(0) << seen : 0;
    }
    return true;
  };
  const char *at = begin;
  for (; end - at >= 64; at += 64) {
    // Lines are hundreds of bytes long: most steps find no end.
    if (const quint64 ends = endsAt(at); ends != 0 && !linesEndingIn(at, ends))
      return false;
  }
  if (at < end && !linesEndingIn(at, endsBefore(at, end)))
    return false;
  return start < end ? line(start, end) : true;
}

template <typename Line>
__attribute__((target("avx2"))) bool walkAvx2(const char *begin, const char *end, Line &line)
{
  return walk<endsAvx2>(begin, end, line);
}

}  // namespace DataLines
