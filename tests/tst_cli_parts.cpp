// The parts of kwillo-cli that need no process of their own: the data file read in pieces and
// in two parts, with each way of finding line ends, against the store's own reading, the list's
// order against the store's name list, the list as the command writes it, and the file names an
// export chooses.
#include "browse.h"
#include "cp1250.h"
#include "entryrecord.h"
#include "datafile.h"
#include "datascan.h"
#include "editcommands.h"
#include "listorder.h"
#include "namelist.h"
#include "recordlist.h"
#include "terminaltext.h"
#include "test_files.h"
#include "transfer.h"
#include "twoparts.h"

#include <QMutex>
#include <QThread>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <random>
#include <vector>

#include <unistd.h>

namespace {

using Lines = QList<QByteArray>;

struct Scanned {
  Lines lines;
  DataScan::Status status = DataScan::Missing;
};

Scanned scan(const QString &path, bool twoParts)
{
  Lines parts[2];
  const DataScan result = ScanDataFile(path, twoParts, [&](int part, const char *begin, const char *end) {
    return ForEachDataLine(begin, end, [&](const char *start, const char *stop) {
      parts[part].append(QByteArray(start, stop - start));
      return true;
    });
  });
  Scanned scanned{parts[0], result.status};
  if (result.secondPartCounts)
    scanned.lines += parts[1];
  return scanned;
}

// What the store reads of the same bytes.
Scanned storeReads(const QString &path, const QByteArray &bytes)
{
  const DataFileContent content = ReadDataFile(path);
  Scanned read{SplitDataLines(bytes), DataScan::Read};
  if (content.status == DataFileContent::CutAtNul)
    read.status = DataScan::CutAtNul;
  return read;
}

// Names that differ late, by letter case, accents and blanks only, and names twice over.
QList<QByteArray> similarNames(int count)
{
  std::mt19937 random(7u);
  QByteArray letters;
  UnicodeToCp1250(QStringLiteral("aAąĄbcćĆsSśßzżŹ 1é"), letters);
  QList<QByteArray> names;
  for (int i = 0; i < count; ++i) {
    QByteArray name = i % 3 == 0 ? QByteArray("wspólny początek ") : QByteArray();
    for (int n = int(random() % 12); n > 0; --n)
      name.append(letters[qsizetype(random() % quint32(letters.size()))]);
    names.append(name);
    if (i % 10 == 0)
      names.append(name);
  }
  return names;
}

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
  void everySmallFileReadsAsTheStoreReadsIt();
  void linesAsTheStoreSplitsThem_data();
  void linesAsTheStoreSplitsThem();
  void largeFilesReadAsTheStoreReadsThem_data();
  void largeFilesReadAsTheStoreReadsThem();
  void listOrderIsTheNameListsOrder();
  void listWritesTheNameListsOrder();
  void safeFileStem_data();
  void safeFileStem();
  void shellWords_data();
  void shellWords();
  void utf8AsQtWritesItAndBack_data();
  void utf8AsQtWritesItAndBack();

private:
  template <typename... More>
  void addLineEndSearchRows(const char *name, const More &...more);

  LineEndSearch bestLineEndSearch = LineEndSearch::Memchr;
  Utf8Writing bestUtf8Writing = Utf8Writing::Table;
};

// A row for each way of finding line ends that this processor runs.
template <typename... More>
void TestCliParts::addLineEndSearchRows(const char *name, const More &...more)
{
  const std::pair<const char *, LineEndSearch> searches[] = {
      {"memchr", LineEndSearch::Memchr}, {"SSE2", LineEndSearch::Sse2}, {"AVX2", LineEndSearch::Avx2}};
  for (const auto &[searchName, search] : searches) {
    if (search > bestLineEndSearch)
      break;
    QTestData &row = QTest::addRow("%s, %s", name, searchName) << int(search);
    ((row << more), ...);
  }
}

void TestCliParts::initTestCase()
{
  // Every file, however small, in two parts; every list in two halves.
  TwoPartsMinimumBytes = 1;
  TwoPartsMinimumItems = 2;
  bestLineEndSearch = DataLineEndSearch;
  bestUtf8Writing = Cp1250Utf8Writing;
}

void TestCliParts::cleanup()
{
  DataLineEndSearch = bestLineEndSearch;
  Cp1250Utf8Writing = bestUtf8Writing;
}

void TestCliParts::everySmallFileReadsAsTheStoreReadsIt()
{
  // Every text of up to five bytes of a letter, CR, LF and NUL: every kind of line end at and
  // about the middle, where the second part begins, and a NUL in either part.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  const char alphabet[] = {'a', '\r', '\n', '\0'};
  for (int length = 0; length <= 5; ++length) {
    int count = 1;
    for (int i = 0; i < length; ++i)
      count *= 4;
    for (int n = 0; n < count; ++n) {
      QByteArray bytes;
      for (int i = 0, v = n; i < length; ++i, v /= 4)
        bytes.append(alphabet[v % 4]);
      writeBytes(path, bytes);
      const Scanned expected = storeReads(path, bytes);
      for (const bool twoParts : {false, true}) {
        const Scanned got = scan(path, twoParts);
        QVERIFY2(got.lines == expected.lines, bytes.toPercentEncoding().constData());
        QCOMPARE(got.status, expected.status);
      }
    }
  }
}

void TestCliParts::linesAsTheStoreSplitsThem_data()
{
  QTest::addColumn<int>("search");
  addLineEndSearchRows("blocks");
}

void TestCliParts::linesAsTheStoreSplitsThem()
{
  QFETCH(int, search);
  DataLineEndSearch = LineEndSearch(search);
  QList<QByteArray> blocks;
  // Every block of up to six bytes of a letter, CR and LF.
  for (int length = 0, count = 1; length <= 6; ++length, count *= 3) {
    for (int n = 0; n < count; ++n) {
      QByteArray bytes;
      for (int i = 0, v = n; i < length; ++i, v /= 3)
        bytes.append("a\r\n"[v % 3]);
      blocks.append(bytes);
    }
  }
  // Two line ends of each kind, the first at and about every place where the search moves on by
  // 64 bytes, the second right after it (a CR then an LF make one end) or further on; the last
  // line with an end or without.
  const QByteArray ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n"};
  for (int before = 0; before < 140; ++before) {
    for (const QByteArray &first : ends) {
      for (const QByteArray &second : ends) {
        for (const int between : {0, 1, 70})
          blocks.append(QByteArray(before, 'a') + first + QByteArray(between, 'b') + second +
                        QByteArray(before % 2, 'c'));
      }
    }
  }
  for (const QByteArray &bytes : std::as_const(blocks)) {
    const Lines expected = SplitDataLines(bytes);
    // Exactly as long as the text, for a sanitizer to see any read past it.
    const std::vector<char> block(bytes.cbegin(), bytes.cend());
    const char *const begin = block.data();
    const char *const end = begin + block.size();
    Lines got;
    const bool whole = ForEachDataLine(begin, end, [&](const char *start, const char *stop) {
      got.append(QByteArray(start, stop - start));
      return true;
    });
    QVERIFY2(whole && got == expected, bytes.toPercentEncoding().constData());
    // Stopped at the first line.
    Lines first;
    const bool stopped = !ForEachDataLine(begin, end, [&](const char *start, const char *stop) {
      first.append(QByteArray(start, stop - start));
      return false;
    });
    QVERIFY2(stopped == !expected.isEmpty() && first == expected.first(std::min<qsizetype>(1, expected.size())),
             bytes.toPercentEncoding().constData());
  }
}

void TestCliParts::largeFilesReadAsTheStoreReadsThem_data()
{
  QTest::addColumn<int>("search");
  QTest::addColumn<QByteArray>("bytes");
  std::mt19937 random(20261216u);
  // Lines of a few dozen bytes with every kind of end, across many pieces of the read.
  const auto lines = [&](qsizetype size, bool withNul) {
    QByteArray bytes;
    const char *ends[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n"};
    while (bytes.size() < size) {
      bytes.append(QByteArray(int(random() % 80), 'x'));
      bytes.append(ends[random() % 5]);
    }
    if (withNul)
      bytes[qsizetype(random() % quint32(size))] = '\0';
    return bytes;
  };
  const std::pair<const char *, QByteArray> files[] = {
      {"short lines", lines(700 << 10, false)},
      {"short lines, a NUL", lines(700 << 10, true)},
      {"a line longer than a piece of the read",
       QByteArray("a\r\n") + QByteArray(600 << 10, 'y') + QByteArray("\r\nb\r\n") + QByteArray(300 << 10, 'z')},
      {"a CR at the end of a piece", QByteArray((256 << 10) - 1, 'x') + QByteArray("\r\nc\r")},
      {"no line end at all", QByteArray(400 << 10, 'x')},
  };
  for (const auto &[name, bytes] : files)
    addLineEndSearchRows(name, bytes);
}

void TestCliParts::largeFilesReadAsTheStoreReadsThem()
{
  QFETCH(int, search);
  QFETCH(QByteArray, bytes);
  DataLineEndSearch = LineEndSearch(search);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  writeBytes(path, bytes);
  const Scanned expected = storeReads(path, bytes);
  for (const bool twoParts : {false, true}) {
    const Scanned got = scan(path, twoParts);
    QCOMPARE(got.lines.size(), expected.lines.size());
    QVERIFY(got.lines == expected.lines);
    QCOMPARE(got.status, expected.status);
  }
}

void TestCliParts::listOrderIsTheNameListsOrder()
{
  const QList<QByteArray> names = similarNames(3000);
  const RecordList records(names);
  const NameList::Sorted list = NameList::sortNames(records);

  // The file in one part, or in two sorted at once (as a large file is).
  const QScopeGuard restore([least = TwoPartsMinimumItems] { TwoPartsMinimumItems = least; });
  TwoPartsMinimumItems = 2;
  // Each stretch handed out as soon as it is sorted, on the thread that sorted it: the first
  // share's in order, then the rest's, together the list; the rest's taken on by the calling
  // thread too, in order, as the second thread left them.
  constexpr quint64 Marked = quint64(1) << 62;
  for (const qsizetype split : {names.size(), names.size() / 3}) {
    for (const double firstShare : {0.5, 0.375, 0.0, 1.0}) {
      LargeVector<quint64> heads[2];
      for (qsizetype i = 0; i < names.size(); ++i)
        heads[i < split ? 0 : 1].push_back(CollationHead(names[i]));
      QList<quint64> handedOut[2], takenOn;
      QMutex handing;
      const Qt::HANDLE caller = QThread::currentThreadId();
      bool wrongThread = false, unmarked = false;
      UnsetLargeVector<quint64> order = ListOrder(
          std::move(heads[0]), std::move(heads[1]),
          [&](quint32 a, quint32 b) { return CollationCompare(names[a], names[b]); },
          [&](int half, quint64 *begin, quint64 *end) {
            const QMutexLocker lock(&handing);
            handedOut[half].append(QList<quint64>(begin, end));
            if (half == 1)
              std::for_each(begin, end, [](quint64 &row) { row |= Marked; });
          },
          [&](quint64 *begin, quint64 *end) {
            wrongThread = wrongThread || QThread::currentThreadId() != caller;
            for (const quint64 *row = begin; row != end; ++row) {
              unmarked = unmarked || !(*row & Marked);
              takenOn.append(*row & ~Marked);
            }
          },
          firstShare);
      std::for_each(order.begin(), order.end(), [](quint64 &row) { row &= ~Marked; });
      const QString where = QStringLiteral("split at %1, first share %2").arg(split).arg(firstShare);
      QCOMPARE(order.size(), list.items.size());
      for (size_t i = 0; i < order.size(); ++i)
        QVERIFY2(order[i] == list.items[i], qPrintable(QStringLiteral("%1, row %2: %3 where the list has %4")
                                                            .arg(where)
                                                            .arg(i)
                                                            .arg(Cp1250ToUnicode(names[order[i]]),
                                                                 Cp1250ToUnicode(names[list.items[i]]))));
      QVERIFY2(handedOut[0] + handedOut[1] == QList<quint64>(order.begin(), order.end()), qPrintable(where));
      QVERIFY2(takenOn == handedOut[1], qPrintable(where));
      QVERIFY2(!wrongThread && !unmarked, qPrintable(where));
    }
  }
}

void TestCliParts::listWritesTheNameListsOrder()
{
  // The whole command, its file read in two parts and its list written in two halves at once.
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
  QCOMPARE(standardOutputOf([&] { QCOMPARE(ListNames(path, nullptr), Done); }), all);
  QCOMPARE(standardOutputOf([&] { QCOMPARE(ListNames(path, &prefix), Done); }), begun);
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
