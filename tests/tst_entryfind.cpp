/*
 * Checks the search of entry records at two levels: an EntryFinder judging one record, and an
 * EntrySearch running a finder over a FindSource on a thread pool. The matching rules sit in a
 * table, one text, two options and one record to a row. The pool tests collect hits through
 * callbacks that write to the test's own variables by reference, so they wait for the pool before
 * judging the result.
 */
#include "cp1250_text.h"
#include "entryfind.h"
#include "entryrecord.h"

#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace {

QByteArray entry(const QString &name, const QStringList &lines)
{
  QList<QByteArray> body;
  for (const QString &line : lines)
    body.append(cp(line));
  return MakeEntryRecord(cp(name), body);
}

// Filled by position in matches_data(): {true, false} is withoutMarks alone. Swapping the fields
// would silently give the rows the other option.
struct Options {
  bool withoutMarks;
  bool everyWord;
};

}  // namespace

class TestEntryFind : public QObject {
  Q_OBJECT
private slots:
  void matches_data();
  void matches();
  void firstPlace();
  void searchGivesListOrder_data();
  void searchGivesListOrder();
  void sourceOutlivesTheRecords();
};

void TestEntryFind::matches_data()
{
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<bool>("withoutMarks");
  QTest::addColumn<bool>("everyWord");
  QTest::addColumn<QByteArray>("record");
  QTest::addColumn<bool>("found");

  const auto row = [](const char *tag, const QString &text, Options o, const QByteArray &record, bool found) {
    QTest::newRow(tag) << cp(text) << o.withoutMarks << o.everyWord << record << found;
  };
  const Options plain{false, false}, unmarked{true, false}, words{false, true}, both{true, true};
  const QByteArray zolw = entry(QStringLiteral("Żółw"), {QStringLiteral("Pełza wolno")});

  row("case in the name", QStringLiteral("żółw"), plain, zolw, true);
  row("case of a Polish capital", QStringLiteral("ŻÓŁW"), plain, zolw, true);
  row("in a body line", QStringLiteral("PEŁZA"), plain, zolw, true);
  row("marks count without the box", QStringLiteral("zolw"), plain, zolw, false);
  row("marks left out", QStringLiteral("zolw"), unmarked, zolw, true);
  row("marks left out, capitals", QStringLiteral("ZOLW PELZA"), both, zolw, true);
  // Marks are left out of the searched text as well as of the record, so the option works both
  // ways.
  row("marked text finds plain", QStringLiteral("żółw"), unmarked, entry(QStringLiteral("zolw"), {}), true);
  row("ź and ż both z", QStringLiteral("zz"), unmarked, entry(QStringLiteral("źŻ"), {}), true);
  // Nine marked capitals against nine plain letters, in order. Ł has no Unicode decomposition, so
  // stripping combining marks would not be enough to turn it into l.
  row("every mark", QStringLiteral("acelnoszz"), unmarked, entry(QStringLiteral("ĄĆĘŁŃÓŚŹŻ"), {}), true);
  row("absent", QStringLiteral("kot"), plain, zolw, false);

  row("one text keeps its spaces", QStringLiteral("wolno pełza"), plain, zolw, false);
  row("one text with a space", QStringLiteral("pełza wolno"), plain, zolw, true);
  row("words in any order", QStringLiteral("wolno żółw"), words, zolw, true);
  row("words across name and body", QStringLiteral("pełza żółw"), words, zolw, true);
  row("one word missing", QStringLiteral("żółw pełza kot"), words, zolw, false);
  row("spaces around words", QStringLiteral("  wolno   żółw "), words, zolw, true);

  // An empty text finds nothing, rather than every record. Spaces split into words leave no word
  // and also find nothing, while a single space as one text finds the one in "Pełza wolno".
  row("empty text", QString(), plain, zolw, false);
  row("only spaces as words", QStringLiteral("   "), words, zolw, false);
  row("a space as one text", QStringLiteral(" "), plain, zolw, true);

  const QByteArray twoLines = entry(QStringLiteral("ab"), {QStringLiteral("cd"), QStringLiteral("ef")});
  // The record holds ab, cd and ef one after another, so a finder that skipped the separators
  // would wrongly find "bc" and "de".
  row("not across the name and the body", QStringLiteral("bc"), plain, twoLines, false);
  row("not across two lines", QStringLiteral("de"), plain, twoLines, false);
  row("a line end in the text", QStringLiteral("cd\nef"), plain, twoLines, false);
  row("a carriage return in the text", QStringLiteral("cd\ref"), plain, twoLines, false);
  // ě is the mark that ends the name and the lines, so this record contains it, but only as a
  // separator.
  row("the mark byte is never a letter", QStringLiteral("ě"), plain, twoLines, false);
  // Text cannot hold a small ě, yet searching for it must still work through the capital.
  row("Ě finds its small letter's capital", QStringLiteral("ě"), plain, entry(QStringLiteral("x"), {QStringLiteral("Ě")}),
      true);
  row("after the last mark is no line", QStringLiteral("tail"), plain, cp(QStringLiteral("nameěbodyětail")), false);
  // With no mark at all, the whole record counts as the name.
  row("a record of a name alone", QStringLiteral("AME"), plain, cp(QStringLiteral("name")), true);
}

void TestEntryFind::matches()
{
  QFETCH(QByteArray, text);
  QFETCH(bool, withoutMarks);
  QFETCH(bool, everyWord);
  QFETCH(QByteArray, record);
  QFETCH(bool, found);
  const EntryFinder finder(text, {withoutMarks, everyWord});
  QCOMPARE(finder.matches(record), found);
  // Longer than the 16 bytes compared at once: the tail of the search finds the same.
  const QByteArray padded = QByteArray(40, '.') + record;
  // The dots land before the name and no row searches for a dot, so the expected answer stays the
  // same.
  QCOMPARE(finder.matches(padded), found);
}

void TestEntryFind::firstPlace()
{
  const EntryFinder finder(cp(QStringLiteral("kot")), {});
  const QByteArray record = entry(QStringLiteral("Kot"), {QStringLiteral("nic"), QStringLiteral("mam KOTA, kot")});
  // The name matches too, but a body line is preferred. "mam " puts KOTA at 4, ahead of the second
  // kot at 10, and the size is that of the searched text, not of the word found.
  const EntryFinder::Place place = finder.firstPlace(record);
  QCOMPARE(place.line, QByteArrayView("mam KOTA, kot"));
  QCOMPARE(place.at, 4);
  QCOMPARE(place.size, 3);
  QVERIFY(!place.inName);

  const QByteArray nameOnly = entry(QStringLiteral("Mój kot"), {QStringLiteral("nic")});
  // No body line matches, so the place falls back to the name.
  const EntryFinder::Place inName = finder.firstPlace(nameOnly);
  QVERIFY(inName.inName);
  QCOMPARE(inName.line, cp(QStringLiteral("Mój kot")));
  QCOMPARE(inName.at, 4);

  // Of several words, the earliest in the line.
  const EntryFinder words(cp(QStringLiteral("pies kot")), {false, true});
  // kot stands at 4 and pies at 10: the place in the line decides, not the order of the words
  // searched for.
  QCOMPARE(words.firstPlace(entry(QStringLiteral("pies"), {QStringLiteral("ten kot i pies")})).at, 4);
}

void TestEntryFind::searchGivesListOrder_data()
{
  QTest::addColumn<int>("count");
  QTest::addColumn<int>("every");  // one record in `every` matches
  QTest::newRow("none") << 30000 << 0;
  // Slots 0, 9973, 19946 and 29919 match, four hits far apart.
  QTest::newRow("rare") << 30000 << 9973;
  QTest::newRow("many") << 30000 << 3;
  QTest::newRow("no records") << 0 << 1;
}

void TestEntryFind::searchGivesListOrder()
{
  QFETCH(int, count);
  QFETCH(int, every);
  QList<QByteArray> records;
  for (int i = 0; i < count; ++i)
    records.append(entry(QStringLiteral("wpis %1").arg(i),
                         {every && i % every == 0 ? QStringLiteral("tu jest Żółw") : QStringLiteral("nic tu")}));
  auto source = std::make_shared<FindSource>();
  source->records = RecordList(records);
  // A list order that is not store order: reversed.
  for (int i = count - 1; i >= 0; --i)
    source->order.push_back(RecordList::Slot(i));

  // Hits are rows of the list, not slots. Row r shows slot count - 1 - r, so in the "rare" case
  // slot 29919 is expected as row 80 and slot 0 as row 29999. Testing `every` first avoids a
  // division by zero.
  std::vector<quint32> expected;
  for (quint32 row = 0; row < quint32(count); ++row)
    if (every && (count - 1 - int(row)) % every == 0)
      expected.push_back(row);

  QThreadPool pool;
  pool.setMaxThreadCount(4);
  std::mutex m;
  std::vector<std::vector<quint32>> reports;
  bool done = false;
  EntrySearch::start(pool, source, EntryFinder(cp(QStringLiteral("zolw")), {true, false}),
                     [&](const std::vector<quint32> &hits, bool last) {
                       std::lock_guard hold(m);
                       // Nothing may be reported after the report marked last.
                       QVERIFY(!done);
                       reports.push_back(hits);
                       done = last;
                     });
  QVERIFY(pool.waitForDone(60000));
  // A last report is due even without hits or records; it also guarantees that reports.back()
  // below has an element.
  QVERIFY(done);
  QCOMPARE(reports.back(), expected);
  // An earlier report is the start of the last, with a screenful.
  for (size_t i = 0; i + 1 < reports.size(); ++i) {
    QVERIFY(reports[i].size() >= EntrySearch::FirstHits);
    QVERIFY(std::equal(reports[i].begin(), reports[i].end(), expected.begin()));
  }
}

void TestEntryFind::sourceOutlivesTheRecords()
{
  // What a reload does to the store's records: they go while a search still reads its copy.
  auto records = std::make_unique<RecordList>(QList<QByteArray>{entry(QStringLiteral("a"), {QStringLiteral("kot")})});
  records->append(entry(QStringLiteral("b"), {QStringLiteral("kot")}));
  // The source takes its own copy of the list, and the original is destroyed before the search
  // starts.
  auto source = std::make_shared<FindSource>(FindSource{*records, {0, 1}});
  records.reset();

  QThreadPool pool;
  std::vector<quint32> found;
  auto search = EntrySearch::start(pool, source, EntryFinder("KOT", {}),
                                   [&](const std::vector<quint32> &hits, bool) { found = hits; });
  QVERIFY(pool.waitForDone(60000));
  QCOMPARE(found, (std::vector<quint32>{0, 1}));

  // Cancelled, a search reports nothing more.
  bool reported = false;
  search = EntrySearch::start(pool, source, EntryFinder("KOT", {}), [&](const std::vector<quint32> &, bool) {
    reported = true;
  });
  search->cancel();
  // The search may have reported before cancel() took effect, so the test asks only that nothing
  // changes from here on, not that `reported` is false.
  const bool reportedBefore = reported;
  QVERIFY(pool.waitForDone(60000));
  QCOMPARE(reported, reportedBefore);
}

QTEST_GUILESS_MAIN(TestEntryFind)
#include "tst_entryfind.moc"
