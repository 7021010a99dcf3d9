/*
 * Checks the conversion between Unicode and Windows-1250 and what is built on its bytes: lower
 * case, folding of Polish marks, and sorting. Test texts are written in Unicode and brought to
 * bytes by cp(), which itself uses UnicodeToCp1250, so a broken conversion makes the later tests
 * fail as well. The sorting tests take CollationKey as the yardstick: pairs and the alphabet fix
 * its order first, then the comparisons that work without keys must agree with it.
 */
#include "cp1250.h"

#include <QTest>

#include <algorithm>

namespace {

// Takes ints so that values above 0x7F can be listed without a cast at each call; the cast to char
// happens here.
QByteArray bytes(std::initializer_list<int> values)
{
  QByteArray out;
  for (const int v : values)
    out.append(char(v));
  return out;
}

// Names in Windows-1250, written here in Unicode.
QByteArray cp(const QString &text)
{
  QByteArray out;
  // Ends the whole run instead of failing one check: a text that does not convert is a mistake in
  // the table, and comparing half-converted bytes would mislead.
  if (!UnicodeToCp1250(text, out))
    qFatal("not a Windows-1250 text in a test");
  return out;
}

}  // namespace

class TestCp1250 : public QObject {
  Q_OBJECT
private slots:
  void everyByteRoundTrips();
  void characters_data();
  void characters();
  void unconvertible();
  void lowerCase_data();
  void lowerCase();
  void polishMarks_data();
  void polishMarks();
  void collationPairs_data();
  void collationPairs();
  void collationAlphabet();
  void collationKeysDiffer();
  void collationWithoutKeys();
  void collationIgnoringCase();
};

void TestCp1250::everyByteRoundTrips()
{
  QByteArray all;
  // Starts at 0, so a NUL byte has to survive both directions like the rest.
  for (int b = 0; b < 256; ++b)
    all.append(char(b));
  const QString text = Cp1250ToUnicode(all);
  // One character for each byte, with nothing dropped or joined.
  QCOMPARE(text.size(), 256);
  QByteArray back;
  QVERIFY(UnicodeToCp1250(text, back));
  QCOMPARE(back, all);
  // No two bytes share a character.
  QString sorted = text;
  // Sorting brings equal characters next to each other, so adjacent_find reaching the end proves
  // that all 256 are different.
  std::sort(sorted.begin(), sorted.end());
  QVERIFY(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
}

void TestCp1250::characters_data()
{
  QTest::addColumn<int>("byte");
  QTest::addColumn<int>("unicode");
  // Each pair is a byte and its Unicode code, such as 0xB9 for ą, U+0105. The round trip above
  // would also pass with two characters swapped; these fixed pairs would not.
  const QList<std::pair<int, int>> table = {
    {0xA5, 0x0104}, {0xB9, 0x0105}, {0xC6, 0x0106}, {0xE6, 0x0107}, {0xCA, 0x0118}, {0xEA, 0x0119},
    {0xA3, 0x0141}, {0xB3, 0x0142}, {0xD1, 0x0143}, {0xF1, 0x0144}, {0xD3, 0x00D3}, {0xF3, 0x00F3},
    {0x8C, 0x015A}, {0x9C, 0x015B}, {0x8F, 0x0179}, {0x9F, 0x017A}, {0xAF, 0x017B}, {0xBF, 0x017C},
    {0xEC, 0x011B}, {0x80, 0x20AC}, {0x84, 0x201E}, {0x9A, 0x0161}, {0xFF, 0x02D9}, {0x41, 0x0041},
    // undefined in Windows-1250: the C1 control of the same value
    {0x81, 0x0081}, {0x83, 0x0083}, {0x88, 0x0088}, {0x90, 0x0090}, {0x98, 0x0098},
  };
  // The row's name is the byte in hex, such as A5.
  for (const auto &[b, u] : table)
    QTest::addRow("%02X", b) << b << u;
}

void TestCp1250::characters()
{
  QFETCH(int, byte);
  QFETCH(int, unicode);
  QCOMPARE(Cp1250ToUnicode(bytes({byte})), QString(QChar(unicode)));
  QByteArray back;
  QVERIFY(UnicodeToCp1250(QString(QChar(unicode)), back));
  QCOMPARE(back, bytes({byte}));
  QVERIFY(IsCp1250Char(QChar(unicode)));
}

void TestCp1250::unconvertible()
{
  QByteArray out;
  QVERIFY(!UnicodeToCp1250(QStringLiteral("abcЖ"), out));
  // The emoji lies outside the 16-bit range and takes two QChars. The ą before it converts, so one
  // bad character is enough to refuse the whole text.
  QVERIFY(!UnicodeToCp1250(QStringLiteral("ą😀"), out));
  QVERIFY(!IsCp1250Char(QChar(0x0416)));
  QVERIFY(!IsCp1250Char(QChar(0x00A1)));  // inverted exclamation: Latin-1, not Windows-1250
  // Both halves of the emoji must go; a surrogate left over would not convert either.
  QCOMPARE(KeepCp1250Chars(QStringLiteral("aЖbą😀c€")), QStringLiteral("abąc€"));
  // The empty text is a success, not a failure, and out must be empty afterwards, whatever the
  // calls above left in it.
  QVERIFY(UnicodeToCp1250(QString(), out));
  QCOMPARE(out, QByteArray());
}

// Both columns need the same length, because lower case is made byte for byte.
void TestCp1250::lowerCase_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("lower");
  QTest::newRow("polish capitals") << QStringLiteral("ĄĆĘŁŃÓŚŹŻ") << QStringLiteral("ąćęłńóśźż");
  QTest::newRow("ascii") << QStringLiteral("Abc XYZ 09-!") << QStringLiteral("abc xyz 09-!");
  QTest::newRow("other capitals") << QStringLiteral("ŠŤŽĽÁČĚŘÜ") << QStringLiteral("šťžľáčěřü");
  QTest::newRow("already small") << QStringLiteral("zażółć gęślą jaźń") << QStringLiteral("zażółć gęślą jaźń");
  // ß has no single capital and the others are no letters, so these bytes come back unchanged.
  QTest::newRow("no case") << QStringLiteral("ß€§µ") << QStringLiteral("ß€§µ");
}

void TestCp1250::lowerCase()
{
  QFETCH(QString, text);
  QFETCH(QString, lower);
  QCOMPARE(LowerCp1250(cp(text)), cp(lower));
  // The form for a single byte must give the same as the one for a whole text; the first letter of
  // each row stands for it.
  const QByteArray one = cp(text.left(1));
  QCOMPARE(LowerCp1250(one.front()), cp(lower.left(1)).front());
}

// Folding keeps letter case, so Ł becomes L and not l, and it keeps the length.
void TestCp1250::polishMarks_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("folded");
  QTest::newRow("small") << QStringLiteral("ąćęłńóśźż") << QStringLiteral("acelnoszz");
  QTest::newRow("capitals") << QStringLiteral("ĄĆĘŁŃÓŚŹŻ") << QStringLiteral("ACELNOSZZ");
  QTest::newRow("in words") << QStringLiteral("Zażółć gęślą jaźń") << QStringLiteral("Zazolc gesla jazn");
  // Marks of other languages and the separator are not Polish letters: they stay.
  QTest::newRow("not polish") << QStringLiteral("ěščřžýáíéüäŠŽ€") << QStringLiteral("ěščřžýáíéüäŠŽ€");
}

void TestCp1250::polishMarks()
{
  QFETCH(QString, text);
  QFETCH(QString, folded);
  QCOMPARE(FoldPolishMarks(cp(text)), cp(folded));
  // The single-byte form is checked on each position, which works only while text and folded are
  // equally long.
  for (qsizetype i = 0; i < text.size(); ++i)
    QCOMPARE(FoldPolishMarks(cp(text.mid(i, 1)).front()), cp(folded.mid(i, 1)).front());
}

// In each row the first text must sort strictly before the second; equal keys fail as well.
void TestCp1250::collationPairs_data()
{
  QTest::addColumn<QString>("before");
  QTest::addColumn<QString>("after");
  QTest::newRow("prefix first") << QStringLiteral("ab") << QStringLiteral("abc");
  // Case is looked at only when the letters are equal: c against d decides here, before the
  // capital A has any say.
  QTest::newRow("case at second level") << QStringLiteral("abc") << QStringLiteral("Abd");
  QTest::newRow("capital polish letter") << QStringLiteral("Ąz") << QStringLiteral("ba");
  // ą is a letter of its own after a, so the first letter decides and the z that follows does not
  // matter. An accent handled as a mere tie-break would put ąa before az.
  QTest::newRow("ą after every a") << QStringLiteral("az") << QStringLiteral("ąa");
  QTest::newRow("ł after l") << QStringLiteral("lz") << QStringLiteral("Łaba");
  QTest::newRow("ó after o") << QStringLiteral("oz") << QStringLiteral("óa");
  QTest::newRow("ź before ż") << QStringLiteral("źz") << QStringLiteral("ża");
  QTest::newRow("z before ź") << QStringLiteral("zz") << QStringLiteral("Źa");
  QTest::newRow("á goes with a") << QStringLiteral("áb") << QStringLiteral("ac");
  // č is no Polish letter and ranks as c, while ć comes after every c, so čz precedes ća.
  QTest::newRow("č goes with c") << QStringLiteral("čz") << QStringLiteral("ća");
  QTest::newRow("ě goes with e") << QStringLiteral("ěz") << QStringLiteral("ęa");
  QTest::newRow("ö goes with o") << QStringLiteral("öz") << QStringLiteral("óa");
  // ß counts as two letters: ßa is compared as ssa, which comes before ssb.
  QTest::newRow("ß as ss") << QStringLiteral("ßa") << QStringLiteral("ssb");
  QTest::newRow("blank before punctuation") << QStringLiteral("a b") << QStringLiteral("a-b");
  QTest::newRow("punctuation before digit") << QStringLiteral("-9") << QStringLiteral("0");
  QTest::newRow("digit before letter") << QStringLiteral("9") << QStringLiteral("a");
  QTest::newRow("digits in order") << QStringLiteral("a1") << QStringLiteral("a2");
  // The low quotation mark is byte 0x84, above the digits' codes, yet it has to sort before them
  // like other punctuation.
  QTest::newRow("high symbol before digit") << QStringLiteral("„x") << QStringLiteral("0");
  // Letters and accents are equal here, so only case is left to decide, and the capital wins.
  QTest::newRow("ties: capital first") << QStringLiteral("ABC") << QStringLiteral("abc");
  QTest::newRow("ties: plain before accent") << QStringLiteral("abc") << QStringLiteral("ábc");
}

void TestCp1250::collationPairs()
{
  QFETCH(QString, before);
  QFETCH(QString, after);
  const QByteArray a = CollationKey(cp(before));
  const QByteArray b = CollationKey(cp(after));
  // Keys are plain bytes compared as unsigned values; a shorter key that begins a longer one comes
  // first.
  QVERIFY2(QByteArrayView(a).compare(b) < 0, qPrintable(before + " should sort before " + after));
}

void TestCp1250::collationAlphabet()
{
  const QStringList alphabet = QStringLiteral("a ą b c ć d e ę f g h i j k l ł m n ń o ó p q r s ś t u v w x y z ź ż")
                                   .split(u' ');
  QList<QByteArray> names;
  for (const QString &letter : alphabet)
    names.append(cp(letter.toUpper()));  // capitals, so that case cannot help
  // Starts from the reverse order, so that a sort that changes nothing cannot pass.
  std::reverse(names.begin(), names.end());
  std::sort(names.begin(), names.end(), [](const QByteArray &x, const QByteArray &y) {
    // The view points into a temporary key, which lives until the end of this statement; keeping
    // the view any longer would leave it dangling.
    return QByteArrayView(CollationKey(x)).compare(CollationKey(y)) < 0;
  });
  QStringList sorted;
  for (const QByteArray &name : names)
    sorted.append(Cp1250ToUnicode(name).toLower());
  QCOMPARE(sorted, alphabet);
}

void TestCp1250::collationKeysDiffer()
{
  // Only identical names share a key, so their order never depends on where they came from.
  const QStringList names = {
    QStringLiteral("abc"), QStringLiteral("Abc"), QStringLiteral("ABC"), QStringLiteral("ábc"),
    QStringLiteral("äbc"), QStringLiteral("ss"), QStringLiteral("ß"), QStringLiteral("Ss"),
  };
  // Runs through the pairs both ways and each name with itself, so equal names must share a key as
  // well. ß and ss weigh the same as letters, and still their keys must differ.
  for (const QString &x : names)
    for (const QString &y : names)
      QCOMPARE(CollationKey(cp(x)) == CollationKey(cp(y)), x == y);
}

void TestCp1250::collationWithoutKeys()
{
  // Pairs that differ at each level, early and late, in length, around ß's two weights, and
  // with bytes that could pass for the key's separators.
  QList<QByteArray> names = {
    QByteArray(), cp("a"), cp("A"), cp("á"), cp("ab"), cp("ss"), cp("ß"), cp("ßa"), cp("ssa"), cp("Ss"),
    cp("abcdefgh"), cp("abcdefghi"), cp("ABCDEFGHI"), cp("abcdefghí"), cp("abcdefgha"), cp("abcdefgß"), cp("abcdefgss"), cp("Łódź"), cp("łódź"),
    cp("lodz"), cp("a b"), cp("a-b"), cp("9"), QByteArray("a\0", 2), QByteArray("a\0b", 3), QByteArray("\x01"),
  };
  // Comparisons promise only a sign, not a size, so both results are brought to -1, 0 or 1 before
  // they are compared.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const QByteArray &a : names) {
    for (const QByteArray &b : names) {
      const QByteArray keyA = CollationKey(a);
      const QByteArray keyB = CollationKey(b);
      const int byKeys = sign(QByteArrayView(keyA).compare(keyB));
      QCOMPARE(sign(CollationCompare(a, b)), byKeys);
      // Heads never contradict the keys, and tell apart keys that differ in their first 8 bytes.
      const quint64 headA = CollationHead(a);
      const quint64 headB = CollationHead(b);
      // Different heads must order the names as the keys do, so a sort may stop there. Equal heads
      // say only that the first 8 key bytes match, with shorter keys filled up with zeros; the
      // full comparison then has to decide.
      if (headA != headB)
        QCOMPARE(headA < headB ? -1 : 1, byKeys);
      else
        QCOMPARE(keyA.left(8).leftJustified(8, '\0'), keyB.left(8).leftJustified(8, '\0'));
    }
  }
}

// The list finds names equal but for case as neighbours: the comparison without the last
// tie-break must say "equal" for exactly those, and never contradict the full order.
void TestCp1250::collationIgnoringCase()
{
  QList<QByteArray> names = {QByteArray(), cp("ß"), cp("ss"), cp("SS"), cp("Łódź"), cp("łÓdź"), cp("lodz"), cp("a b")};
  // Adds every byte but 0 as a name of its own, so each case pair in the code page meets its
  // partner and all the bytes it must not equal.
  for (int b = 1; b < 256; ++b)
    names.append(QByteArray(1, char(b)));
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const QByteArray &a : names) {
    for (const QByteArray &b : names) {
      const int caseless = CollationCompareIgnoringCase(a, b);
      // Łódź and łÓdź must come out equal, ß and ss must not, although they weigh the same as
      // letters: their lower-case forms are different bytes.
      QCOMPARE(caseless == 0, LowerCp1250(a) == LowerCp1250(b));
      // A result of 0 says nothing about the full order, which still sets Łódź and łÓdź apart, so
      // the signs are compared only for the rest.
      if (caseless != 0)
        QCOMPARE(sign(caseless), sign(CollationCompare(a, b)));
    }
  }
}

// No application object is made, since the functions tested here work on bytes and strings alone.
QTEST_APPLESS_MAIN(TestCp1250)
#include "tst_cp1250.moc"
