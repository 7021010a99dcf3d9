#include "cp1250.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

// Bytes 0x80-0xFF. The five bytes that Windows-1250 leaves undefined (0x81, 0x83, 0x88, 0x90,
// 0x98) stand for the C1 control characters of the same value, so every byte survives a round trip.
constexpr std::array<char16_t, 128> HighHalf = {
  0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
  0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
  0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
  0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
  0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
  0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
  0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
  0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
  0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
  0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
  0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
  0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
  0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
  0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
  0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

using ReverseEntry = std::pair<char16_t, uchar>;

// The high half sorted by character, for a binary search from Unicode back to the byte.
const std::array<ReverseEntry, 128> &reverseTable()
{
  static const std::array<ReverseEntry, 128> table = [] {
    std::array<ReverseEntry, 128> t{};
    for (int i = 0; i < 128; ++i)
      t[i] = {HighHalf[i], uchar(0x80 + i)};
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

// -1 when the character has no byte.
int toByte(char16_t c)
{
  if (c < 0x80)
    return c;
  const auto &table = reverseTable();
  const auto it = std::lower_bound(table.begin(), table.end(), ReverseEntry{c, 0});
  if (it == table.end() || it->first != c)
    return -1;
  return it->second;
}

QChar toChar(uchar b)
{
  return b < 0x80 ? QChar(b) : QChar(HighHalf[b - 0x80]);
}

const std::array<uchar, 256> &lowerTable()
{
  static const std::array<uchar, 256> table = [] {
    std::array<uchar, 256> t{};
    for (int b = 0; b < 256; ++b) {
      const int lower = toByte(toChar(uchar(b)).toLower().unicode());
      t[b] = lower < 0 ? uchar(b) : uchar(lower);
    }
    return t;
  }();
  return table;
}

// The first level of the collation key: weight 0 is the separator, blanks and punctuation
// come first, then digits, then the letters of the Polish alphabet.
struct Weights {
  std::array<uchar, 256> first{};
  std::array<uchar, 256> second{};  // a second first-level weight, for letters that count as two
};

// Each group is one letter of the alphabet, in order; a group's characters sort together at the
// first level. Polish letters with diacritics are letters of their own, other accented letters
// go with their base letter.
constexpr const char16_t *LetterGroups[] = {
  u"aAáÁâÂăĂäÄ", u"ąĄ", u"bB", u"cCçÇčČ", u"ćĆ", u"dDďĎđĐ", u"eEéÉëËěĚ", u"ęĘ", u"fF", u"gG",
  u"hH", u"iIíÍîÎ", u"jJ", u"kK", u"lLĺĹľĽ", u"łŁ", u"mM", u"nNňŇ", u"ńŃ", u"oOôÔőŐöÖ", u"óÓ",
  u"pP", u"qQ", u"rRŕŔřŘ", u"sSšŠşŞ", u"śŚ", u"tTťŤţŢ", u"uUúÚůŮűŰüÜ", u"vV", u"wW", u"xX",
  u"yYýÝ", u"zZžŽ", u"źŹ", u"żŻ",
};

const Weights &weights()
{
  static const Weights table = [] {
    Weights w;
    std::array<int, 256> letter;
    letter.fill(-1);
    for (int g = 0; g < int(std::size(LetterGroups)); ++g)
      for (const char16_t *c = LetterGroups[g]; *c; ++c)
        letter[toByte(*c)] = g;

    uchar next = 1;
    auto isBlank = [](int b) { return b == ' ' || b == '\t' || b == 0xA0; };
    for (int b = 0; b < 256; ++b)
      if (isBlank(b))
        w.first[b] = next;
    ++next;
    for (int b = 0; b < 256; ++b)
      if (!isBlank(b) && letter[b] < 0 && b != 0xDF && !(b >= '0' && b <= '9'))
        w.first[b] = next++;
    for (int b = '0'; b <= '9'; ++b)
      w.first[b] = next++;
    const uchar firstLetter = next;
    for (int b = 0; b < 256; ++b)
      if (letter[b] >= 0)
        w.first[b] = uchar(firstLetter + letter[b]);
    // ß counts as "ss".
    const uchar s = w.first['s'];
    w.first[0xDF] = s;
    w.second[0xDF] = s;
    return w;
  }();
  return table;
}

// The collation key of a name, byte by byte: letters without regard to case or accents, then the
// lower-cased bytes (accents), then the bytes as they are (case), so only identical names tie.
class KeyReader {
public:
  // Up to `lastLevel`: 1 leaves out the bytes as they are, so that only letter case goes unseen.
  explicit KeyReader(QByteArrayView name, int lastLevel = 2) : name(name), lastLevel(lastLevel) {}

  // The key's next byte, or -1 after its end.
  int next()
  {
    if (second) {
      const int b = second;
      second = 0;
      return b;
    }
    if (pos < name.size()) {
      const uchar c = uchar(name[pos++]);
      switch (level) {
      case 0:
        second = w.second[c];
        return w.first[c];
      case 1:
        return lower[c];
      default:
        return c;
      }
    }
    if (level == lastLevel)
      return -1;
    ++level;
    pos = 0;
    return 0;  // the separator after a level
  }

private:
  const Weights &w = weights();
  const std::array<uchar, 256> &lower = lowerTable();
  QByteArrayView name;
  qsizetype pos = 0;
  int lastLevel;
  int level = 0;  // 0 the letters, 1 the lower-cased bytes, 2 the bytes as they are
  int second = 0;
};

}  // namespace

QString Cp1250ToUnicode(QByteArrayView bytes)
{
  QString out(bytes.size(), Qt::Uninitialized);
  QChar *dst = out.data();
  for (const char c : bytes)
    *dst++ = toChar(uchar(c));
  return out;
}

bool UnicodeToCp1250(QStringView text, QByteArray &out)
{
  out.resize(text.size());
  char *dst = out.data();
  for (const QChar c : text) {
    const int b = toByte(c.unicode());
    if (b < 0)
      return false;
    *dst++ = char(b);
  }
  return true;
}

int Cp1250Byte(char16_t c)
{
  return toByte(c);
}

bool IsCp1250Char(QChar c)
{
  return toByte(c.unicode()) >= 0;
}

QString KeepCp1250Chars(QStringView text)
{
  QString out;
  out.reserve(text.size());
  for (const QChar c : text)
    if (IsCp1250Char(c))
      out.append(c);
  return out;
}

char LowerCp1250(char c)
{
  return char(lowerTable()[uchar(c)]);
}

QByteArray LowerCp1250(QByteArrayView bytes)
{
  const auto &table = lowerTable();
  QByteArray out(bytes.size(), Qt::Uninitialized);
  char *dst = out.data();
  for (const char c : bytes)
    *dst++ = char(table[uchar(c)]);
  return out;
}

char FoldPolishMarks(char c)
{
  switch (uchar(c)) {
  case 0xA5: return 'A'; case 0xB9: return 'a';  // Ą ą
  case 0xC6: return 'C'; case 0xE6: return 'c';  // Ć ć
  case 0xCA: return 'E'; case 0xEA: return 'e';  // Ę ę
  case 0xA3: return 'L'; case 0xB3: return 'l';  // Ł ł
  case 0xD1: return 'N'; case 0xF1: return 'n';  // Ń ń
  case 0xD3: return 'O'; case 0xF3: return 'o';  // Ó ó
  case 0x8C: return 'S'; case 0x9C: return 's';  // Ś ś
  case 0x8F: case 0xAF: return 'Z';              // Ź Ż
  case 0x9F: case 0xBF: return 'z';              // ź ż
  default: return c;
  }
}

QByteArray FoldPolishMarks(QByteArrayView bytes)
{
  QByteArray out(bytes.size(), Qt::Uninitialized);
  char *dst = out.data();
  for (const char c : bytes)
    *dst++ = FoldPolishMarks(c);
  return out;
}

QByteArray CollationKey(QByteArrayView name)
{
  QByteArray key;
  key.reserve(3 * name.size() + 4);
  KeyReader reader(name);
  for (int b = reader.next(); b >= 0; b = reader.next())
    key.append(char(b));
  return key;
}

namespace {

int compareKeys(KeyReader x, KeyReader y)
{
  for (;;) {
    const int p = x.next();
    const int q = y.next();
    if (p != q)
      return p < q ? -1 : 1;
    if (p < 0)
      return 0;
  }
}

// The order of two names' keys where their letters decide it before either name ends or has a
// byte that counts as two letters (as most names differ); 0 where the whole keys must decide.
int firstLevelOrder(QByteArrayView a, QByteArrayView b)
{
  const Weights &w = weights();
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const uchar x = uchar(a[i]);
    const uchar y = uchar(b[i]);
    if (w.second[x] || w.second[y])
      return 0;
    if (w.first[x] != w.first[y])
      return w.first[x] < w.first[y] ? -1 : 1;
  }
  return 0;
}

}  // namespace

int CollationCompare(QByteArrayView a, QByteArrayView b)
{
  const int order = firstLevelOrder(a, b);
  return order != 0 ? order : compareKeys(KeyReader(a), KeyReader(b));
}

int CollationCompareIgnoringCase(QByteArrayView a, QByteArrayView b)
{
  const int order = firstLevelOrder(a, b);
  return order != 0 ? order : compareKeys(KeyReader(a, 1), KeyReader(b, 1));
}

quint64 LowerHead(QByteArrayView name)
{
  const auto &table = lowerTable();
  unsigned char bytes[sizeof(quint64)] = {};
  const qsizetype n = std::min<qsizetype>(name.size(), sizeof bytes);
  for (qsizetype i = 0; i < n; ++i)
    bytes[i] = table[uchar(name[i])];
  quint64 head;
  std::memcpy(&head, bytes, sizeof head);
  return head;
}

quint64 CollationHead(QByteArrayView name)
{
  // Most names: eight bytes or more in front that count as one letter each, whose weights are
  // the head.
  if (name.size() >= 8) {
    const Weights &w = weights();
    quint64 head = 0;
    int i = 0;
    for (; i < 8 && w.second[uchar(name[i])] == 0; ++i)
      head = head << 8 | w.first[uchar(name[i])];
    if (i == 8)
      return head;
  }
  KeyReader key(name);
  quint64 head = 0;
  for (int i = 0; i < 8; ++i)
    head = head << 8 | quint64(std::max(key.next(), 0));
  return head;
}
