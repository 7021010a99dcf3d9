#pragma once
// A text found in bytes under a folding of each byte (letter case, and the Polish marks too where
// a find asks for it): the one search of the window's find and of kwillo-cli's.

#include <QByteArray>

#include <array>

#if defined(__SSE2__) || defined(_M_X64)
#define KWILLO_FOLDED_SSE2
#include <emmintrin.h>
#endif

using ByteFolding = std::array<uchar, 256>;

// The folding of a find: LowerCp1250, and with `withoutMarks` FoldPolishMarks after it.
const ByteFolding &FindFolding(bool withoutMarks);

// Where the text's first and last bytes each have a few forms under the folding (as all letters
// have), places whose first and last bytes fit are looked for 16 at a time; otherwise, and for
// what is left at the end, a Boyer-Moore-Horspool search over the folded bytes.
class FoldedSearch {
public:
  FoldedSearch(QByteArrayView text, const ByteFolding &folding);

  // The first place in [from, end) where the text stands, or `end`.
  const char *find(const char *from, const char *end) const;
  qsizetype size() const { return needle.size(); }

private:
  bool matchesAt(const char *p) const
  {
    for (qsizetype i = 0; i < needle.size(); ++i)
      if (fold[uchar(p[i])] != uchar(needle[i]))
        return false;
    return true;
  }

#ifdef KWILLO_FOLDED_SSE2
  static constexpr int MaxForms = 6;  // z, Z, ź, Ź, ż, Ż without their marks
  struct Forms {
    __m128i bytes[MaxForms];
    int count = 0;
    // Two forms, as most letters have (one given twice): no loop.
    __m128i fitsTwo(__m128i at) const
    {
      return _mm_or_si128(_mm_cmpeq_epi8(at, bytes[0]), _mm_cmpeq_epi8(at, bytes[1]));
    }
    __m128i fits(__m128i at) const
    {
      __m128i any = _mm_cmpeq_epi8(at, bytes[0]);
      for (int i = 1; i < count; ++i)
        any = _mm_or_si128(any, _mm_cmpeq_epi8(at, bytes[i]));
      return any;
    }
  };
  // The bytes that fold to `c`; false when there are more than MaxForms.
  bool formsOf(uchar c, Forms &forms) const;

  // The first place found 16 at a time from p, or null with p where 16 no longer fit; `Two`:
  // the first and last bytes have two forms each at most.
  template <bool Two>
  const char *findWide(const char *&p, const char *end) const;

  bool wide = false;
  bool twoForms = false;
  Forms first;
  Forms last;
#endif
  QByteArray needle;  // folded
  ByteFolding fold;
  std::array<size_t, 256> shift;
};
