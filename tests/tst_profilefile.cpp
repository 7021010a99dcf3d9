/*
 * Checks how ProfileFile reads, edits and saves INI files whose values are stored in Windows-1250,
 * and how SplitProfileLines cuts raw bytes into lines. The usual path is to put bytes on disk in a
 * new temporary folder, build a ProfileFile on that path, read or write values through it, and
 * compare the result with toBytes() or with what save() left on disk. The byte and letter tables
 * at the top pair characters with their encoded form, and firstRunKeys() supplies the same keys to
 * the first-run and the single-replacement tests. The closing tests make loading or saving fail
 * and check the reported status, the message and that the old content survives.
 */
#include "profilefile.h"
#include "firstrun_ini.h"
#include "tst_tmpfs.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Lines = QList<QByteArray>;
// One edit: {"write", section, key, value} or {"remove", section}.
using Edits = QList<QStringList>;

// Replays a row's edits in list order, which matters when a section is removed and then written
// anew. Any first word other than "write" is taken as a removal, and a write needs four entries
// because they are indexed without a length check.
void apply(ProfileFile &file, const Edits &edits)
{
  for (const QStringList &edit : edits) {
    if (edit[0] == "write")
      file.writeString(edit[1], edit[2], edit[3]);
    else
      file.removeSection(edit[1]);
  }
}

// The failure tests expect this one text whatever status save() reports, so the status has to be
// compared separately to tell the causes apart.
QString unableToWrite(const QString &path)
{
  return "Unable to write to " + path + ".";
}

// The keys of a first run on a 1024 x 768 screen, in the order a save writes them.
const QList<QPair<QString, QString>> &firstRunKeys()
{
  // Built on the first call and kept for the whole run, so the returned reference stays valid in
  // the callers' loops.
  static const QList<QPair<QString, QString>> keys = [] {
    QList<QPair<QString, QString>> k = {
        {"Flags", "0"},
        {"ShowCmd", "1"},
        {"MinMaxPos", "-1,-1,0,0"},
        {"NormPos", "197,179,827,589"},
        {"Index_Caption", "0"},
        {"mode_Caption", "stop"},
        {"OpenMP3_FileName", ""},
        {"_SZUKAJ_Text", "SZUKAJ"},
    };
    // Height, size and style are packed into one string and split at the commas below, so a style
    // with a comma in it would be cut: "-12,9,[fsBold]" gives "-12", "9" and "[fsBold]".
    const QList<QPair<QString, QString>> fonts = {
        {"_TRESC", "-11,8,[]"}, {"_LISTA", "-11,8,[]"}, {"_NAZWA", "-12,9,[fsBold]"}, {"_SZUKAJ", "-12,9,[fsBold]"}};
    for (const auto &[field, font] : fonts) {
      const QStringList f = font.split(',');
      // The order of these six keys is part of the expected file. For _TRESC they come out as
      // _TRESC_FontColor=0, _TRESC_FontHeight=-11, _TRESC_FontName=Arial,
      // _TRESC_FontPitch=fpDefault, _TRESC_FontSize=8 and _TRESC_FontStyle=[].
      k += {{field + "_FontColor", "0"}, {field + "_FontHeight", f[0]}, {field + "_FontName", "Arial"},
            {field + "_FontPitch", "fpDefault"}, {field + "_FontSize", f[1]}, {field + "_FontStyle", f[2]}};
    }
    // The colours follow in another order than the fonts, with _TRESC last instead of first.
    // saveIsOneReplacement() relies on _TRESC_Color being the final key written.
    for (const QString field : {"_LISTA", "_NAZWA", "_SZUKAJ", "_TRESC"})
      k += {field + "_Color", "11120536"};
    return k;
  }();
  return keys;
}

// Bytes 0x80-0xFF that Windows-1250 defines, in byte order, as the characters they stand for.
const QString HighCp1250 = QString::fromUtf8(
    "€‚„…†‡‰Š‹ŚŤŽŹ‘’“”•–—™š›śťžź\u00A0ˇ˘Ł¤Ą¦§¨©Ş«¬\u00AD®Ż°±˛ł´µ¶·¸ąş»Ľ˝ľżŔÁÂĂÄĹĆÇČÉĘËĚÍÎĎĐŃŇÓÔŐÖ×ŘŮÚŰÜÝŢß"
    "ŕáâăäĺćçčéęëěíîďđńňóôőö÷řůúűüýţ˙");
// Must stay in step with HighCp1250: byte i here stands for character i there. Leaving out the
// five undefined bytes makes 128 - 5 = 123 entries.
const QByteArray HighCp1250Bytes = [] {
  QByteArray bytes;
  // The counter is an int because an 8-bit one would wrap from 0xFF to 0 and the loop would not
  // end.
  for (int b = 0x80; b <= 0xFF; ++b)
    if (b != 0x81 && b != 0x83 && b != 0x88 && b != 0x90 && b != 0x98)
      bytes += char(b);
  return bytes;
}();
// Has to be defined after HighCp1250, since objects in one source file are initialised in the
// order of their definitions and this one copies that text.
const QString AllCp1250 = [] {
  QString text;
  // Starts after the space and stops before DEL. The text therefore begins with "!" and ends with
  // "˙", so neither the trimming of blanks nor the removal of quotes can change it when it is read
  // back.
  for (char16_t c = 33; c < 127; ++c)
    text += QChar(c);
  return text + HighCp1250;
}();

// The Polish letters with diacritics, both cases, and their bytes in Windows-1250.
const QString PolishLetters = QString::fromUtf8("ąćęłńóśźżĄĆĘŁŃÓŚŹŻ");
// Same order as PolishLetters, one byte for one letter, so that the same index and length can be
// used to slice both: index 3 is "ł" there and 0xB3 here.
const QByteArray PolishLetterBytes = "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";

}  // namespace

// Qt Test runs the private slots as tests in the order declared here. A slot whose name ends in
// _data is not a test itself: it is called first to fill the table for the slot of the same name,
// so the two names must be changed together.
class TestProfileFile : public QObject {
  Q_OBJECT
private slots:
  void split_data();
  void split();
  void read_data();
  void read();
  void windows1250_data();
  void windows1250();
  void polishTextIsNeverTakenForUtf8();
  void edit_data();
  void edit();
  void firstRunWritesTheKnownFile_data();
  void firstRunWritesTheKnownFile();
  void roundTrip_data();
  void roundTrip();
  void saveIsOneReplacement();
  void unreadableFileIsKept();
  void fullDiskKeepsOldFile();
  void readOnlyFolderKeepsOldFile();
};

// Rows for split(). A line end closes a line instead of opening another, so data that ends in CR
// LF has no extra empty line after it, and empty data has no lines.
void TestProfileFile::split_data()
{
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<Lines>("lines");
  QTest::newRow("empty") << QByteArray() << Lines{};
  QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
  QTest::newRow("LF only") << QByteArray("a\nb\n") << Lines{"a", "b"};
  QTest::newRow("CR only") << QByteArray("a\rb") << Lines{"a", "b"};
  QTest::newRow("mixed") << QByteArray("a\nb\r\nc\rd") << Lines{"a", "b", "c", "d"};
  // The first CR ends "a"; the second pairs with the LF and ends an empty line. Two line ends, not
  // three, hence one empty entry between "a" and "b".
  QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << Lines{"a", "", "b"};
  // CR LF, LF and CR LF are three ends with nothing before them, so blank lines must be reported
  // and not skipped: edits write them back.
  QTest::newRow("blank lines") << QByteArray("\r\n\n\r\n") << Lines{"", "", ""};
}

void TestProfileFile::split()
{
  QFETCH(QByteArray, data);
  QFETCH(Lines, lines);
  QCOMPARE(SplitProfileLines(data), lines);
}

// Rows for read(). The marker "<default>" is what readString() is given to fall back on, which
// lets the table tell a missing key from a key whose value is empty.
void TestProfileFile::read_data()
{
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("section");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");  // "<default>" when the default comes back

  const QByteArray file = "[TForm1]\r\nIndex_Caption=3\r\nmode_Caption=play\r\n"
                          "[TForm1.Color1_CustomColors]\r\nCount=1\r\nItem0=ColorA=FFFFFFFF\r\n";
  QTest::newRow("key") << file << "TForm1" << "Index_Caption" << "3";
  // Only the first "=" separates key from value, so the second one stays in the value.
  QTest::newRow("last key of the file") << file << "TForm1.Color1_CustomColors" << "Item0" << "ColorA=FFFFFFFF";
  QTest::newRow("names in other case") << file << "tform1" << "INDEX_CAPTION" << "3";
  QTest::newRow("missing key") << file << "TForm1" << "Flags" << "<default>";
  QTest::newRow("missing section") << file << "TForm2" << "Index_Caption" << "<default>";
  QTest::newRow("key of another section") << file << "TForm1" << "Count" << "<default>";
  QTest::newRow("no file content") << QByteArray() << "TForm1" << "Flags" << "<default>";
  QTest::newRow("empty value is no default") << QByteArray("[TForm1]\r\nOpenMP3_FileName=\r\n") << "TForm1"
                                             << "OpenMP3_FileName" << "";
  QTest::newRow("blanks around key and value") << QByteArray("[TForm1]\r\n  Index_Caption \t=  7 \t\r\n")
                                               << "TForm1" << "Index_Caption" << "7";
  QTest::newRow("blanks inside a value") << QByteArray("[TForm1]\r\nNormPos=1 ,  2\r\n") << "TForm1" << "NormPos"
                                         << "1 ,  2";
  QTest::newRow("blanks around a section name") << QByteArray("  [ TForm1 ] \r\nFlags=1\r\n") << "TForm1"
                                                << "Flags" << "1";
  QTest::newRow("\"=\" inside the value") << QByteArray("[S]\r\nItem0=ColorA=FF\r\n") << "S" << "Item0"
                                          << "ColorA=FF";
  QTest::newRow("line without \"=\" is no key") << QByteArray("[TForm1]\r\nFlags\r\n") << "TForm1" << "Flags"
                                                << "<default>";
  // The second key differs in case only and still counts as a duplicate; the value nearer the top
  // wins, here 1.
  QTest::newRow("first of duplicate keys") << QByteArray("[TForm1]\r\nFlags=1\r\nflags=2\r\n") << "TForm1"
                                           << "Flags" << "1";
  QTest::newRow("first of duplicate sections") << QByteArray("[TForm1]\r\nFlags=1\r\n[tform1]\r\nFlags=2\r\n")
                                               << "TForm1" << "Flags" << "1";
  QTest::newRow("comment is no key") << QByteArray("[TForm1]\r\n;Flags=1\r\n") << "TForm1" << "Flags"
                                     << "<default>";
  // The file does have a [TForm1] section, but the key stands above it and must not be credited to
  // it.
  QTest::newRow("keys before any section belong to none")
      << QByteArray("Flags=1\r\n[TForm1]\r\n") << "TForm1" << "Flags" << "<default>";
  // Without the closing bracket the line opens no section, so the key below it belongs to none and
  // the default comes back.
  QTest::newRow("section without its bracket") << QByteArray("[TForm1\r\nFlags=1\r\n") << "TForm1" << "Flags"
                                               << "<default>";
  QTest::newRow("LF only") << QByteArray("[TForm1]\nFlags=1\nShowCmd=2\n") << "TForm1" << "ShowCmd" << "2";
  QTest::newRow("mixed line ends") << QByteArray("[TForm1]\nFlags=1\r\nShowCmd=2\rNormPos=3") << "TForm1"
                                   << "NormPos" << "3";
  // The mark must be taken off before the first line is parsed, or that line would not start with
  // "[" and the section would be lost.
  QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[TForm1]\r\nFlags=1\r\n") << "TForm1" << "Flags"
                                   << "1";

  const QString a1023(1023, 'a');
  QTest::newRow("1023 characters") << "[S]\r\nK=" + a1023.toUtf8() + "\r\n" << "S" << "K" << a1023;
  // The longest value returned is 1023 characters. This row is one over, so the final "b" is
  // dropped; the row before it sits exactly on the limit.
  QTest::newRow("1024 characters cut to 1023") << "[S]\r\nK=" + a1023.toUtf8() + "b\r\n" << "S" << "K" << a1023;
  const QString z1023 = QString::fromUtf8("ż").repeated(1023);
  // The limit counts decoded characters, not bytes. "ż" takes two bytes in UTF-8, so a cut at 1023
  // bytes would leave 511 letters and half of another; decoding first leaves 1023 letters and
  // drops the "zzz".
  QTest::newRow("letters of an earlier build's UTF-8 count as one") << "[S]\r\nK=" + z1023.toUtf8() + "zzz\r\n"
                                                                    << "S" << "K" << z1023;
  QTest::newRow("Windows-1250 letters count as one") << "[S]\r\nK=" + QByteArray(1023, '\xBF') + "zzz\r\n" << "S"
                                                     << "K" << z1023;

  // One matching pair of quotes is taken off, then the value is cut.
  const QByteArray quoted = "[TForm1]\r\nOpenMP3_FileName=";
  const QString song = "/home/a/moja muzyka.mp3";
  QTest::newRow("double quotes") << quoted + "\"" + song.toLatin1() + "\"\r\n" << "TForm1" << "OpenMP3_FileName" << song;
  QTest::newRow("single quotes") << quoted + "'" + song.toLatin1() + "'\r\n" << "TForm1" << "OpenMP3_FileName" << song;
  QTest::newRow("quotes after the blanks") << quoted + " \t\"a b\"  \r\n" << "TForm1" << "OpenMP3_FileName" << "a b";
  QTest::newRow("blanks inside the quotes kept") << quoted + "\" a \"\r\n" << "TForm1" << "OpenMP3_FileName" << " a ";
  QTest::newRow("empty quotes") << quoted + "\"\"\r\n" << "TForm1" << "OpenMP3_FileName" << "";
  // Two single quotes stand at either end. Only the outer pair goes, so 'a' comes back still
  // quoted.
  QTest::newRow("one pair only") << quoted + "''a''\r\n" << "TForm1" << "OpenMP3_FileName" << "'a'";
  QTest::newRow("quote inside") << quoted + "\"a\"b\"\r\n" << "TForm1" << "OpenMP3_FileName" << "a\"b";
  // A single quote character is both the first and the last of the value, yet it is no pair. A
  // check that looks only at the two ends without the length would take it off.
  QTest::newRow("a lone quote") << quoted + "\"\r\n" << "TForm1" << "OpenMP3_FileName" << "\"";
  QTest::newRow("quotes that differ") << quoted + "\"a'\r\n" << "TForm1" << "OpenMP3_FileName" << "\"a'";
  QTest::newRow("quote at the start only") << quoted + "\"a b\r\n" << "TForm1" << "OpenMP3_FileName" << "\"a b";
  QTest::newRow("quote at the end only") << quoted + "a b'\r\n" << "TForm1" << "OpenMP3_FileName" << "a b'";
  // The literal is split before "d" because a hex escape swallows every hex digit that follows it,
  // and "d" is one.
  QTest::newRow("quoted Windows-1250") << quoted + "\"\xA3\xF3" "d\x9F\"\r\n" << "TForm1" << "OpenMP3_FileName"
                                       << QString::fromUtf8("Łódź");
  // Shows the order of the two steps. Inside the quotes are 1024 characters, cut to 1023
  // afterwards; cutting first would lose the closing quote and leave the opening one in the value.
  QTest::newRow("quoted, cut after the quotes") << "[S]\r\nK=\"" + a1023.toLatin1() + "b\"\r\n" << "S" << "K" << a1023;
}

// Loading must report Read for each row, even for the empty file and for malformed lines: neither
// counts as a failure to load.
void TestProfileFile::read()
{
  QFETCH(QByteArray, bytes);
  QFETCH(QString, section);
  QFETCH(QString, key);
  QFETCH(QString, value);
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  writeBytes(path, bytes);
  const ProfileFile file(path);
  QCOMPARE(file.loadStatus(), ProfileFile::Read);
  QCOMPARE(file.readString(section, key, "<default>"), value);
}

// Rows for windows1250(). A value counts as UTF-8 only if the whole of it is valid UTF-8 and
// Windows-1250 has every character it decodes to; otherwise its bytes are taken as Windows-1250.
void TestProfileFile::windows1250_data()
{
  QTest::addColumn<QByteArray>("stored");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QByteArray>("saved");  // after the value read is written back

  // Polish text as Windows-1250 writes it; each is also stored as an earlier build wrote it.
  const QList<QPair<QByteArray, QString>> polish = {
      {"\xA3\xF3" "d\x9F", "Łódź"},
      {"\xA3\xD3" "D\x8F \xAF", "ŁÓDŹ Ż"},
      {"\xAF\xD3\xA3\xC6", "ŻÓŁĆ"},
      {"za\xBF\xF3\xB3\xE6 g\xEA\x9Cl\xB9 ja\x9F\xF1", "zażółć gęślą jaźń"},
      {"ZA\xAF\xD3\xA3\xC6 G\xCA\x8CL\xA5 JA\x8F\xD1", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ"},
      {"/home/\xBF\xF3\xB3w/Muzyka/a b.mp3", "/home/żółw/Muzyka/a b.mp3"},
      {"\x84" "cytat\x94 \x96 \x85", "„cytat” – …"},
      // Valid UTF-8 as well, of characters Windows-1250 has not.
      {"D\xD3\xA3", "DÓŁ"},
      {"N\xD3\xAF", "NÓŻ"},
      {"G\xCA\x8C", "GĘŚ"},
  };
  // Two rows for one text: stored in Windows-1250 it is saved unchanged, stored in UTF-8 it is
  // read the same but saved as the Windows-1250 bytes.
  for (const auto &[bytes, text] : polish) {
    QTest::addRow("Windows-1250 \"%s\"", qPrintable(text)) << bytes << text << bytes;
    QTest::addRow("earlier UTF-8 \"%s\"", qPrintable(text)) << text.toUtf8() << text << bytes;
  }
  QTest::newRow("ASCII") << QByteArray("/home/ala/a b.mp3") << "/home/ala/a b.mp3" << QByteArray("/home/ala/a b.mp3");
  QTest::newRow("every byte Windows-1250 defines") << HighCp1250Bytes << HighCp1250 << HighCp1250Bytes;
  QTest::newRow("earlier UTF-8 of every Windows-1250 character") << HighCp1250.toUtf8() << HighCp1250 << HighCp1250Bytes;

  // Kept as Windows-1250, so that the next save changes nothing.
  const auto kept = [](const char *name, const QByteArray &stored, const char *value) {
    QTest::newRow(name) << stored << QString::fromUtf8(value) << stored;
  };
  // These five bytes have no character of their own, so they are read as the control characters of
  // the same number, U+0081 and so on, which lets them be written back unchanged.
  kept("bytes Windows-1250 leaves undefined", "\x81\x83\x88\x90\x98", "\u0081\u0083\u0088\u0090\u0098");
  kept("UTF-8 of characters Windows-1250 has not", "/\xD0\x9C\xD1\x83.mp3", "/ĐśŃ\u0083.mp3");
  kept("UTF-8 of a character beyond 16 bits", "\xF0\x9F\x8E\xB5", "đźŽµ");
  // The start is valid UTF-8 for "łódź", but the last byte 0xA3 cannot stand alone in UTF-8. One
  // such byte makes the whole value Windows-1250; it is not decoded piece by piece.
  kept("UTF-8 and Windows-1250 in one value", "\xC5\x82\xC3\xB3" "d\xC5\xBA \xA3", "Ĺ‚Ăłd" "Ĺş Ł");
  // 0xC1 0x81 would be a two-byte form of "A", which UTF-8 forbids, so a lenient decoder would
  // change the value here.
  kept("overlong UTF-8", "\xC1\x81", "Á\u0081");
  kept("UTF-8 of a surrogate", "\xED\xA0\x80", "í\u00A0€");
  kept("UTF-8 cut short", "a\xC5", "aĹ");
}

// Values are Windows-1250; an earlier build's UTF-8 is read right once and saved in Windows-1250.
void TestProfileFile::windows1250()
{
  QFETCH(QByteArray, stored);
  QFETCH(QString, value);
  QFETCH(QByteArray, saved);
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  writeBytes(path, "[TForm1]\r\n_SZUKAJ_Text=" + stored + "\r\n");
  ProfileFile file(path);
  QCOMPARE(file.readString(u"TForm1", u"_SZUKAJ_Text"), value);
  file.writeString(u"TForm1", u"_SZUKAJ_Text", value);
  QVERIFY(file.save().ok());
  QCOMPARE(readBytes(path), "[TForm1]\r\n_SZUKAJ_Text=" + saved + "\r\n");
  // A second object reads the file again, so the comparison covers the saved bytes and not the
  // value still held in memory.
  QCOMPARE(ProfileFile(path).readString(u"TForm1", u"_SZUKAJ_Text"), value);
}

// Every run of one to three Polish letters with diacritics, in Windows-1250, reads as written:
// such runs are where Windows-1250 text can also be valid UTF-8.
void TestProfileFile::polishTextIsNeverTakenForUtf8()
{
  QList<QPair<QByteArray, QString>> words;
  // With 18 letters this makes 18 + 18 * 18 + 18 * 18 * 18 = 6174 words.
  const qsizetype n = PolishLetters.size();
  for (qsizetype a = 0; a < n; ++a) {
    words.append({PolishLetterBytes.sliced(a, 1), PolishLetters.sliced(a, 1)});
    for (qsizetype b = 0; b < n; ++b) {
      const QByteArray two = PolishLetterBytes.sliced(a, 1) + PolishLetterBytes.sliced(b, 1);
      words.append({two, PolishLetters.sliced(a, 1) + PolishLetters.sliced(b, 1)});
      for (qsizetype c = 0; c < n; ++c)
        words.append({two + PolishLetterBytes.sliced(c, 1),
                      PolishLetters.sliced(a, 1) + PolishLetters.sliced(b, 1) + PolishLetters.sliced(c, 1)});
    }
  }
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  // Many words share one file to save disk work: 6174 words need 31 files instead of 6174.
  constexpr qsizetype PerFile = 200;
  for (qsizetype first = 0; first < words.size(); first += PerFile) {
    // The last file is shorter: 6174 - 6000 = 174 words. Without the minimum the index first + i
    // would run past the list.
    const qsizetype count = std::min(PerFile, words.size() - first);
    QByteArray bytes = "[S]\r\n";
    for (qsizetype i = 0; i < count; ++i)
      bytes += "K" + QByteArray::number(i) + "=" + words[first + i].first + "\r\n";
    writeBytes(path, bytes);
    const ProfileFile file(path);
    for (qsizetype i = 0; i < count; ++i)
      QCOMPARE(file.readString(u"S", QStringLiteral("K%1").arg(i)), words[first + i].second);
  }
}

// Rows for edit(): the file before, the edits, and the exact bytes expected after them.
void TestProfileFile::edit_data()
{
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<Edits>("edits");
  QTest::addColumn<QByteArray>("after");

  const QByteArray twoSections = "[TForm1]\r\nFlags=0\r\nNormPos=1,2,3,4\r\n\r\n[Other]\r\nx=1\r\n";
  QTest::newRow("empty file") << QByteArray() << Edits{{"write", "TForm1", "Flags", "0"}}
                              << QByteArray("[TForm1]\r\nFlags=0\r\n");
  QTest::newRow("replaced in place") << twoSections << Edits{{"write", "TForm1", "Flags", "8"}}
                                     << QByteArray("[TForm1]\r\nFlags=8\r\nNormPos=1,2,3,4\r\n\r\n[Other]\r\nx=1\r\n");
  // The key keeps the case it has in the file, not the one passed in, while the blanks around it
  // are dropped. Lines that are not edited keep their blanks, as a later row shows.
  QTest::newRow("replaced line keeps its spelling")
      << QByteArray("[tform1]\r\n  FLAGS = 0 \r\n") << Edits{{"write", "TForm1", "Flags", "2"}}
      << QByteArray("[tform1]\r\nFLAGS=2\r\n");
  // The key goes in after the last line that is not blank, so the empty line goes on separating
  // the two sections.
  QTest::newRow("new key after the section's last line, not after the blank")
      << twoSections << Edits{{"write", "TForm1", "ShowCmd", "1"}}
      << QByteArray("[TForm1]\r\nFlags=0\r\nNormPos=1,2,3,4\r\nShowCmd=1\r\n\r\n[Other]\r\nx=1\r\n");
  QTest::newRow("new key in an empty section")
      << QByteArray("[TForm1]\r\n[Other]\r\n") << Edits{{"write", "TForm1", "Flags", "0"}}
      << QByteArray("[TForm1]\r\nFlags=0\r\n[Other]\r\n");
  QTest::newRow("new key in the last section") << twoSections << Edits{{"write", "other", "y", "2"}}
                                               << twoSections + "y=2\r\n";
  QTest::newRow("new section at the end")
      << twoSections << Edits{{"write", "TForm1.Color1_CustomColors", "Count", "16"}}
      << twoSections + "[TForm1.Color1_CustomColors]\r\nCount=16\r\n";
  // B is created between the two writes to A, yet k1 joins the existing [A]: order holds for keys
  // within a section and for sections by their first write.
  QTest::newRow("keys in the order written")
      << QByteArray() << Edits{{"write", "A", "k2", "2"}, {"write", "B", "k", "b"}, {"write", "A", "k1", "1"}}
      << QByteArray("[A]\r\nk2=2\r\nk1=1\r\n[B]\r\nk=b\r\n");
  // The line of raw bytes is not valid UTF-8 and must come through without being decoded and
  // encoded again. The new key lands after it, still ahead of [Hand].
  QTest::newRow("other lines kept byte for byte")
      << QByteArray("; Kwillo\r\ntop=1\r\n[TForm1]\r\n; note\r\n  odd line \t\r\nMine = 5\r\nFlags=0\r\n"
                    "\xFF\xFE=\x80\r\n[Hand]\r\nz=9\r\n")
      << Edits{{"write", "TForm1", "Flags", "1"}, {"write", "TForm1", "ShowCmd", "1"}}
      << QByteArray("; Kwillo\r\ntop=1\r\n[TForm1]\r\n; note\r\n  odd line \t\r\nMine = 5\r\nFlags=1\r\n"
                    "\xFF\xFE=\x80\r\nShowCmd=1\r\n[Hand]\r\nz=9\r\n");
  // Line ends are made uniform for the whole file, even on lines no edit touched, and the last
  // line gains the end it lacked.
  QTest::newRow("LF and mixed ends become CR LF")
      << QByteArray("[TForm1]\nFlags=0\r\nShowCmd=1\rNormPos=0") << Edits{{"write", "TForm1", "Flags", "1"}}
      << QByteArray("[TForm1]\r\nFlags=1\r\nShowCmd=1\r\nNormPos=0\r\n");
  QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF[TForm1]\r\nFlags=0\r\n")
                                           << Edits{{"write", "TForm1", "Flags", "1"}}
                                           << QByteArray("[TForm1]\r\nFlags=1\r\n");
  QTest::newRow("byte-order marks twice, both dropped")
      << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[TForm1]\r\nFlags=0\r\n") << Edits{{"write", "TForm1", "Flags", "1"}}
      << QByteArray("[TForm1]\r\nFlags=1\r\n");
  QTest::newRow("first of duplicate keys replaced")
      << QByteArray("[TForm1]\r\nFlags=1\r\nFlags=2\r\n") << Edits{{"write", "TForm1", "flags", "3"}}
      << QByteArray("[TForm1]\r\nFlags=3\r\nFlags=2\r\n");
  QTest::newRow("line without \"=\" is left, the key added")
      << QByteArray("[TForm1]\r\nFlags\r\n") << Edits{{"write", "TForm1", "Flags", "0"}}
      << QByteArray("[TForm1]\r\nFlags\r\nFlags=0\r\n");
  // CR and LF each become one space, so CR LF gives two. Left as they are, they would split the
  // value and its rest could be read as keys or sections.
  QTest::newRow("line ends inside a value") << QByteArray() << Edits{{"write", "S", "K", "a\r\nb\nc"}}
                                            << QByteArray("[S]\r\nK=a  b c\r\n");
  QTest::newRow("Polish letters in Windows-1250")
      << QByteArray() << Edits{{"write", "S", "K", QString::fromUtf8("/tmp/Żółw #1?.mp3")}}
      << QByteArray("[S]\r\nK=/tmp/\xAF\xF3\xB3w #1?.mp3\r\n");
  // The note lies beyond 16 bits and takes two QChars, yet gives one "?". "ñ" becomes "?" too,
  // although Windows-1250 does use its Latin-1 byte 0xF1, for "ń".
  QTest::newRow("characters Windows-1250 has not become \"?\"")
      << QByteArray() << Edits{{"write", "S", "K", QString::fromUtf8("Мир ż \U0001F3B5 ñ")}}
      << QByteArray("[S]\r\nK=??? \xBF ? ?\r\n");
  QTest::newRow("quotes written as given") << QByteArray() << Edits{{"write", "S", "K", "\"a b\""}}
                                           << QByteArray("[S]\r\nK=\"a b\"\r\n");
  // The comment and the blank line inside the section go with it, up to the next section header.
  QTest::newRow("remove a section between others")
      << QByteArray("[A]\r\na=1\r\n[List]\r\nCount=1\r\n; c\r\n\r\nItem0=x\r\n[B]\r\nb=2\r\n")
      << Edits{{"remove", "list"}} << QByteArray("[A]\r\na=1\r\n[B]\r\nb=2\r\n");
  // Both spellings are removed. The new section is then added at the end, after [A], and not where
  // the first one stood.
  QTest::newRow("remove every section of the name, then write it anew")
      << QByteArray("[List]\r\nCount=2\r\n[A]\r\na=1\r\n[LIST]\r\nItem0=x\r\n")
      << Edits{{"remove", "List"}, {"write", "List", "Count", "1"}, {"write", "List", "Item0", "y"}}
      << QByteArray("[A]\r\na=1\r\n[List]\r\nCount=1\r\nItem0=y\r\n");
  QTest::newRow("remove a missing section") << twoSections << Edits{{"remove", "None"}} << twoSections;
}

void TestProfileFile::edit()
{
  QFETCH(QByteArray, before);
  QFETCH(Edits, edits);
  QFETCH(QByteArray, after);
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  writeBytes(path, before);
  ProfileFile file(path);
  apply(file, edits);
  // Checked before save() as well, so that a mistake in the edits can be told from one in the
  // writing.
  QCOMPARE(file.toBytes(), after);
  QVERIFY(file.save().ok());
  QCOMPARE(readBytes(path), after);
}

void TestProfileFile::firstRunWritesTheKnownFile_data()
{
  QTest::addColumn<bool>("fileExists");
  QTest::newRow("no file") << false;
  QTest::newRow("empty file") << true;
}

void TestProfileFile::firstRunWritesTheKnownFile()
{
  QFETCH(bool, fileExists);
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  if (fileExists)
    writeBytes(path, {});
  ProfileFile file(path);
  // A missing file and an empty one get different statuses, but both may be saved, and both must
  // end in the same bytes.
  QCOMPARE(file.loadStatus(), fileExists ? ProfileFile::Read : ProfileFile::Missing);
  for (const auto &[key, value] : firstRunKeys())
    file.writeString(u"TForm1", key, value);
  const ProfileSaveResult saved = file.save();
  QVERIFY(saved.ok());
  QVERIFY(saved.message.isEmpty());
  QCOMPARE(readBytes(path), FirstRunFile);

  // The next close writes the same keys over the file it left: nothing moves.
  ProfileFile again(path);
  for (const auto &[key, value] : firstRunKeys()) {
    QCOMPARE(again.readString(u"TForm1", key, "<default>"), value);
    again.writeString(u"TForm1", key, value);
  }
  QVERIFY(again.save().ok());
  QCOMPARE(readBytes(path), FirstRunFile);
}

// Values that must survive being written, saved and read by a new object. Quotes are written as
// given and one matching pair is taken off when reading, so a value inside such a pair would come
// back shorter; the row with quotes uses two that differ.
void TestProfileFile::roundTrip_data()
{
  QTest::addColumn<QString>("value");
  // A null string is read back as an empty one; Qt compares the two as equal, and "<default>"
  // would show that the key was not written.
  QTest::newRow("empty") << QString();
  QTest::newRow("path with blanks and Polish letters") << QString::fromUtf8("/home/ala/Moja muzyka/źdźbło ż.mp3");
  QTest::newRow("URL-like characters") << "/tmp/a#b?c=d;e[f].mp3";
  QTest::newRow("quotes that do not match") << "'cytat\" i \"";
  QTest::newRow("every Windows-1250 character") << AllCp1250;
  QTest::newRow("1023 characters") << QString::fromUtf8("ą").repeated(1023);
}

void TestProfileFile::roundTrip()
{
  QFETCH(QString, value);
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  ProfileFile file(path);
  file.writeString(u"TForm1", u"OpenMP3_FileName", value);
  QVERIFY(file.save().ok());
  QCOMPARE(ProfileFile(path).readString(u"TForm1", u"OpenMP3_FileName", "<default>"), value);
}

// Edits stay in memory; the file changes once, whole, at save().
void TestProfileFile::saveIsOneReplacement()
{
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  const QByteArray old = "[TForm1]\r\nFlags=0\r\n[Hand]\r\nmine=1\r\n";
  writeBytes(path, old);
  ProfileFile file(path);
  for (const auto &[key, value] : firstRunKeys())
    file.writeString(u"TForm1", key, value);
  QCOMPARE(readBytes(path), old);
  QVERIFY(file.save().ok());
  // Flags is replaced where it stands and the other keys are added behind it, still inside
  // [TForm1], so [Hand] remains the end of the file.
  QVERIFY(readBytes(path).startsWith("[TForm1]\r\nFlags=0\r\nShowCmd=1\r\n"));
  QVERIFY(readBytes(path).endsWith("_TRESC_Color=11120536\r\n[Hand]\r\nmine=1\r\n"));
  // Hidden entries are listed too, so that a temporary file left behind under a dotted name would
  // be found.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Vorlyx.INI"});
}

// A settings file that cannot be read is not replaced by one holding only our keys.
void TestProfileFile::unreadableFileIsKept()
{
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  // A directory in the file's place cannot be read as a file by any user, while permission bits
  // would not stop root.
  QVERIFY(QDir(dir.path()).mkdir("Vorlyx.INI"));
  ProfileFile file(path);
  QCOMPARE(file.loadStatus(), ProfileFile::Unreadable);
  QCOMPARE(file.readString(u"TForm1", u"Flags", "7"), QString("7"));
  // The edit itself is accepted; it is save() that refuses, because the file's content was not
  // loaded and would be lost.
  file.writeString(u"TForm1", u"Flags", u"0");
  const ProfileSaveResult saved = file.save();
  QCOMPARE(saved.status, ProfileSaveResult::NotRead);
  QCOMPARE(saved.message, unableToWrite(path));
  QVERIFY(QFileInfo(path).isDir());
}

void TestProfileFile::fullDiskKeepsOldFile()
{
  QTemporaryDir dir;
  // Declared after dir and so destroyed before it, while the folder it was given still exists.
  TmpfsMount disk(dir.path(), 64 * 1024);
  MOUNT_OR_SKIP(disk);
  const QString path = dir.filePath("Vorlyx.INI");
  const QByteArray old = "[TForm1]\r\nFlags=0\r\n[Hand]\r\nmine=1\r\n";
  // Written after mounting, so that the file lies on the small disk and not in the folder beneath
  // it.
  writeBytes(path, old);

  ProfileFile file(path);
  // 100 * 1024 = 102400 characters of one byte each cannot fit on a disk of 65536 bytes, so the
  // write itself must fail, not the creation of the file.
  file.writeString(u"TForm1", u"_SZUKAJ_Text", QString(100 * 1024, 'x'));
  const ProfileSaveResult saved = file.save();
  QCOMPARE(saved.status, ProfileSaveResult::WriteError);
  QCOMPARE(saved.message, unableToWrite(path));
  QCOMPARE(readBytes(path), old);
  // No half-written temporary file is left to fill the disk.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Vorlyx.INI"});
}

void TestProfileFile::readOnlyFolderKeepsOldFile()
{
  QTemporaryDir dir;
  TmpfsMount disk(dir.path(), 64 * 1024);
  MOUNT_OR_SKIP(disk);
  const QString path = dir.filePath("Vorlyx.INI");
  const QByteArray old = "[TForm1]\r\nFlags=0\r\n";
  writeBytes(path, old);
  // Has to come after writeBytes(), which needs a writable disk. Reading goes on working, so the
  // load succeeds and only save() fails.
  QVERIFY(disk.makeReadOnly());

  ProfileFile file(path);
  QCOMPARE(file.readString(u"TForm1", u"Flags"), QString("0"));
  file.writeString(u"TForm1", u"Flags", u"1");
  const ProfileSaveResult saved = file.save();
  QCOMPARE(saved.status, ProfileSaveResult::CannotCreate);
  QCOMPARE(saved.message, unableToWrite(path));
  QCOMPARE(readBytes(path), old);

  // A first run in a read-only folder: no file appears, the report names the settings file.
  const QString fresh = dir.filePath("Nowy.INI");
  ProfileFile none(fresh);
  none.writeString(u"TForm1", u"Flags", u"0");
  QCOMPARE(none.save().message, unableToWrite(fresh));
  QVERIFY(!QFile::exists(fresh));
}

// Creates a main() without an application object. The include after it is needed because a class
// with Q_OBJECT is defined in this .cpp, and the code moc generates for it must see the whole
// class first.
QTEST_APPLESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
