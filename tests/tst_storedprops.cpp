// The settings file's written forms and its read-with-default rule, without a window.

#include "storedprops.h"
#include "firstrun_ini.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Sets only what differs between the fonts used here; colour, pitch and the other style flags keep
// StoredFont's defaults.
StoredFont arial(int height, bool bold)
{
  StoredFont f;
  f.name = QStringLiteral("Arial");
  f.height = height;
  f.bold = bold;
  return f;
}

// The window's values on a first run, placed centred on a 1024 x 768 screen.
StoredValues designValues()
{
  // The maps are keyed by component and property with a dot; in the file the dot becomes an
  // underscore, so "_LISTA.Color" is stored as _LISTA_Color.
  StoredValues v;
  v.texts = {{"Index.Caption", "0"}, {"mode.Caption", "stop"}, {"OpenMP3.FileName", ""}, {"_SZUKAJ.Text", "SZUKAJ"}};
  v.fonts = {{"_TRESC.Font", arial(-11, false)},
             {"_LISTA.Font", arial(-11, false)},
             {"_NAZWA.Font", arial(-12, true)},
             {"_SZUKAJ.Font", arial(-12, true)}};
  // 11120536 is 0xA9AF98 with red in the low byte: red 152, green 175, blue 169.
  for (const char *field : {"_LISTA", "_NAZWA", "_SZUKAJ", "_TRESC"})
    v.colors[QString(field) + ".Color"] = 11120536;
  return v;
}

// The minimised position is left at its default of -1,-1. The file stores the far corner instead
// of the size: 197 + 630 = 827 and 179 + 410 = 589, one more than QRect's own right() and
// bottom().
Placement firstRunPlacement()
{
  Placement p;
  p.maxPosition = {0, 0};
  p.normal = QRect(197, 179, 630, 410);
  return p;
}

}  // namespace

// Needed so that fontKeys_data() can use StoredFont as a column type.
Q_DECLARE_METATYPE(StoredFont)

class TestStoredProps : public QObject {
  Q_OBJECT
private slots:
  // Runs before each test, and before each row of a data-driven one. The directory is shared by
  // them all.
  void init() { QVERIFY(dir.isValid()); }

  void firstRunFileByteForByte();
  void saveKeepsOtherLinesAndReplacesInPlace();
  void customColorSection_data();
  void customColorSection();

  void fontSizeAndHeight_data();
  void fontSizeAndHeight();
  void integers_data();
  void integers();
  void flags_data();
  void flags();
  void placement_data();
  void placement();

  void fontKeys_data();
  void fontKeys();
  void textsTrimmedAndDefaulted_data();
  void textsTrimmedAndDefaulted();
  void colours_data();
  void colours();
  void customColorCount_data();
  void customColorCount();
  void missingFileChangesNothing();

  void customColorSlots_data();
  void customColorSlots();
  void customColorLines_data();
  void customColorLines();

private:
  // Each call overwrites the same file, so a test sees only the bytes it wrote last. A failure
  // ends the run with qFatal, because the QVERIFY macros return without a value and cannot be used
  // in a function that returns a path.
  QString writeFile(const QByteArray &bytes)
  {
    const QString path = dir.filePath(QStringLiteral("Vorlyx.INI"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
      qFatal("cannot write the test file");
    return path;
  }
  // The keys follow the [TForm1] header directly, so they belong to the main section until a
  // header inside mainSection opens another.
  ProfileFile fileWith(const QByteArray &mainSection)
  {
    return ProfileFile(writeFile("[TForm1]\r\n" + mainSection));
  }

  QTemporaryDir dir;
};

// The named file does not exist, so no line can be kept and the whole content, its order included,
// comes from WriteSettings.
void TestStoredProps::firstRunFileByteForByte()
{
  ProfileFile file(dir.filePath(QStringLiteral("none.INI")));
  WriteSettings(file, firstRunPlacement(), designValues());
  QCOMPARE(file.toBytes(), FirstRunFile);
}

void TestStoredProps::saveKeepsOtherLinesAndReplacesInPlace()
{
  // The section and one key are in lower case on purpose: both must be matched regardless of case
  // and keep their spelling, with only the value replaced.
  ProfileFile file(writeFile("; mine\r\n[Other]\r\na=1\r\n[tform1]\r\nnormpos=1,2,3,4\r\nMine=x\r\n"));
  WriteSettings(file, firstRunPlacement(), designValues());
  const QList<QByteArray> lines = file.toBytes().split('\n');
  // The replaced key stays above "Mine", and keys that were not there yet follow the section's
  // existing lines, starting with Flags.
  QCOMPARE(lines.mid(0, 7), (QList<QByteArray>{"; mine\r", "[Other]\r", "a=1\r", "[tform1]\r",
                                                "normpos=197,179,827,589\r", "Mine=x\r", "Flags=0\r"}));
  // Three lines before the section, its header and 36 keys, with normpos counted among the 36
  // because it is replaced and not added again.
  QCOMPARE(lines.size(), 3 + 1 + 36 + 1 + 1);  // "Mine", and the "" after the last CR LF
}

void TestStoredProps::customColorSection_data()
{
  QTest::addColumn<QStringList>("list");
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<QByteArray>("section");
  // An empty list does not mean deletion: a section already in the file stays exactly as it was.
  QTest::newRow("empty list writes nothing")
      << QStringList() << QByteArray("[TForm1.Color1_CustomColors]\r\nCount=1\r\nItem0=old\r\n")
      << QByteArray("[TForm1.Color1_CustomColors]\r\nCount=1\r\nItem0=old\r\n");
  // The old section stood first and had a third item. It must vanish from there and return after
  // the main section, so the expected bytes begin with that section's last key, _TRESC_Color.
  QTest::newRow("section written anew at the end")
      << QStringList{"ColorA=0000FF", "x"}
      << QByteArray("[TForm1.Color1_CustomColors]\r\nCount=3\r\nItem2=gone\r\n[After]\r\nk=v\r\n")
      << QByteArray("_TRESC_Color=11120536\r\n[TForm1.Color1_CustomColors]\r\nCount=2\r\nItem0=ColorA=0000FF\r\nItem1=x\r\n");
}

void TestStoredProps::customColorSection()
{
  QFETCH(QStringList, list);
  QFETCH(QByteArray, before);
  QFETCH(QByteArray, section);
  ProfileFile file(writeFile(before));
  StoredValues values = designValues();
  values.lists[QStringLiteral("Color1.CustomColors")] = list;
  WriteSettings(file, firstRunPlacement(), values);
  const QByteArray bytes = file.toBytes();
  QVERIFY2(bytes.contains(section), bytes.constData());
  // The contains() check alone would pass if the old section were left beside the new one; a
  // single "Count=" rules that out.
  QCOMPARE(bytes.count("Count="), 1);
}

void TestStoredProps::fontSizeAndHeight_data()
{
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("size");
  QTest::addColumn<int>("heightAgain");
  // The rows fit 72 points to 96 pixels, with the sign turned: 11 * 72 / 96 = 8.25 gives 8, and 8
  // * 96 / 72 = 10.67 gives -11 again.
  QTest::newRow("design memo") << -11 << 8 << -11;
  QTest::newRow("design fields") << -12 << 9 << -12;
  QTest::newRow("twelve points") << -16 << 12 << -16;
  // Halves round away from zero, so the round trip can change a height: 2 pixels are 1.5 points,
  // stored as 2, which is 2.67 pixels and comes back as -3.
  QTest::newRow("half up: 1.5") << -2 << 2 << -3;
  QTest::newRow("half up: 4.5") << -6 << 5 << -7;
  // A positive height gives a negative size, and the sign returns with it: 6 to -4.5 to -5, then
  // 6.67 to 7.
  QTest::newRow("cell height: -4.5 away from zero") << 6 << -5 << 7;
  QTest::newRow("default height") << 0 << 0 << 0;
  QTest::newRow("one pixel") << -1 << 1 << -1;
  // Multiplying this height by 72 does not fit in 32 bits, so the calculation must not be done in
  // plain int.
  QTest::newRow("largest, no overflow") << -2147483647 << 1610612735 << -2147483647;
}

void TestStoredProps::fontSizeAndHeight()
{
  QFETCH(int, height);
  QFETCH(int, size);
  QFETCH(int, heightAgain);
  QCOMPARE(FontSizeFromHeight(height), size);
  QCOMPARE(FontHeightFromSize(size), heightAgain);
}

void TestStoredProps::integers_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<int>("value");
  QTest::newRow("zero") << "0" << true << 0;
  QTest::newRow("leading blanks") << "  3" << true << 3;
  QTest::newRow("minus") << "-1" << true << -1;
  QTest::newRow("plus") << "+7" << true << 7;
  QTest::newRow("hex") << "$1F" << true << 31;
  // Hex digits fill the 32 bits as they stand, so a set top bit makes the number negative; the row
  // with nine digits below is refused.
  QTest::newRow("hex lower, top bit") << "$ffffffff" << true << -1;
  QTest::newRow("largest") << "2147483647" << true << 2147483647;
  // Written as long long and converted, because 2147483648 without its sign does not fit in an
  // int.
  QTest::newRow("smallest") << "-2147483648" << true << int(-2147483648LL);
  QTest::newRow("too large") << "2147483648" << false << 0;
  QTest::newRow("hex too long") << "$100000000" << false << 0;
  QTest::newRow("empty") << "" << false << 0;
  QTest::newRow("sign only") << "-" << false << 0;
  QTest::newRow("dollar only") << "$" << false << 0;
  QTest::newRow("letters") << "abc" << false << 0;
  QTest::newRow("trailing letters") << "12a" << false << 0;
  // Blanks are accepted in front of a number but not after it.
  QTest::newRow("trailing blank") << "12 " << false << 0;
  // The dollar sign is the only hex prefix here; ParseFlags takes 0x as well.
  QTest::newRow("0x is not ours") << "0x10" << false << 0;
}

void TestStoredProps::integers()
{
  QFETCH(QString, text);
  QFETCH(bool, ok);
  QFETCH(int, value);
  // Starts at a number that no row expects, so a parser that returns true without storing a value
  // is caught. What the variable holds after a failure is not checked.
  int got = 12345;
  QCOMPARE(ParseInteger(text, &got), ok);
  if (ok)
    QCOMPARE(got, value);
  QCOMPARE(NotAnInteger(text), "'" + text + "' is not a valid integer value.");
}

void TestStoredProps::flags_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("flags");
  QTest::newRow("decimal") << "2" << 2;
  QTest::newRow("0x") << "0x10" << 16;
  QTest::newRow("0X") << "0X1f" << 31;
  QTest::newRow("dollar") << "$10" << 16;
  // 5 is the fallback that flags() passes in, and no readable row gives it, so the result shows
  // that the fallback was used.
  QTest::newRow("not a number") << "abc" << 5;
  QTest::newRow("0x and nothing") << "0x" << 5;
}

void TestStoredProps::flags()
{
  QFETCH(QString, text);
  QFETCH(int, flags);
  QCOMPARE(ParseFlags(text, 5), flags);
}

void TestStoredProps::placement_data()
{
  QTest::addColumn<QByteArray>("keys");
  QTest::addColumn<bool>("apply");
  QTest::addColumn<QPoint>("topLeft");
  QTest::addColumn<QPoint>("minPos");
  QTest::addColumn<QPoint>("maxPos");
  QTest::addColumn<int>("flags");
  const QPoint centred(197, 179);
  // The positions a default Placement holds; they come back unchanged when the file has no
  // MinMaxPos.
  const QPoint never(-1, -1);
  // With neither position key present, apply is false and the caller's placement is returned as it
  // was.
  QTest::newRow("none: stays centred") << QByteArray() << false << centred << never << never << 0;
  QTest::newRow("the worked example") << QByteArray("Flags=0\r\nMinMaxPos=-1,-1,0,0\r\nNormPos=197,179,827,589\r\n")
                                      << true << centred << never << QPoint(0, 0) << 0;
  QTest::newRow("two numbers") << QByteArray("NormPos=100,50\r\n") << true << QPoint(100, 50) << never << never << 0;
  // Only the first two numbers count. Zeros for the far corner would otherwise give an empty
  // window, but the size stays 630 x 410.
  QTest::newRow("size words ignored") << QByteArray("NormPos=100,50,0,0\r\n") << true << QPoint(100, 50) << never
                                      << never << 0;
  // A run of blanks and commas is one separator, even at the start, so the words are 100 and 50
  // with no empty ones between.
  QTest::newRow("runs of blanks and commas") << QByteArray("NormPos= ,100 ,, 50\r\n") << true << QPoint(100, 50)
                                             << never << never << 0;
  // Each coordinate falls back on its own: the unreadable x keeps 197 while y takes 50.
  QTest::newRow("not a number keeps the present")
      << QByteArray("NormPos=x,50\r\n") << true << QPoint(197, 50) << never << never << 0;
  QTest::newRow("hex word") << QByteArray("NormPos=$10,-5\r\n") << true << QPoint(16, -5) << never << never << 0;
  QTest::newRow("MinMaxPos alone: stays centred")
      << QByteArray("MinMaxPos=1,2,3,4\r\n") << true << centred << QPoint(1, 2) << QPoint(3, 4) << 0;
  // Unlike NormPos, unreadable and absent numbers become 0 here instead of keeping the present -1:
  // "7 q" gives 7,0 and 0,0.
  QTest::newRow("MinMaxPos short and bad") << QByteArray("MinMaxPos=7 q\r\n") << true << centred << QPoint(7, 0)
                                           << QPoint(0, 0) << 0;
  QTest::newRow("hex flags") << QByteArray("Flags=0x3\r\nNormPos=1,2\r\n") << true << QPoint(1, 2) << never << never << 3;
  // Flags is not a position key, so this line leaves apply false.
  QTest::newRow("bad flags keep the record's") << QByteArray("Flags=zz\r\n") << false << centred << never << never << 0;
}

void TestStoredProps::placement()
{
  QFETCH(QByteArray, keys);
  QFETCH(bool, apply);
  QFETCH(QPoint, topLeft);
  QFETCH(QPoint, minPos);
  QFETCH(QPoint, maxPos);
  QFETCH(int, flags);
  Placement present;
  present.normal = QRect(197, 179, 630, 410);
  // Each row starts from the same centred placement, and the comparison of the whole rectangle
  // below also proves that the size was not touched.
  const RestoredPlacement r = ReadPlacement(fileWith(keys), present);
  QCOMPARE(r.apply, apply);
  QCOMPARE(r.placement.normal, QRect(topLeft, QSize(630, 410)));
  QCOMPARE(r.placement.minPosition, minPos);
  QCOMPARE(r.placement.maxPosition, maxPos);
  QCOMPARE(r.placement.flags, flags);
}

void TestStoredProps::fontKeys_data()
{
  QTest::addColumn<QByteArray>("keys");
  QTest::addColumn<StoredFont>("expected");
  const StoredFont present = arial(-12, true);
  // Changes a copy, so each row states only the fields that its keys should alter. The present
  // font must equal the one fontKeys() passes to ReadFont.
  const auto with = [&present](auto change) {
    StoredFont f = present;
    change(f);
    return f;
  };
  QTest::newRow("missing: as it was") << QByteArray() << present;
  // When both keys are there the size wins: 12 points become -16 and the stored -11 is dropped.
  QTest::newRow("size decides the height") << QByteArray("_NAZWA_FontHeight=-11\r\n_NAZWA_FontSize=12\r\n")
                                           << with([](StoredFont &f) { f.height = -16; });
  QTest::newRow("height alone") << QByteArray("_NAZWA_FontHeight=-16\r\n")
                                << with([](StoredFont &f) { f.height = -16; });
  // An unreadable height or size gives 0, the default height, and does not keep the present one.
  QTest::newRow("height not a number, no size") << QByteArray("_NAZWA_FontHeight=big\r\n")
                                                 << with([](StoredFont &f) { f.height = 0; });
  QTest::newRow("size not a number") << QByteArray("_NAZWA_FontSize=big\r\n")
                                     << with([](StoredFont &f) { f.height = 0; });
  // The font's colour does keep its present value when unreadable, unlike the plain _LISTA_Color
  // in colours_data(), which turns to 0.
  QTest::newRow("colour not a number") << QByteArray("_NAZWA_FontColor=red\r\n") << present;
  QTest::newRow("colour hex") << QByteArray("_NAZWA_FontColor=$FF\r\n")
                              << with([](StoredFont &f) { f.color = 255; });
  // This is 0x80000008. Numbers with the top bit set name system colours and must be stored as
  // they are, not turned into a fixed RGB value.
  QTest::newRow("system colour kept") << QByteArray("_NAZWA_FontColor=-2147483640\r\n")
                                      << with([](StoredFont &f) { f.color = -2147483640; });
  // A style key replaces the whole set, so bold goes although the line never mentions it; unknown
  // words are skipped.
  QTest::newRow("italic and an unknown word") << QByteArray("_NAZWA_FontStyle=[fsItalic,fsShadow]\r\n")
                                              << with([](StoredFont &f) { f.bold = false; f.italic = true; });
  QTest::newRow("style words any case, blanks") << QByteArray("_NAZWA_FontStyle=[ FSUNDERLINE , fsstrikeout ]\r\n")
                                                << with([](StoredFont &f) {
                                                     f.bold = false;
                                                     f.underline = true;
                                                     f.strikeOut = true;
                                                   });
  QTest::newRow("style without brackets") << QByteArray("_NAZWA_FontStyle=fsItalic\r\n")
                                          << with([](StoredFont &f) { f.bold = false; f.italic = true; });
  // An empty set is a value, unlike a missing key, which would leave the font bold.
  QTest::newRow("empty style clears bold") << QByteArray("_NAZWA_FontStyle=[]\r\n")
                                           << with([](StoredFont &f) { f.bold = false; });
  QTest::newRow("pitch any case") << QByteArray("_NAZWA_FontPitch=FPFIXED\r\n")
                                  << with([](StoredFont &f) { f.pitch = StoredFont::fpFixed; });
  QTest::newRow("unknown pitch ignored") << QByteArray("_NAZWA_FontPitch=fpWide\r\n") << present;
  QTest::newRow("name cut to 31") << QByteArray("_NAZWA_FontName=" + QByteArray(40, 'N') + "\r\n")
                                  << with([](StoredFont &f) { f.name = QString(31, 'N'); });
  // The literal is split after \x01 because the C of "Courier" is a hex digit and would be read as
  // part of the escape.
  QTest::newRow("name trimmed of control codes") << QByteArray("_NAZWA_FontName=\x01" "Courier New\x1f\r\n")
                                                 << with([](StoredFont &f) { f.name = "Courier New"; });
  // fileWith() opens [TForm1] first, so [Other] ends it and the height below belongs to the wrong
  // section.
  QTest::newRow("another section's keys do not count") << QByteArray("[Other]\r\n_NAZWA_FontHeight=-30\r\n") << present;
}

void TestStoredProps::fontKeys()
{
  QFETCH(QByteArray, keys);
  QFETCH(StoredFont, expected);
  const StoredFont font = ReadFont(fileWith(keys), QStringLiteral("_NAZWA_Font"), arial(-12, true));
  QCOMPARE(font.name, expected.name);
  QCOMPARE(font.height, expected.height);
  QCOMPARE(font.color, expected.color);
  QCOMPARE(font.pitch, expected.pitch);
  QCOMPARE(StyleText(font), StyleText(expected));
}

void TestStoredProps::textsTrimmedAndDefaulted_data()
{
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<QString>("present");
  QTest::addColumn<QString>("expected");
  QTest::newRow("missing: the present value") << QByteArray() << "SZUKAJ" << "SZUKAJ";
  // The fallback is trimmed in the same way as a value read from the file.
  QTest::newRow("missing: present value trimmed") << QByteArray() << " \tA\x01" << "A";
  // A key with nothing after = counts as present and gives an empty text, not the fallback.
  QTest::newRow("empty value") << QByteArray("_SZUKAJ_Text=\r\n") << "SZUKAJ" << "";
  // Blanks and control codes go from both ends only; the blank inside "ab c" stays.
  QTest::newRow("control codes trimmed") << QByteArray("_SZUKAJ_Text=\x02\x1f ab c\x10\r\n") << "" << "ab c";
  QTest::newRow("key in other case") << QByteArray("_szukaj_text=X\r\n") << "" << "X";
  QTest::newRow("long value cut") << QByteArray("_SZUKAJ_Text=" + QByteArray(2000, 'x') + "\r\n") << ""
                                  << QString(1023, 'x');
}

void TestStoredProps::textsTrimmedAndDefaulted()
{
  QFETCH(QByteArray, line);
  QFETCH(QString, present);
  QFETCH(QString, expected);
  QCOMPARE(ReadText(fileWith(line), QStringLiteral("_SZUKAJ_Text"), present), expected);
}

void TestStoredProps::colours_data()
{
  QTest::addColumn<QByteArray>("line");
  QTest::addColumn<int>("stored");
  QTest::addColumn<QByteArray>("written");
  QTest::addColumn<uint>("rgb");
  QTest::newRow("missing") << QByteArray() << 11120536 << QByteArray("11120536") << 0xA9AF98u;
  QTest::newRow("red") << QByteArray("_LISTA_Color=255\r\n") << 255 << QByteArray("255") << 0xFFu;
  // Unreadable text is not treated like a missing key: it stores 0 and does not keep the present
  // colour.
  QTest::newRow("not a number: black") << QByteArray("_LISTA_Color=green\r\n") << 0 << QByteArray("0") << 0u;
  // 0x80000005 is kept and written back as a system colour; only ColorToRgb turns it into a real
  // one.
  QTest::newRow("system window colour") << QByteArray("_LISTA_Color=-2147483643\r\n") << int(0x80000005)
                                        << QByteArray("-2147483643") << 0xFFFFFFu;
  // Values are written in decimal even when they were read as hex, so the text in the file can
  // change while the number does not.
  QTest::newRow("system button face") << QByteArray("_LISTA_Color=$8000000F\r\n") << int(0x8000000F)
                                      << QByteArray("-2147483633") << 0xC8D0D4u;
  // A system number that ColorToRgb does not know is shown as black, but it is still saved
  // unchanged.
  QTest::newRow("unknown system colour") << QByteArray("_LISTA_Color=-2147483393\r\n") << int(0x800000FF)
                                         << QByteArray("-2147483393") << 0u;
}

void TestStoredProps::colours()
{
  QFETCH(QByteArray, line);
  QFETCH(int, stored);
  QFETCH(QByteArray, written);
  QFETCH(uint, rgb);
  StoredValues values = designValues();
  ProfileFile file = fileWith(line);
  ReadStoredValues(file, &values);
  QCOMPARE(values.colors.value("_LISTA.Color"), stored);
  // Only the list's colour was in the file, so its neighbour must still have the design value.
  QCOMPARE(values.colors.value("_NAZWA.Color"), 11120536);
  QCOMPARE(ColorToRgb(stored), rgb);
  WriteSettings(file, firstRunPlacement(), values);
  // The line breaks on both sides make this match a whole line, not just the start of a longer
  // number.
  QVERIFY(file.toBytes().contains("\r\n_LISTA_Color=" + written + "\r\n"));
}

void TestStoredProps::customColorCount_data()
{
  QTest::addColumn<QByteArray>("section");
  QTest::addColumn<QStringList>("list");
  QTest::newRow("no section keeps the list") << QByteArray() << QStringList{"kept"};
  QTest::newRow("count 0 keeps the list") << QByteArray("Count=0\r\nItem0=a\r\n") << QStringList{"kept"};
  QTest::newRow("count not a number") << QByteArray("Count=many\r\nItem0=a\r\n") << QStringList{"kept"};
  // Only the first = separates key from value, so an item can itself hold a name and a value.
  QTest::newRow("two items") << QByteArray("Count=2\r\nItem0=ColorA=FF\r\nItem1=b\r\n")
                             << QStringList{"ColorA=FF", "b"};
  // A gap below a later item becomes an empty line, so the items after it keep their positions.
  QTest::newRow("missing item: empty line") << QByteArray("Count=3\r\nItem0=a\r\nItem2=c\r\n")
                                            << QStringList{"a", "", "c"};
  QTest::newRow("count below the items") << QByteArray("Count=1\r\nItem0=a\r\nItem1=b\r\n") << QStringList{"a"};
  // The count is not trusted for size: the list ends at the last item that exists and is not
  // padded with two billion empty lines.
  QTest::newRow("huge count capped") << QByteArray("Count=2000000000\r\nItem0=a\r\nItem1=b\r\n")
                                     << QStringList{"a", "b"};
  // A count with no items behind it leaves the present list alone, as a count of 0 does.
  QTest::newRow("huge count, no items") << QByteArray("Count=2000000000\r\n") << QStringList{"kept"};
}

void TestStoredProps::customColorCount()
{
  QFETCH(QByteArray, section);
  QFETCH(QStringList, list);
  StoredValues values = designValues();
  values.lists["Color1.CustomColors"] = {"kept"};
  // For the empty row the header is left out too, so the section is truly missing and not just
  // empty.
  const QByteArray text = section.isEmpty() ? QByteArray() : "[TForm1.Color1_CustomColors]\r\n" + section;
  ReadStoredValues(ProfileFile(writeFile("[TForm1]\r\n" + text)), &values);
  QCOMPARE(values.lists.value("Color1.CustomColors"), list);
}

// Reading an absent file must neither fail nor alter a value, which the first-run bytes prove once
// the values are written out again.
void TestStoredProps::missingFileChangesNothing()
{
  StoredValues values = designValues();
  ReadStoredValues(ProfileFile(dir.filePath("absent.INI")), &values);
  ProfileFile file(dir.filePath("absent.INI"));
  WriteSettings(file, firstRunPlacement(), values);
  QCOMPARE(file.toBytes(), FirstRunFile);
}

void TestStoredProps::customColorSlots_data()
{
  QTest::addColumn<QStringList>("list");
  QTest::addColumn<QList<int>>("colors");  // A, B, P
  QTest::addColumn<QString>("bad");
  // -1 marks an empty slot; FFFFFFFF in the file reads as the same number.
  QTest::newRow("no list: all empty") << QStringList() << QList<int>{-1, -1, -1} << QString();
  QTest::newRow("slots by name, any case") << QStringList{"colorb=00FF00", "x", "ColorA=0000FF", "ColorP=FFFFFFFF"}
                                           << QList<int>{255, 0xFF00, -1} << QString();
  QTest::newRow("first line of a name counts") << QStringList{"ColorA=1", "ColorA=2"} << QList<int>{1, -1, -1}
                                               << QString();
  // A name with no digits is an empty slot, not an error.
  QTest::newRow("nothing after =") << QStringList{"ColorA="} << QList<int>{-1, -1, -1} << QString();
  // One bad line fails the whole read, even after a good one, and its text is handed back for the
  // message.
  QTest::newRow("not hexadecimal") << QStringList{"ColorA=1", "ColorC=12G"} << QList<int>() << "12G";
  // The blank is not skipped and stays in the reported text.
  QTest::newRow("blank inside") << QStringList{"ColorB= FF"} << QList<int>() << " FF";
}

void TestStoredProps::customColorSlots()
{
  QFETCH(QStringList, list);
  QFETCH(QList<int>, colors);
  QFETCH(QString, bad);
  const CustomSlots slotsRead = ReadCustomColors(list);
  QCOMPARE(slotsRead.badValue, bad);
  // A good read is told by a null string, so its rows pass QString() and not a merely empty text.
  QCOMPARE(slotsRead.ok(), bad.isNull());
  if (!slotsRead.ok()) {
    // The slot's digits have no prefix in the file; the dollar sign is put in front for the
    // message.
    QCOMPARE(NotAnInteger("$" + slotsRead.badValue), "'$" + bad + "' is not a valid integer value.");
    return;
  }
  // Checked first because the next line reads index 15; QCOMPARE leaves the function when it
  // fails.
  QCOMPARE(slotsRead.colors.size(), 16);
  QCOMPARE((QList<int>{slotsRead.colors[0], slotsRead.colors[1], slotsRead.colors[15]}), colors);
}

void TestStoredProps::customColorLines_data()
{
  QTest::addColumn<QStringList>("before");
  QTest::addColumn<QStringList>("after");
  // Colours are written as six padded hex digits and empty slots as eight F's, so black, 000000,
  // stays distinct from empty.
  QStringList fresh = {"ColorA=0000FF", "ColorB=123456", "ColorC=000000"};
  for (char slot = 'D'; slot <= 'P'; ++slot)
    fresh << QStringLiteral("Color%1=FFFFFFFF").arg(QChar(slot));
  QTest::newRow("first confirmation") << QStringList() << fresh;
  // Old lines are found by name in any case and rewritten where they stand, with the name in
  // standard spelling, so "colorb=" becomes "ColorB=123456". "mine" keeps its place, and the slots
  // not listed yet follow at the end in order.
  QStringList before = {"ColorA=1", "mine", "colorb=", "ColorC=000000"};
  QStringList after = {"ColorA=0000FF", "mine", "ColorB=123456", "ColorC=000000"};
  for (char slot = 'D'; slot <= 'P'; ++slot)
    after << QStringLiteral("Color%1=FFFFFFFF").arg(QChar(slot));
  QTest::newRow("replaced where they stand, others kept") << before << after;
}

void TestStoredProps::customColorLines()
{
  QFETCH(QStringList, before);
  QFETCH(QStringList, after);
  // WriteCustomColors gets all 16 slots, A to P; only the first three are filled, the third with
  // black.
  QList<ColorNumber> colors(16, EmptySlot);
  colors[0] = 255;
  colors[1] = 0x123456;
  colors[2] = 0;
  QStringList list = before;
  WriteCustomColors(&list, colors);
  QCOMPARE(list, after);
}

// Runs with a QCoreApplication only, so nothing tested here may depend on a GUI application
// object.
QTEST_GUILESS_MAIN(TestStoredProps)
#include "tst_storedprops.moc"
