/*
 * Checks a list model that shows Windows-1250 names in collation order while their records stay in
 * store order. Test texts are turned into Windows-1250 bytes, wrapped as records and put in a
 * RecordList, and the name list is filled from that. Entries holds the two together and changes
 * both in step, the record being appended before its name is listed. Rows are read back through
 * the model or its lookups and compared with results written out by hand, except for one long
 * list, which is compared with a stable sort.
 */
#include "cp1250.h"
#include "entryrecord.h"
#include "namelist.h"
#include "twoparts.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <numeric>

namespace {

// A character that Windows-1250 lacks ends the whole run through qFatal, so a mistyped test text
// cannot pass as some other name.
QByteArray cp(const QString &text)
{
  QByteArray out;
  if (!UnicodeToCp1250(text, out))
    qFatal("not a Windows-1250 text in a test");
  return out;
}

// An entry's record as the store holds it: the list reads the name out of it.
QByteArray record(const QByteArray &name)
{
  // The bytes between the marks are "treść" in Windows-1250. A name read past its first mark would
  // take them in and fail the comparisons.
  return name + EntryMark + "tre\x9c\xe6" + EntryMark;
}

QList<QByteArray> recordsOf(const QList<QByteArray> &names)
{
  QList<QByteArray> out;
  for (const QByteArray &name : names)
    out.append(record(name));
  return out;
}

QList<QByteArray> cpList(const QStringList &texts)
{
  QList<QByteArray> out;
  for (const QString &t : texts)
    out.append(cp(t));
  return out;
}

// The records of entries of these names in store order, and their name list, as the store
// keeps them: a name added is a record appended, a name removed a record removed.
class Entries {
public:
  explicit Entries(const QList<QByteArray> &names) { fill(names); }
  explicit Entries(const QStringList &names) { fill(cpList(names)); }

  void fill(const QList<QByteArray> &names)
  {
    // The records come first, because the list is then filled from them.
    records = RecordList(recordsOf(names));
    list.fill(records);
  }
  void fill(const QStringList &names) { fill(cpList(names)); }
  int add(const QString &name)
  {
    const QByteArray n = cp(name);
    // The append runs while the arguments are evaluated, so the record is in the store before the
    // list hears of it, and the slot it returns is what ties the new row to it. The result is the
    // row the name was given.
    return list.add(n, records.append(record(n)));
  }
  void remove(int row)
  {
    // The slot has to be asked for while the row is still listed: after removeAt the same row
    // would stand for the next name, and the wrong record would go. The row must exist.
    records.remove(list.recordOf(row));
    list.removeAt(row);
  }

  // Declared before the list, since members are initialised in this order and the list is
  // constructed from the records.
  RecordList records;
  NameList list{records};
};

QStringList shown(const NameList &list)
{
  QStringList out;
  for (int row = 0; row < list.rowCount(); ++row)
    out.append(list.data(list.index(row), Qt::DisplayRole).toString());
  return out;
}

}  // namespace

// Each test function builds its own Entries, so no names carry over from one to the next.
class TestNameList : public QObject {
  Q_OBJECT
private slots:
  void fillSorts_data();
  void fillSorts();
  void longListSortsInHalves();
  void addAtSortedPlace_data();
  void addAtSortedPlace();
  void removeAt();
  void texts();
  void findPrefix_data();
  void findPrefix();
  void findPrefixAfterChanges();
  void findName_data();
  void findName();
};

void TestNameList::fillSorts_data()
{
  QTest::addColumn<QStringList>("store");
  QTest::addColumn<QStringList>("listed");
  // By plain bytes "C" (0x43) would come before "a" (0x61); here it comes last.
  QTest::newRow("case does not count") << QStringList{"b", "C", "a"} << QStringList{"a", "b", "C"};
  QTest::newRow("polish letters") << QStringList{"żaba", "Łódź", "zebra", "lato", "Ćma", "cebula"}
                                  << QStringList{"cebula", "Ćma", "lato", "Łódź", "zebra", "żaba"};
  QTest::newRow("duplicates kept") << QStringList{"x", "a", "x"} << QStringList{"a", "x", "x"};
  QTest::newRow("empty name first") << QStringList{"a", ""} << QStringList{"", "a"};
  QTest::newRow("digits before letters") << QStringList{"b", "10", " a"} << QStringList{" a", "10", "b"};
  // Alike in more than their first 8 letters, so only the whole names decide.
  QTest::newRow("long common start")
      << QStringList{"abcdefghijz", "abcdefghija", "Abcdefghija", "abcdefghij", "ABCDEFGHIJÁ", "abcdefghijb"}
      << QStringList{"abcdefghij", "Abcdefghija", "abcdefghija", "ABCDEFGHIJÁ", "abcdefghijb", "abcdefghijz"};
  // "ssa" and "ßa" differ only in how the ss is written, yet they are no tie left in store order:
  // "ßa" is stored first and listed second.
  QTest::newRow("ß counts as ss") << QStringList{"ssb", "ßa", "ssa", "ß"} << QStringList{"ß", "ssa", "ßa", "ssb"};
}

void TestNameList::fillSorts()
{
  QFETCH(QStringList, store);
  QFETCH(QStringList, listed);
  // Starting from one name makes the fill below a refill under the eyes of the model tester, and
  // "old" must be gone afterwards.
  Entries e(QStringList{"old"});
  QAbstractItemModelTester tester(&e.list);
  e.fill(store);
  QCOMPARE(shown(e.list), listed);
}

// A long list is sorted in two halves at once and merged; equal names still keep store order
// across the halves.
void TestNameList::longListSortsInHalves()
{
  const QStringList pool{"żaba", "Żaba", "zebra", "Łódź", "łódź", "abcdefghija", "ABCDEFGHIJÁ", "abcdefghij",
                         "ß", "ssa", "", "10", " a", "Ćma", "cebula"};
  QList<QByteArray> names;
  TwoPartsMinimumItems = 1 << 16;  // a list of this length takes the long lists' path
  // The list has 196608 names, three times the minimum set above. The steps 7919 and 104729 share
  // no factor with 15 and 97, so the names run through all 15 * 97 = 1455 combinations before
  // repeating: "żaba0", "cebula66" and so on. Each name thus comes about 135 times, spread over
  // both halves.
  for (qint64 i = 0; i < 3 * 65536; ++i)
    names.append(cp(pool[(i * 7919) % pool.size()] + QString::number((i * 104729) % 97)));
  // Slots are store order: the reference is a stable sort of them.
  QList<NameList::Slot> expected(names.size());
  std::iota(expected.begin(), expected.end(), NameList::Slot(0));
  std::stable_sort(expected.begin(), expected.end(),
                   [&](NameList::Slot a, NameList::Slot b) { return CollationCompare(names[a], names[b]) < 0; });
  const Entries e(names);
  // Slots are compared rather than texts, as two equal names in the wrong order would look the
  // same.
  QList<NameList::Slot> listed;
  for (int row = 0; row < e.list.count(); ++row)
    listed.append(e.list.recordOf(row));
  QCOMPARE(listed, expected);
}

void TestNameList::addAtSortedPlace_data()
{
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QString>("added");
  QTest::addColumn<int>("row");
  QTest::newRow("into empty list") << QStringList{} << "a" << 0;
  QTest::newRow("first") << QStringList{"b", "c"} << "A" << 0;
  QTest::newRow("between") << QStringList{"a", "c"} << "B" << 1;
  QTest::newRow("last") << QStringList{"a", "b"} << "ż" << 2;
  QTest::newRow("after an equal name") << QStringList{"a", "x", "z"} << "x" << 2;
  // "ą" is a letter of its own after "a", so "ąa" follows even "az". An "Á", in contrast, only
  // breaks ties with "a", as the long names in fillSorts_data show.
  QTest::newRow("ą after a") << QStringList{"az", "b"} << "ąa" << 1;
}

void TestNameList::addAtSortedPlace()
{
  QFETCH(QStringList, names);
  QFETCH(QString, added);
  QFETCH(int, row);
  Entries e(names);
  QAbstractItemModelTester tester(&e.list);
  QSignalSpy inserted(&e.list, &QAbstractItemModel::rowsInserted);
  QCOMPARE(e.add(added), row);
  QCOMPARE(inserted.size(), 1);
  // The signal's arguments are parent, first row and last row.
  QCOMPARE(inserted[0][1].toInt(), row);
  QCOMPARE(e.list.text(row), cp(added));
  QCOMPARE(e.list.count(), names.size() + 1);
}

void TestNameList::removeAt()
{
  Entries e(QStringList{"a", "b", "c"});
  QAbstractItemModelTester tester(&e.list);
  QSignalSpy removed(&e.list, &QAbstractItemModel::rowsRemoved);
  e.remove(1);
  QCOMPARE(shown(e.list), (QStringList{"a", "c"}));
  QCOMPARE(removed.size(), 1);
  QCOMPARE(removed[0][1].toInt(), 1);
  // Rows outside the list must be ignored. These calls go straight to the list, because
  // Entries::remove would first ask for the record of a row that is not there.
  e.list.removeAt(5);
  e.list.removeAt(-1);
  QCOMPARE(e.list.count(), 2);
}

void TestNameList::texts()
{
  Entries e(QStringList{"ŁÓDŹ"});
  const NameList &list = e.list;
  QCOMPARE(list.text(0), cp("ŁÓDŹ"));
  QCOMPARE(list.lowerText(0), cp("łódź"));
  QCOMPARE(list.data(list.index(0), Qt::DisplayRole).toString(), QStringLiteral("ŁÓDŹ"));
  QVERIFY(!list.data(list.index(0), Qt::DecorationRole).isValid());
  // The byte just past the size must be a NUL, so that the text can be read as a C string.
  QCOMPARE(list.text(0).constData()[list.text(0).size()], '\0');
  QCOMPARE(list.lowerText(0).constData()[list.lowerText(0).size()], '\0');

  // Texts taken from the list keep their bytes when the list is filled again.
  const QByteArray name = list.text(0);
  const QByteArray lower = list.lowerText(0);
  e.fill(QStringList{"Źródło", "ŻABA"});
  QCOMPARE(name, cp("ŁÓDŹ"));
  QCOMPARE(lower, cp("łódź"));
  QCOMPARE(list.lowerText(1), cp("żaba"));
}

void TestNameList::findName_data()
{
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("row");          // first item of exactly this name
  QTest::addColumn<bool>("caseless");    // some item equal but for case
  const QStringList names = {"abc", "ABC", "Abc", "abd", "", "", "zz", "łódź", "ŁÓDŹ"};
  // Listed: "", "", "ABC", "Abc", "abc", "abd", "ŁÓDŹ", "łódź", "zz"
  QTest::newRow("exact among case variants") << names << "Abc" << 3 << true;
  QTest::newRow("last of the variants") << names << "abc" << 4 << true;
  // The two lookups answer separately: no row for the exact name, but true when case is ignored.
  QTest::newRow("only a case variant") << names << "aBc" << -1 << true;
  QTest::newRow("empty name, first of two") << names << "" << 0 << true;
  QTest::newRow("polish capitals") << names << "Łódź" << -1 << true;
  QTest::newRow("polish exact") << names << "łódź" << 7 << true;
  QTest::newRow("absent, between") << names << "abcd" << -1 << false;
  QTest::newRow("absent, after all") << names << "zzz" << -1 << false;
  QTest::newRow("accent is no case") << names << "lodz" << -1 << false;
  QTest::newRow("empty list") << QStringList() << "a" << -1 << false;
}

void TestNameList::findName()
{
  QFETCH(QStringList, names);
  QFETCH(QString, name);
  QFETCH(int, row);
  QFETCH(bool, caseless);
  Entries e(names);
  QCOMPARE(e.list.findName(cp(name)), row);
  QCOMPARE(e.list.hasNameIgnoringCase(cp(name)), caseless);
  // The same after items came and went before and after it.
  e.remove(e.add("aaa"));
  // Among the nine names, "aaa" goes in at row 2, after the two empty ones, and "żżż" at row 9,
  // the end. Later rows move down and back, so the expected row holds again.
  e.remove(e.add("żżż"));
  QCOMPARE(e.list.findName(cp(name)), row);
  QCOMPARE(e.list.hasNameIgnoringCase(cp(name)), caseless);
}

void TestNameList::findPrefix_data()
{
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QString>("prefix");
  QTest::addColumn<int>("row");
  const QStringList names = {"abc", "Abd", "Łódź", "ąbc", "b"};  // listed abc, Abd, ąbc, b, Łódź
  QTest::newRow("first of two") << names << "ab" << 0;
  QTest::newRow("longer than every name") << names << "abcd" << -1;
  // Case is ignored, so "abd" finds "Abd"; the accent in "ąb" below still counts, and "abc" is no
  // match for it.
  QTest::newRow("whole name") << names << "abd" << 1;
  QTest::newRow("polish letter") << names << "ąb" << 2;
  QTest::newRow("polish capital's name") << names << "łó" << 4;
  QTest::newRow("no match") << names << "x" << -1;
  QTest::newRow("empty prefix") << names << "" << 0;
  QTest::newRow("empty list") << QStringList{} << "" << -1;
  // Listed "abcdefgh", "abcdefghij", "abcdefghik". The first eight bytes are the same in all
  // three, so a longer prefix is decided only by what follows them.
  const QStringList longNames = {"abcdefghij", "abcdefghik", "abcdefgh"};
  QTest::newRow("long prefix, second") << longNames << "abcdefghik" << 2;
  QTest::newRow("long prefix, none") << longNames << "abcdefghiz" << -1;
  QTest::newRow("eight bytes") << longNames << "abcdefgh" << 0;
  QTest::newRow("name shorter than prefix") << QStringList{"abc", "abcd"} << "abcd" << 1;
  // The head of a name shorter than eight bytes is filled up with NULs.
  QTest::newRow("a NUL past a short name's end") << QStringList{"ab", "b"} << QStringLiteral("ab") + QChar(0) << -1;
}

void TestNameList::findPrefix()
{
  QFETCH(QStringList, names);
  QFETCH(QString, prefix);
  QFETCH(int, row);
  const Entries e(names);
  QCOMPARE(e.list.findPrefix(cp(prefix)), row);
}

void TestNameList::findPrefixAfterChanges()
{
  Entries e(QStringList{"bbb", "ddd"});
  e.add("aaa");
  e.add("ccc");
  // Row order and store order differ here: "bbb" is row 1 but the first record, while "aaa" and
  // "ccc" were appended last. The lookups below must still reach the right names.
  e.remove(1);  // bbb
  QCOMPARE(shown(e.list), (QStringList{"aaa", "ccc", "ddd"}));
  QCOMPARE(e.list.findPrefix("a"), 0);
  QCOMPARE(e.list.findPrefix("c"), 1);
  QCOMPARE(e.list.findPrefix("dd"), 2);
  // The place where "b" would stand now holds "ccc", which must not be taken for a match.
  QCOMPARE(e.list.findPrefix("b"), -1);
}

QTEST_GUILESS_MAIN(TestNameList)
#include "tst_namelist.moc"
