// The Windows-1250 converters on arbitrary input: every byte survives bytes -> text -> bytes,
// text is taken back exactly when all its characters have a byte, lower-casing follows Unicode
// where Windows-1250 can hold the result, and the collation order is one consistent order.
#include "cp1250.h"
#include "fuzzcheck.h"

#include <algorithm>

namespace {

int sign(int x)
{
  return (x > 0) - (x < 0);
}

// The key up to its first separator: letters without regard to case or accents.
QByteArrayView firstLevel(const QByteArray &key)
{
  const qsizetype separator = key.indexOf('\0');
  FUZZ_CHECK(separator >= 0);
  return QByteArrayView(key).first(separator);
}

quint64 headOfKey(const QByteArray &key)
{
  quint64 head = 0;
  for (qsizetype i = 0; i < 8; ++i)
    head = head << 8 | (i < key.size() ? uchar(key[i]) : 0);
  return head;
}

void checkBytes(QByteArrayView bytes)
{
  const QString text = Cp1250ToUnicode(bytes);
  FUZZ_CHECK(text.size() == bytes.size());
  QByteArray back;
  FUZZ_CHECK(UnicodeToCp1250(text, back));
  FUZZ_CHECK(back == bytes);
  FUZZ_CHECK(KeepCp1250Chars(text) == text);

  const QByteArray lower = LowerCp1250(bytes);
  FUZZ_CHECK(lower.size() == bytes.size());
  FUZZ_CHECK(LowerCp1250(lower) == lower);
  const QString lowerText = Cp1250ToUnicode(lower);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    FUZZ_CHECK(LowerCp1250(bytes[i]) == lower[i]);
    const QChar wanted = text[i].toLower();
    FUZZ_CHECK(lowerText[i] == (IsCp1250Char(wanted) ? wanted : text[i]));
  }
}

// The same input read as UTF-16 text, any code units at all.
void checkText(QByteArrayView bytes)
{
  QString text(bytes.size() / 2, Qt::Uninitialized);
  std::copy_n(bytes.data(), text.size() * 2, reinterpret_cast<char *>(text.data()));
  QString kept;
  for (const QChar c : text)
    if (IsCp1250Char(c))
      kept.append(c);
  FUZZ_CHECK(KeepCp1250Chars(text) == kept);

  QByteArray out;
  FUZZ_CHECK(UnicodeToCp1250(text, out) == (kept.size() == text.size()));
  if (kept.size() == text.size())
    FUZZ_CHECK(Cp1250ToUnicode(out) == text);
  FUZZ_CHECK(UnicodeToCp1250(kept, out));
  FUZZ_CHECK(Cp1250ToUnicode(out) == kept);
}

void checkOrder(QByteArrayView a, QByteArrayView b)
{
  const QByteArray keyA = CollationKey(a);
  const QByteArray keyB = CollationKey(b);
  const int order = CollationCompare(a, b);
  FUZZ_CHECK(sign(order) == sign(keyA.compare(keyB)));
  FUZZ_CHECK(sign(CollationCompare(b, a)) == -sign(order));
  FUZZ_CHECK((order == 0) == (a == b));  // only identical names tie
  FUZZ_CHECK(CollationCompare(a, a) == 0);

  FUZZ_CHECK(CollationHead(a) == headOfKey(keyA));
  FUZZ_CHECK(CollationHead(b) == headOfKey(keyB));
  if (CollationHead(a) < CollationHead(b))
    FUZZ_CHECK(order < 0);

  // Letter case does not count at the first level.
  FUZZ_CHECK(firstLevel(CollationKey(LowerCp1250(a))) == firstLevel(keyA));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const QByteArrayView bytes = FuzzBytes(data, size);
  checkBytes(bytes);
  checkText(bytes);
  // Two names to order: the first byte tells where the rest is cut in two.
  if (!bytes.isEmpty()) {
    const QByteArrayView rest = bytes.sliced(1);
    const qsizetype cut = rest.isEmpty() ? 0 : uchar(bytes[0]) % (rest.size() + 1);
    checkOrder(rest.first(cut), rest.sliced(cut));
    // Names equal but for case: only the last level tells them apart.
    checkOrder(rest, LowerCp1250(rest));
  }
  return 0;
}
