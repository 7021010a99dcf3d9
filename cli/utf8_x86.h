#pragma once
// Windows-1250 written as UTF-8 32 bytes at a time on x86-64 with GCC or Clang, where the
// processor has AVX-512 with its byte compress (VBMI2). Each byte becomes a 16-bit word: ASCII as
// it is, a byte from 0x80 its two UTF-8 bytes, whose code point comes from a table of 128 held
// in four registers; then the words' empty high bytes are squeezed out. A block with a character
// of three UTF-8 bytes (the punctuation from U+2000, rare in names) is left to the caller's way.

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <immintrin.h>

namespace Utf8X86 {

#define KWILLO_UTF8_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi2,bmi2,popcnt")))

// The code points of the bytes 0x80-0xFF, as AVX-512 loads them.
struct HighCodes {
  alignas(64) quint16 code[128];
};

// Writes the `size` bytes at `from` at `to` and returns the end of what was written, exactly
// that: nothing past it is touched. `slow(to, from, n)` writes a block of n bytes otherwise.
template <typename Slow>
KWILLO_UTF8_AVX512 inline char *write(char *to, const char *from, size_t size, const HighCodes &high, Slow slow)
{
  const __m512i codes[4] = {_mm512_load_si512(high.code), _mm512_load_si512(high.code + 32),
                            _mm512_load_si512(high.code + 64), _mm512_load_si512(high.code + 96)};
  while (size > 0) {
    const unsigned n = unsigned(std::min<size_t>(size, 32));
    const __mmask32 in = _bzhi_u32(~0u, n);
    // Masked: nothing past the text is read.
    const __m256i bytes = _mm256_maskz_loadu_epi8(in, from);
    const __mmask32 above = _mm256_movepi8_mask(bytes);
    if (above == 0) {
      _mm256_mask_storeu_epi8(to, in, bytes);
      to += n;
    } else {
      const __m512i words = _mm512_cvtepu8_epi16(bytes);
      // A word index takes its low six bits: 0x80-0xBF and 0xC0-0xFF each find their 64 codes,
      // and bit 6 tells which of the two.
      const __m512i lower = _mm512_permutex2var_epi16(codes[0], words, codes[1]);
      const __m512i upper = _mm512_permutex2var_epi16(codes[2], words, codes[3]);
      const __m512i code = _mm512_mask_blend_epi16(_mm512_test_epi16_mask(words, _mm512_set1_epi16(0x40)), lower, upper);
      if (_mm512_mask_cmpge_epu16_mask(above, code, _mm512_set1_epi16(0x800)) != 0) {
        to = slow(to, from, n);
      } else {
        // 110xxxxx then 10xxxxxx, in memory order.
        const __m512i two = _mm512_or_si512(
            _mm512_or_si512(_mm512_srli_epi16(code, 6), _mm512_slli_epi16(_mm512_and_si512(code, _mm512_set1_epi16(0x3F)), 8)),
            _mm512_set1_epi16(qint16(0x80C0)));
        const __m512i chars = _mm512_mask_blend_epi16(above, words, two);
        // Every low byte, and a high byte where it holds a second UTF-8 byte, which is never 0.
        const quint64 keep = (0x5555555555555555 | _mm512_test_epi8_mask(chars, chars)) & _bzhi_u64(~quint64(0), 2 * n);
        const unsigned written = unsigned(_mm_popcnt_u64(keep));
        _mm512_mask_storeu_epi8(to, _bzhi_u64(~quint64(0), written), _mm512_maskz_compress_epi8(keep, chars));
        to += written;
      }
    }
    from += n;
    size -= n;
  }
  return to;
}

}  // namespace Utf8X86
