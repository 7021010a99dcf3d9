#pragma once
// An entry record: the name, EntryMark, then each body line followed by EntryMark.

#include <QByteArray>
#include <QList>

#include <bit>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

inline constexpr char EntryMark = '\xEC'; // the letter "ě" in Windows-1250

// A record's name: its bytes before the first mark, or all of them. The one rule for a name,
// for the reader's heads, the list, the sort and kwillo-cli alike.
inline QByteArrayView EntryNameView(QByteArrayView record)
{
#if defined(__SSE2__) || defined(_M_X64)
  // Most names are short: the mark after one is looked for in the first 32 bytes without a call.
  if (record.size() >= 32) {
    const __m128i mark = _mm_set1_epi8(EntryMark);
    const auto marks = [&](int at) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(record.data() + at));
      return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, mark)));
    };
    if (const unsigned found = marks(0) | marks(16) << 16)
      return record.first(std::countr_zero(found));
  }
#endif
  const void *mark = record.isEmpty() ? nullptr : std::memchr(record.data(), EntryMark, size_t(record.size()));
  return mark ? record.first(static_cast<const char *>(mark) - record.data()) : record;
}

QByteArray EntryName(QByteArrayView record);
QList<QByteArray> EntryBodyLines(QByteArrayView record);
QByteArray MakeEntryRecord(QByteArrayView name, const QList<QByteArray> &lines);
