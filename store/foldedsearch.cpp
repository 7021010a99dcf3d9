/*
 * Finds a text in raw bytes, counting two bytes as equal when a 256-entry table folds them alike.
 * The constructor folds the needle once and derives the skip table and, with SSE2, the candidate
 * bytes for its two ends. The search then runs the 16-wide scan first, which advances p, and the
 * skip loop carries on from there, so the earliest match wins.
 */
#include "foldedsearch.h"

#include "cp1250.h"

#include <bit>

const ByteFolding &FindFolding(bool withoutMarks)
{
  static const auto make = [](bool unmarked) {
    ByteFolding t;
    for (int b = 0; b < 256; ++b) {
      const char lower = LowerCp1250(char(b));
      t[size_t(b)] = uchar(unmarked ? FoldPolishMarks(lower) : lower);
    }
    return t;
  };
  static const ByteFolding lower = make(false);
  static const ByteFolding unmarked = make(true);
  return withoutMarks ? unmarked : lower;
}

FoldedSearch::FoldedSearch(QByteArrayView text, const ByteFolding &folding) : fold(folding)
{
  needle.resize(text.size());
  for (qsizetype i = 0; i < text.size(); ++i)
    needle[i] = char(fold[uchar(text[i])]);
  const size_t m = size_t(needle.size());
  shift.fill(m);
  // The last byte is left out, so no shift is 0. Repeats keep the smaller shift: "abab" gives a 1,
  // b 2, others 4.
  for (size_t i = 0; i + 1 < m; ++i)
    for (int b = 0; b < 256; ++b)
      if (fold[size_t(b)] == uchar(needle[qsizetype(i)]))
        shift[size_t(b)] = m - 1 - i;
#ifdef KWILLO_FOLDED_SSE2
  wide = m > 0 && formsOf(uchar(needle.front()), first) && formsOf(uchar(needle.back()), last);
  twoForms = wide && first.count <= 2 && last.count <= 2;
  // fitsTwo reads both slots, so a lone form is doubled.
  for (Forms *forms : {&first, &last})
    if (forms->count == 1)
      forms->bytes[1] = forms->bytes[0];
#endif
}

#ifdef KWILLO_FOLDED_SSE2
bool FoldedSearch::formsOf(uchar c, Forms &forms) const
{
  forms.count = 0;
  for (int b = 0; b < 256; ++b) {
    if (fold[size_t(b)] != c)
      continue;
    if (forms.count == MaxForms)
      return false;
    forms.bytes[forms.count++] = _mm_set1_epi8(char(b));
  }
  return forms.count > 0;
}
#endif

#ifdef KWILLO_FOLDED_SSE2
template <bool Two>
const char *FoldedSearch::findWide(const char *&p, const char *end) const
{
  const qsizetype m = needle.size();
  // The second load ends at p + m + 15, so m = 5 needs 20 bytes left.
  for (; end - p >= 16 + m - 1; p += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + m - 1));
    const __m128i fits = Two ? _mm_and_si128(first.fitsTwo(a), last.fitsTwo(b))
                             : _mm_and_si128(first.fits(a), last.fits(b));
    // Lowest bit first, so the earliest candidate is checked first.
    for (unsigned mask = unsigned(_mm_movemask_epi8(fits)); mask != 0; mask &= mask - 1) {
      const char *at = p + std::countr_zero(mask);
      if (matchesAt(at))
        return at;
    }
  }
  return nullptr;
}
#endif

const char *FoldedSearch::find(const char *from, const char *end) const
{
  const qsizetype m = needle.size();
  if (m == 0)
    return from;
  const char *p = from;
#ifdef KWILLO_FOLDED_SSE2
  if (wide)
    if (const char *at = twoForms ? findWide<true>(p, end) : findWide<false>(p, end))
      return at;
#endif
  const uchar lastByte = uchar(needle[m - 1]);
  // Shifts are at most m, so p never passes end.
  for (; end - p >= m; p += shift[uchar(p[m - 1])]) {
    if (fold[uchar(p[m - 1])] == lastByte && matchesAt(p))
      return p;
  }
  return end;
}
