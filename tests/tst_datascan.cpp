// The data file's one reader: its lines and its NUL rule, in one part and in several, in pieces of
// every size, with each way of finding line ends this processor runs against the plain one; and
// the list's one sort, against the order as it is defined.
#include "cp1250.h"
#include "datafile.h"
#include "datascan.h"
#include "entryrecord.h"
#include "listorder.h"
#include "namelist.h"
#include "recordlist.h"
#include "similar_names.h"
#include "test_files.h"
#include "twoparts.h"

#include <QMutex>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <numeric>
#include <random>
#include <vector>

namespace {

using Lines = QList<QByteArray>;

struct Read {
  Lines lines;
  DataScan::Status status = DataScan::Missing;
  friend bool operator==(const Read &, const Read &) = default;
};

// The lines and the status by the plain rule, found the plain way.
Read plainRead(const QByteArray &bytes)
{
  const QScopeGuard restore([search = DataLineEndSearch] { DataLineEndSearch = search; });
  DataLineEndSearch = LineEndSearch::Memchr;
  bool cut = false;
  Read read{SplitDataLines(bytes, &cut), cut ? DataScan::CutAtNul : DataScan::Read};
  return read;
}

// The file read in up to `partCount` parts at once; with `stopIn`, that part stops after its
// first line, and so ends it and every part after it.
Read scanned(const QString &path, int partCount, int stopIn = -1)
{
  Lines parts[MostScanParts];
  const DataScan result = ScanDataFile(path, partCount, [&](int part, const char *begin, const char *end) {
    return ForEachDataLine(begin, end, [&](const char *start, const char *stop) {
      parts[part].append(QByteArray(start, stop - start));
      return part != stopIn;
    });
  });
  Read read{{}, result.status};
  for (int part = 0; part < result.countingParts; ++part)
    read.lines += parts[part];
  return read;
}

Read readWhole(const QString &path)
{
  const DataFileContent content = ReadDataFile(path, true);
  Read read{content.records.toList(), DataScan::Read};
  if (content.status == DataFileContent::CutAtNul)
    read.status = DataScan::CutAtNul;
  else if (content.status != DataFileContent::Read)
    read.status = DataScan::Unreadable;
  return read;
}

}  // namespace

class TestDataScan : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanup();
  void everySmallFileReadsByThePlainRule();
  void linesAsTheStoreSplitsThem_data();
  void linesAsTheStoreSplitsThem();
  void largeFilesReadByThePlainRule_data();
  void largeFilesReadByThePlainRule();
  void listOrderIsTheCollationsOrder();

private:
  template <typename... More>
  void addLineEndSearchRows(const char *name, const More &...more);

  LineEndSearch bestLineEndSearch = LineEndSearch::Memchr;
  qsizetype pieceBytes = ReadPieceBytes;
};

// A row for each way of finding line ends that this processor runs.
template <typename... More>
void TestDataScan::addLineEndSearchRows(const char *name, const More &...more)
{
  const std::pair<const char *, LineEndSearch> searches[] = {
      {"memchr", LineEndSearch::Memchr}, {"AVX2", LineEndSearch::Avx2}};
  for (const auto &[searchName, search] : searches) {
    if (search > bestLineEndSearch)
      break;
    QTestData &row = QTest::addRow("%s, %s", name, searchName) << int(search);
    ((row << more), ...);
  }
}

void TestDataScan::initTestCase()
{
  // Every file, however small, in as many parts as asked; every list in parts.
  TwoPartsMinimumBytes = 1;
  TwoPartsMinimumItems = 2;
  bestLineEndSearch = DataLineEndSearch;
}

void TestDataScan::cleanup()
{
  DataLineEndSearch = bestLineEndSearch;
  ReadPieceBytes = pieceBytes;
}

void TestDataScan::everySmallFileReadsByThePlainRule()
{
  // Every text of up to five bytes of a letter, CR, LF and NUL: every kind of line end at and
  // about the middle, where the second part begins, and at the edges of the pieces read; a NUL
  // in either part.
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
      const Read expected = plainRead(bytes);
      for (const LineEndSearch search : {LineEndSearch::Memchr, bestLineEndSearch}) {
        DataLineEndSearch = search;
        for (const int parts : {1, 2, 3, MostScanParts})
          QVERIFY2(scanned(path, parts) == expected, bytes.toPercentEncoding().constData());
        for (const qsizetype piece : {1, 2, 1 << 20}) {
          ReadPieceBytes = piece;
          QVERIFY2(readWhole(path) == expected, bytes.toPercentEncoding().constData());
        }
      }
    }
  }
}

void TestDataScan::linesAsTheStoreSplitsThem_data()
{
  QTest::addColumn<int>("search");
  addLineEndSearchRows("blocks");
}

void TestDataScan::linesAsTheStoreSplitsThem()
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
    const Lines expected = plainRead(bytes).lines;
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

void TestDataScan::largeFilesReadByThePlainRule_data()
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

void TestDataScan::largeFilesReadByThePlainRule()
{
  QFETCH(int, search);
  QFETCH(QByteArray, bytes);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  writeBytes(path, bytes);
  const Read expected = plainRead(bytes);
  DataLineEndSearch = LineEndSearch(search);
  for (const int parts : {1, 2, 3, MostScanParts}) {
    const Read got = scanned(path, parts);
    QCOMPARE(got.lines.size(), expected.lines.size());
    QVERIFY(got.lines == expected.lines);
    QCOMPARE(got.status, expected.status);
    // A part that stops leaves the lines of those before it whole, and its own up to the stop:
    // what comes after belongs to nobody (as kwillo-cli show stops where it finds the entry).
    for (int stopIn = 0; stopIn < parts; ++stopIn) {
      const Read stopped = scanned(path, parts, stopIn);
      QVERIFY(stopped.lines.size() <= expected.lines.size());
      QVERIFY(stopped.lines == expected.lines.first(stopped.lines.size()));
    }
  }
  // Pieces whose edges fall inside lines and line ends.
  for (const qsizetype piece : {qsizetype(4093), qsizetype(1) << 20}) {
    ReadPieceBytes = piece;
    const Read got = readWhole(path);
    QCOMPARE(got.lines.size(), expected.lines.size());
    QVERIFY(got.lines == expected.lines);
    QCOMPARE(got.status, expected.status);
  }
}

void TestDataScan::listOrderIsTheCollationsOrder()
{
  const QList<QByteArray> names = similarNames(3000);
  // The list's order as it is defined: by the collation, names that compare equal in file order.
  QList<quint64> expected(names.size());
  std::iota(expected.begin(), expected.end(), 0);
  std::stable_sort(expected.begin(), expected.end(),
                   [&](quint64 a, quint64 b) { return CollationCompare(names[qsizetype(a)], names[qsizetype(b)]) < 0; });

  // The file in one part, or in several sorted at once (as a large file is), by the two parts'
  // call or by that of any number of parts and shares.
  const QScopeGuard restore([least = TwoPartsMinimumItems] { TwoPartsMinimumItems = least; });
  TwoPartsMinimumItems = 2;
  // Each stretch handed out as soon as it is sorted, on the thread that sorted it: the first
  // share's in order, then each other share's, together the list; the other shares' taken on by
  // the calling thread too, in order, as their threads left them.
  constexpr quint64 Marked = quint64(1) << 62;
  struct Way {
    int parts, shares;
    bool allInFirst;  // the other parts empty
    bool twoPartsCall;
  };
  const Way ways[] = {{2, 2, true, true}, {2, 2, false, true}, {1, 3, true, false}, {3, 2, false, false},
                      {3, 3, false, false}, {MostListParts, MostListParts, false, false},
                      {MostListParts, 3, true, false}, {2, MostListParts, false, false}};
  for (const Way &way : ways) {
    for (const double firstShare : {0.5, 0.375, 0.0, 1.0}) {
      LargeVector<quint64> heads[MostListParts];
      for (qsizetype i = 0; i < names.size(); ++i)
        heads[way.allInFirst ? 0 : i * way.parts / names.size()].push_back(CollationHead(names[i]));
      QList<quint64> handedOut[MostListParts], takenOn;
      QMutex handing;
      const Qt::HANDLE caller = QThread::currentThreadId();
      bool wrongThread = false, unmarked = false;
      const CompareNames compare = [&](quint32 a, quint32 b) { return CollationCompare(names[a], names[b]); };
      const HandOut handOut = [&](int share, quint64 *begin, quint64 *end) {
        const QMutexLocker lock(&handing);
        handedOut[share].append(QList<quint64>(begin, end));
        if (share > 0)
          std::for_each(begin, end, [](quint64 &row) { row |= Marked; });
      };
      const TakeOn takeOn = [&](quint64 *begin, quint64 *end) {
        wrongThread = wrongThread || QThread::currentThreadId() != caller;
        for (const quint64 *row = begin; row != end; ++row) {
          unmarked = unmarked || !(*row & Marked);
          takenOn.append(*row & ~Marked);
        }
      };
      UnsetLargeVector<quint64> order =
          way.twoPartsCall
              ? ListOrder(std::move(heads[0]), std::move(heads[1]), compare, handOut, takeOn, firstShare)
              : ListOrder(heads, way.parts, way.shares, compare, handOut, takeOn, firstShare);
      std::for_each(order.begin(), order.end(), [](quint64 &row) { row &= ~Marked; });
      const QString where = QStringLiteral("%1 parts%2, %3 shares, first share %4")
                                .arg(way.parts)
                                .arg(way.allInFirst ? QStringLiteral(" (all in the first)") : QString())
                                .arg(way.shares)
                                .arg(firstShare);
      QCOMPARE(order.size(), size_t(expected.size()));
      for (size_t i = 0; i < order.size(); ++i)
        QVERIFY2(order[i] == expected[qsizetype(i)], qPrintable(QStringLiteral("%1, row %2: %3 where the list has %4")
                                                            .arg(where)
                                                            .arg(i)
                                                            .arg(Cp1250ToUnicode(names[order[i]]),
                                                                 Cp1250ToUnicode(names[qsizetype(expected[qsizetype(i)])]))));
      QList<quint64> all, others;
      for (int share = 0; share < MostListParts; ++share) {
        all += handedOut[share];
        if (share > 0)
          others += handedOut[share];
      }
      QVERIFY2(all == QList<quint64>(order.begin(), order.end()), qPrintable(where));
      QVERIFY2(takenOn == others, qPrintable(where));
      QVERIFY2(!wrongThread && !unmarked, qPrintable(where));
    }
  }
  // The name list's items: the same order, also once records are removed (their slots are holes).
  RecordList records(names);
  QList<quint64> live = expected;
  for (RecordList::Slot slot = 0; slot < records.slotCount(); slot += 7)
    records.remove(slot);
  live.removeIf([](quint64 n) { return n % 7 == 0; });
  for (RecordList *list : {new RecordList(names), &records}) {
    const NameList::Sorted sorted = NameList::sortNames(*list);
    const QList<quint64> want = list == &records ? live : expected;
    QCOMPARE(QList<quint64>(sorted.items.begin(), sorted.items.end()), want);
    for (size_t row = 0; row < sorted.items.size(); ++row)
      QCOMPARE(sorted.heads[row], LowerHead(names[qsizetype(sorted.items[row])]));
    if (list != &records)
      delete list;
  }
}

QTEST_GUILESS_MAIN(TestDataScan)
#include "tst_datascan.moc"
