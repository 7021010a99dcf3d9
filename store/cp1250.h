#pragma once
// Windows-1250 is the program's 8-bit text: the data file and the entries in memory hold it,
// the widgets show Unicode. These are the only conversions between the two.

#include <QByteArray>
#include <QString>

QString Cp1250ToUnicode(QByteArrayView bytes);
// False, with `out` left unspecified, when some character has no Windows-1250 byte.
bool UnicodeToCp1250(QStringView text, QByteArray &out);
bool IsCp1250Char(QChar c);
// The Windows-1250 byte of a character, or -1 when it has none.
int Cp1250Byte(char16_t c);
// The text without the characters that Windows-1250 cannot hold.
QString KeepCp1250Chars(QStringView text);

// Lower-casing as the system does it for Windows-1250: Polish capitals become their small letters.
char LowerCp1250(char c);
QByteArray LowerCp1250(QByteArrayView bytes);

// "Bez ogonków": each Polish letter with a mark becomes its plain letter (ą→a, Ł→L, ż→z, …),
// letter case kept; every other byte stays. For matching that forgives missing marks.
char FoldPolishMarks(char c);
QByteArray FoldPolishMarks(QByteArrayView bytes);

// A key whose byte order is the name list's order: alphabetical in Polish, letter case not counting;
// names equal but for case or accents follow in a fixed order.
QByteArray CollationKey(QByteArrayView name);
// The order of CollationKey(a) and CollationKey(b) (negative, 0, positive), without building them.
int CollationCompare(QByteArrayView a, QByteArrayView b);
// The same without the last tie-break: 0 exactly when the names are equal but for letter case.
// In the list's order such names are neighbours, since the full key only adds that tie-break.
int CollationCompareIgnoringCase(QByteArrayView a, QByteArrayView b);
// The first 8 bytes of CollationKey(name) as one number, zero-padded: a smaller head means an
// earlier key, equal heads decide nothing.
quint64 CollationHead(QByteArrayView name);
// The first 8 bytes of LowerCp1250(name), zero-padded, in memory order: what the search compares
// first.
quint64 LowerHead(QByteArrayView name);
