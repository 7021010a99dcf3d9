// The parts of kwillo-cli that need no process of their own: list, show and find as the commands
// write them, their file read in one part and in several at once, the file names an export
// chooses, and its UTF-8.
#include "browse.h"
#include "cp1250.h"
#include "entryrecord.h"
#include "editcommands.h"
#include "namelist.h"
#include "recordlist.h"
#include "terminaltext.h"
#include "similar_names.h"
#include "test_files.h"
#include "transfer.h"
#include "twoparts.h"

#include <QTemporaryFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

// What `run` writes to standard output.
template <typename Run>
QByteArray standardOutputOf(Run run)
{
  QTemporaryFile file;
  if (!file.open())
    return {};
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(file.handle(), STDOUT_FILENO);
  run();
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  return readBytes(file.fileName());
}

}  // namespace

class TestCliParts : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanup();
  void listWritesTheNameListsOrder();
  void showAndFindAlikeInAnyNumberOfParts();
  void safeFileStem_data();
  void safeFileStem();
  void shellWords_data();
  void shellWords();
  void utf8AsQtWritesItAndBack_data();
  void utf8AsQtWritesItAndBack();

private:
  Utf8Writing bestUtf8Writing = Utf8Writing::Table;
};

void TestCliParts::initTestCase()
{
  // Every file, however small, in as many parts as the machine (or the test) wants.
  TwoPartsMinimumBytes = 1;
  TwoPartsMinimumItems = 2;
  bestUtf8Writing = Cp1250Utf8Writing;
}

void TestCliParts::cleanup()
{
  Cp1250Utf8Writing = bestUtf8Writing;
  PartsWanted = 0;
}

void TestCliParts::listWritesTheNameListsOrder()
{
  // The whole command, its file read in parts and its list written in shares at once.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  QList<QByteArray> names = similarNames(5000);
  // Names that end about and after the first 32 bytes of their line.
  for (const int size : {15, 16, 31, 32, 33, 70})
    names.append(QByteArray(size, 'n'));
  QByteArray bytes;
  for (const QByteArray &name : names)
    bytes += name + char(EntryMark) + "tekst" + char(EntryMark) + "\r\n";
  writeBytes(path, bytes);
  const NameList::Sorted list = NameList::sortNames(RecordList(names));
  const QByteArray prefix("WSP");
  QByteArray all, begun;
  for (const qsizetype item : list.items) {
    const QByteArray line = Cp1250ToUnicode(names[item]).toUtf8() + '\n';
    all += line;
    if (LowerCp1250(names[item]).startsWith(LowerCp1250(prefix)))
      begun += line;
  }
  for (const int parts : {1, 2, 3, 8}) {
    PartsWanted = parts;
    QCOMPARE(standardOutputOf([&] { QCOMPARE(ListNames(path, nullptr), Done); }), all);
    QCOMPARE(standardOutputOf([&] { QCOMPARE(ListNames(path, &prefix), Done); }), begun);
  }
}

void TestCliParts::showAndFindAlikeInAnyNumberOfParts()
{
  // One name twice (the first in the file is shown), texts found in every part, each kind of
  // line end, and a NUL two thirds in: nothing after it is shown or found, whichever part it
  // falls in.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  const QList<QByteArray> names = similarNames(3000);
  const auto file = [&](const char *lineEnd, bool cut) {
    QByteArray bytes;
    for (qsizetype i = 0; i < names.size(); ++i) {
      if (cut && i == 2000)
        bytes += '\0';
      bytes += names[i] + char(EntryMark) + "linia " + QByteArray::number(i % 97) + char(EntryMark) + lineEnd;
    }
    return bytes + names[10] + char(EntryMark) + "druga" + char(EntryMark) + "\n";
  };
  const std::pair<const char *, QByteArray> files[] = {
      {"CR LF", file("\r\n", false)}, {"LF", file("\n", false)}, {"CR", file("\r", false)}, {"a NUL", file("\r\n", true)}};
  QByteArray wholeShown, wholeFound;
  for (const auto &[kind, bytes] : files) {
    writeBytes(path, bytes);
    const bool cut = bytes.contains('\0');
    const Exit whole = cut ? Refused : Done;
    QByteArray shown[2], found[2], foundEvery[2];
    for (const int parts : {1, 2, 3, 8}) {
      PartsWanted = parts;
      const int i = parts == 1 ? 0 : 1;
      shown[i] = standardOutputOf([&] {
        // Found before the NUL, and so before anything is read of it.
        QCOMPARE(PrintEntry(path, names[10]), Done);
        QCOMPARE(PrintEntry(path, names.last()), whole);
      });
      found[i] = standardOutputOf([&] { QCOMPARE(FindText(path, "LINIA 5"), whole); });
      foundEvery[i] = standardOutputOf([&] { QCOMPARE(FindText(path, "5 linia", {false, true}), whole); });
      if (parts == 1)
        continue;
      const QString where = QStringLiteral("%1, %2 parts").arg(QLatin1String(kind)).arg(parts);
      QVERIFY2(shown[1] == shown[0], qPrintable(where));
      QVERIFY2(found[1] == found[0], qPrintable(where));
      QVERIFY2(foundEvery[1] == foundEvery[0], qPrintable(where));
    }
    QVERIFY(shown[0].startsWith("linia 10\n"));
    QCOMPARE(shown[0].contains("linia " + QByteArray::number((names.size() - 1) % 97) + '\n'), !cut);
    QVERIFY(found[0].count('\n') > 100);
    // 2042 holds "linia 5": after the NUL.
    QCOMPARE(found[0].contains('\n' + Cp1250ToUnicode(names[2042]).toUtf8() + "\n\tlinia 5\n"), !cut);
    // Whatever the line ends, the same entries.
    if (wholeShown.isEmpty()) {
      wholeShown = shown[0];
      wholeFound = found[0];
    } else if (!cut) {
      QVERIFY2(shown[0] == wholeShown && found[0] == wholeFound, kind);
    }
  }
}

void TestCliParts::safeFileStem_data()
{
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("stem");
  QTest::newRow("as it is") << "Łódź i okolice" << "Łódź i okolice";
  QTest::newRow("separators and reserved characters") << "a/b\\c:d*e?f\"g<h>i|j" << "a_b_c_d_e_f_g_h_i_j";
  QTest::newRow("control characters") << "a\tb\u0081c" << "a_b_c";
  QTest::newRow("dots and blanks at the end") << "koniec. . " << "koniec";
  QTest::newRow("a dot in front") << ".ukryty" << "_ukryty";
  QTest::newRow("dots only") << ".." << "bez nazwy";
  QTest::newRow("empty") << "" << "bez nazwy";
  QTest::newRow("a device name of Windows") << "CON" << "_CON";
  QTest::newRow("a device name with an extension") << "lpt1.txt" << "_lpt1.txt";
  QTest::newRow("no device name") << "COM0" << "COM0";
  QTest::newRow("long, in two-byte letters") << QString(300, u'ą') << QString(100, u'ą');
  QTest::newRow("long") << QString(300, u'a') << QString(200, u'a');
}

void TestCliParts::safeFileStem()
{
  QFETCH(QString, name);
  QFETCH(QString, stem);
  QCOMPARE(SafeFileStem(name), stem);
}

void TestCliParts::shellWords_data()
{
  // How $VISUAL and $EDITOR are split: as sh would split the words, nothing expanded.
  QTest::addColumn<QString>("command");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QStringList>("words");
  QTest::newRow("one word") << "vi" << true << QStringList{"vi"};
  QTest::newRow("blanks around and between") << " \tcode  --wait\n" << true << QStringList{"code", "--wait"};
  QTest::newRow("single quotes keep everything") << R"('my editor' '$HOME "x" \n')" << true
                                                 << QStringList{"my editor", R"($HOME "x" \n)"};
  QTest::newRow("double quotes, their four escapes")
      << R"("a \"b\" \\ \$c \`d\` \n")" << true << QStringList{R"(a "b" \ $c `d` \n)"};
  QTest::newRow("a backslash outside quotes") << R"(my\ editor \'x)" << true << QStringList{"my editor", "'x"};
  QTest::newRow("quotes inside a word join it") << R"(a'b c'"d e"f)" << true << QStringList{"ab cd ef"};
  QTest::newRow("an empty word in quotes") << R"(ed '' "")" << true << QStringList{"ed", "", ""};
  QTest::newRow("a line end after a backslash") << "a\\\nb" << true << QStringList{"ab"};
  QTest::newRow("no expansion, no operators") << "ed $X *.txt ; rm -rf ~ | x" << true
                                              << QStringList{"ed", "$X", "*.txt", ";", "rm", "-rf", "~", "|", "x"};
  QTest::newRow("an open single quote") << "ed 'x" << false << QStringList{};
  QTest::newRow("an open double quote") << "ed \"x" << false << QStringList{};
  QTest::newRow("a backslash at the end") << "ed x\\" << false << QStringList{};
  QTest::newRow("blanks only") << "  " << true << QStringList{};
}

void TestCliParts::shellWords()
{
  QFETCH(QString, command);
  QFETCH(bool, ok);
  QFETCH(QStringList, words);
  QStringList got;
  QCOMPARE(SplitShellWords(command, got), ok);
  if (ok)
    QCOMPARE(got, words);
}

void TestCliParts::utf8AsQtWritesItAndBack_data()
{
  QTest::addColumn<int>("writing");
  QTest::newRow("table") << int(Utf8Writing::Table);
  if (bestUtf8Writing >= Utf8Writing::Avx512)
    QTest::newRow("AVX-512") << int(Utf8Writing::Avx512);
}

void TestCliParts::utf8AsQtWritesItAndBack()
{
  QFETCH(int, writing);
  Cp1250Utf8Writing = Utf8Writing(writing);
  QList<QByteArray> texts = {{}};
  QByteArray everyByte;
  for (int b = 0; b < 256; ++b) {
    texts.append(QByteArray(1, char(b)));
    everyByte.append(char(b));
  }
  texts.append(everyByte);
  // Letters of one, two and three UTF-8 bytes (a, ą, €) mixed at random, every length about
  // the 32-byte blocks, and one text of each length with a single € at each place.
  const char mix[] = {'a', 'Z', ' ', '\xB9', '\x9C', '\xDF', '\x81', '\x80'};
  std::mt19937 random(1250);
  for (int length = 1; length <= 100; ++length) {
    for (int round = 0; round < 20; ++round) {
      QByteArray text;
      for (int i = 0; i < length; ++i)
        text.append(mix[random() % (round < 10 ? 6 : 8)]);
      texts.append(text);
    }
  }
  for (int at = 0; at < 70; ++at)
    texts.append(QByteArray(at, '\xB3') + '\x80' + QByteArray(69 - at, 'x'));

  for (const QByteArray &text : texts) {
    const QByteArray expected = Cp1250ToUnicode(text).toUtf8();
    // Its room and a guard after it, which must stay untouched.
    const qsizetype room = 3 * text.size() + 1;
    QByteArray out(room + 64, '\x55');
    const char *end = WriteUtf8(out.data(), text);
    QCOMPARE(QByteArray(out.constData(), end - out.constData()), expected);
    QVERIFY2(out.mid(room) == QByteArray(64, '\x55'), text.toPercentEncoding().constData());
    // And back.
    QByteArray back(expected.size(), '\0');
    back.truncate(WriteCp1250(back.data(), expected) - back.constData());
    QCOMPARE(back, text);
  }
  // What WriteUtf8 never writes comes back as it is: a lone lead byte, a cut sequence, a
  // character of another code page, overlong forms of A, a lead byte without its second, and a
  // four-byte lead before the last bytes of „‚”.
  for (const QByteArray foreign :
       {"\xC5", "a\xE2\x82", "\xC3\xB1", "\xE2\x82\xAD", "\xC1\x81", "\xE0\x81\x81", "\xC4\x01", "\xF2\x80\x9A"}) {
    QByteArray back(foreign.size(), '\0');
    back.truncate(WriteCp1250(back.data(), foreign) - back.constData());
    QCOMPARE(back, foreign);
  }
}

QTEST_GUILESS_MAIN(TestCliParts)
#include "tst_cli_parts.moc"
