/*
 * Drives the entry store without a window, on files in a temporary folder. A test usually writes a
 * data file, loads it through start(), makes the calls a window would make, and then compares what
 * the fake view recorded, what the store holds in memory and the bytes on disk. A record is one
 * line of the file: a name, then the body lines, with the mark ě (byte EC) after the name and
 * after each body line. Files and queued answers have to be in place before the call that reads
 * them. Later tests put two stores on one path, or replace the file behind the store, to exercise
 * merging, refusing and following.
 */
#include "cp1250.h"
#include "dialogresult.h"
#include "entryrecord.h"
#include "entrystore.h"
#include "entryview.h"
#include "preload.h"
#include "saveroad.h"
#include "tst_fatfs.h"
#include "tst_tmpfs.h"

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Taken from the store's constant, so the tests check that the question was asked and do not
// depend on its wording.
const QString Discard = EntryStore::DiscardQuestion;

// The window as far as the store sees it: the memo reports every change, dialogs take their
// answers from a queue (none left: "no") and every text shown is kept.
class FakeView : public EntryView {
public:
  // Filled in by Kwillo's constructor, because the view has to exist before the store that gets
  // its address. The memo setters dereference it, so it must be set before the store touches the
  // memo.
  EntryStore *store = nullptr;
  // The text a window would show before a load. A start without records has to leave the same name
  // here.
  QString name = QStringLiteral("Nienazwany");
  QStringList memo;
  bool nameSelected = false;
  // Taken from the front, one per question. An answer that was queued but not asked for stays
  // unused, so tests compare questions as well to see whether a dialog came up.
  QList<int> answers;
  QStringList questions;
  // Message boxes and errors are kept apart: refusals of a save land here, trouble with the data
  // file lands in errors.
  QStringList messages;
  QStringList errors;

  QString nameText() const override { return name; }
  void setNameText(const QString &text) override
  {
    name = text;
    // Setting the text drops the selection, so nameSelected is true only when
    // selectNameForTyping() came after the last setNameText(). NewEntry() is held to that order.
    nameSelected = false;
  }
  void selectNameForTyping() override { nameSelected = true; }
  QStringList memoLines() const override { return memo; }
  // Tests also call this to stand for typing, since it reports the change and so marks the text
  // modified. Assigning memo directly skips the report, which tests use when the store's flag
  // should not move.
  void setMemoLines(const QStringList &lines) override
  {
    memo = lines;
    // Reported even when the store itself sets the lines, as a memo control would do. The store
    // therefore has to restore its modified flag after filling the memo; startUp() checks that it
    // does.
    store->TextChanged();
  }
  void clearMemo() override
  {
    memo.clear();
    store->TextChanged();
  }
  int askYesNo(const QString &text) override
  {
    questions.append(text);
    // Declining by default means a question that a test did not expect cannot delete an entry or
    // discard text.
    return answers.isEmpty() ? 7 : answers.takeFirst();
  }
  int showMessageBox(const QString &text) override
  {
    messages.append(text);
    return ResultOk;
  }
  void showError(const QString &message) override { errors.append(message); }
};

// A data file written here as Unicode: "ě" is the mark, "\n" the end of a record.
QByteArray dat(const QString &text)
{
  // Worked example: "aěAě\n" gives the bytes 61 EC 41 EC 0D 0A. A character without a Windows-1250
  // byte stops the whole run, because it means the test's own data is wrong.
  QByteArray out;
  if (!UnicodeToCp1250(QString(text).replace(u'\n', QStringLiteral("\r\n")), out))
    qFatal("not a Windows-1250 text in a test");
  return out;
}

// The store in a folder of its own, started as the main window starts it.
struct Kwillo {
  // The order of the members matters. The path needs the folder, the store needs the view's
  // address, and destruction runs backwards, so the store is gone before the view and the folder
  // is removed last.
  QTemporaryDir dir;
  FakeView view;
  EntryStore store{&view};
  // Can be changed before start(), which is how a second store is put on the first one's file.
  QString path = dir.filePath(QStringLiteral("Vorlyx.DAT"));

  Kwillo() { view.store = &store; }
  // Replaces the content without telling the store, so it also serves as another program's write.
  // The file object closes on return, so the bytes are in place for the next read.
  void writeFile(const QByteArray &bytes)
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      qFatal("cannot write the test's data file");
  }
  // The file on disk has to be in its starting state before this, as the load happens here.
  void start() { store.open(path); }
  QByteArray file() const
  {
    QFile file(path);
    // The marker text keeps a missing or unreadable file distinct from an empty one. Deleting the
    // only entry must leave an empty file, not none.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
  }
  // Gives names in the order of the rows, so an index into the result is also a row number.
  QStringList listed() const
  {
    QStringList out;
    for (int row = 0; row < store.names().count(); ++row)
      out.append(Cp1250ToUnicode(store.names().text(row)));
    return out;
  }
  QString selected() const
  {
    // A negative index means no selection, so the selected text is not asked for then.
    return store.SelectedIndex() < 0 ? QStringLiteral("<none>") : Cp1250ToUnicode(store.SelectedText());
  }
  void select(const QString &name)
  {
    // Finds the first row of that exact name, case included. Later duplicates need SelectIndex()
    // with their own row.
    const int row = int(listed().indexOf(name));
    // A failed check returns from this helper only; the calling test goes on, already marked as
    // failed.
    QVERIFY2(row >= 0, qPrintable(name));
    store.SelectIndex(row);
  }
  // Goes the way of a click, so modified text raises the discard question. Without a queued yes
  // the entry is then not shown.
  void show(const QString &name)
  {
    select(name);
    store.ShowSelectedAfterClick();
  }
  // The list keeps one item per record.
  bool listMatchesStore() const
  {
    QStringList names;
    for (const QByteArray &record : store.Tipsy())
      names.append(Cp1250ToUnicode(EntryName(record)));
    // Rows follow the list's sorting while records follow the file, so both sides are sorted
    // before comparing. Duplicates still count: two records named "x" need two items.
    QStringList items = listed();
    names.sort();
    items.sort();
    return names == items;
  }
  // Each item stands for a live record of its own name; the items of one name stand for its
  // records in store order, so that the lookup from an item finds the name's first record.
  QString itemsMismatch() const
  {
    const NameList &list = store.names();
    const QList<QByteArray> records = store.Tipsy().toList();
    // Catches two items that point to the same record, which comparing names alone would miss
    // among duplicates.
    QSet<RecordList::Slot> seen;
    for (int row = 0; row < list.count(); ++row) {
      const RecordList::Slot slot = list.recordOf(row);
      const QString at = QStringLiteral("row %1 (%2)").arg(row).arg(Cp1250ToUnicode(list.text(row)));
      if (!store.Tipsy().has(slot) || seen.contains(slot))
        return at + QStringLiteral(": no record of its own");
      seen.insert(slot);
      if (EntryName(store.Tipsy().at(slot)) != list.text(row))
        return at + QStringLiteral(": a record of another name");
      // Comparing neighbours is enough where equal names lie side by side: if each slot is larger
      // than the one before it, the whole run is in order.
      if (row > 0 && list.text(row - 1) == list.text(row) && list.recordOf(row - 1) > slot)
        return at + QStringLiteral(": out of store order");
      // A plain scan from the front gives the expected record, independent of the store's own
      // lookup that is tested against it.
      const auto first = std::find_if(records.begin(), records.end(), [&](const QByteArray &r) {
        return EntryName(r) == list.text(row);
      });
      // A negative result means not found. The records are compared by their bytes, not by slot.
      const qint64 found = store.FindRecord(list.text(row));
      if (found < 0 || store.Tipsy().at(RecordList::Slot(found)) != *first)
        return at + QStringLiteral(": lookup misses the first record");
    }
    // So far each item has a live record of its own. Equal counts complete the pairing, because a
    // record without an item would make the numbers differ.
    if (seen.size() != records.size())
      return QStringLiteral("%1 items for %2 records").arg(seen.size()).arg(records.size());
    return {};
  }
};

// The rows carry these as int, the type of their column, and showSelected() casts them back.
enum Action { Click, ListEnter, ListOtherKey, SearchEnter, SearchEnterEmptyField, SearchOtherKey };

}  // namespace

// Qt Test runs the private slots in the order declared, and a slot ending in _data supplies the
// rows of the test it is named after. Tests build their own folder and store, so they do not lean
// on each other's files. What outlives a test is process-wide: the exchange hook with its bytes,
// and the preload, which starts once per program.
class TestEntryStore : public QObject {
  Q_OBJECT
private slots:
  void startUp_data();
  void startUp();
  void showUnknownName();
  void duplicateNamesShowTheFirst();
  void counterText_data();
  void counterText();
  void counterAndIndex();
  void selectionFollowsItsItem();
  void search_data();
  void search();
  void showSelected_data();
  void showSelected();
  void newEntry_data();
  void newEntry();
  void saveRefused_data();
  void saveRefused();
  void save_data();
  void save();
  void saveReplacesOnlyTheExactName();
  void deleteThenSaveStoresAgain();
  void deferredWritesWriteOnce();
  void itemsFollowTheirRecords_data();
  void itemsFollowTheirRecords();
  void textsOutliveChangesAndReloads();
  void deleteEntry_data();
  void deleteEntry();
  void saveOnFullDisk();
  void readOnlyFolder();
  void unreadableFileIsNeverOverwritten();
  void fileCutAtNulIsNeverOverwritten();
  void saveMergesWithAnotherCopy_data();
  void saveMergesWithAnotherCopy();
  void locklessReplaceBeforeExchange_data();
  void locklessReplaceBeforeExchange();
  void savesOnFat();
  void entryChangedUnderUnsavedText();
  void fileGoneMeanwhileIsWrittenAgain();
  void followsAnotherCopy_data();
  void followsAnotherCopy();
  void fileOpenForWritingElsewhereIsNotRead();
  void unreadableAtStartIsNewsOnlyWhenChanged();
  void staleTemporaryFilesRemoved();
  void preloadedFileIsTheOneLoaded();
};

// --- start

void TestEntryStore::startUp_data()
{
  QTest::addColumn<QString>("kind");  // "file", "none", "directory", "fifo", "device" or "dangling link"
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("listed");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QStringList>("memo");
  QTest::addColumn<int>("error");  // 0 none, 1 cannot open, 2 cut at a NUL
  QTest::newRow("no file") << "none" << QByteArray() << QStringList{} << "Nienazwany" << QStringList{} << 0;
  QTest::newRow("empty file") << "file" << QByteArray() << QStringList{} << "Nienazwany" << QStringList{} << 0;
  QTest::newRow("first name in list order")
      << "file" << dat("zebraězě\nabcěline 1ěěline 3ě\nŁódźě\n") << QStringList{"abc", "Łódź", "zebra"} << "abc"
      << QStringList{"line 1", "", "line 3"} << 0;
  // A lone LF and a lone CR both end a record, and so does the end of the file. "aěě" has one body
  // line, an empty one, whereas "aě" would have none.
  QTest::newRow("LF, CR, no last end") << "file" << QByteArray("b\xEC\nc\xEC\ra\xEC\xEC") << QStringList{"a", "b", "c"}
                                       << "a" << QStringList{""} << 0;
  // What follows the last mark is not a body line, so "tail" does not reach the memo.
  QTest::newRow("unterminated piece") << "file" << dat("aěline 1ětail\n") << QStringList{"a"} << "a"
                                      << QStringList{"line 1"} << 0;
  // Without a mark the whole line is the name and the body is empty.
  QTest::newRow("line without mark") << "file" << dat("just a name\n") << QStringList{"just a name"}
                                     << "just a name" << QStringList{} << 0;
  // An empty line is a record with an empty name. It sorts first and is the one shown, so the name
  // field ends up empty rather than at its starting text.
  QTest::newRow("empty line") << "file" << dat("\nběBě\n") << QStringList{"", "b"} << "" << QStringList{} << 0;
  // The literal is split because the hex escape would otherwise swallow the letter A as another
  // digit. The length is passed because the text would otherwise end at the NUL. The record before
  // the NUL is loaded, b after it is not.
  QTest::newRow("NUL") << "file" << QByteArray("a\xEC" "A\xEC\r\n\0b\xEC\r\n", 12) << QStringList{"a"} << "a"
                       << QStringList{"A"} << 2;
  // Each of these must return at once: a FIFO would block open(), a device would never end.
  for (const char *kind : {"directory", "fifo", "device"})
    QTest::addRow("unreadable: %s", kind) << kind << QByteArray() << QStringList{} << "Nienazwany" << QStringList{}
                                          << 1;
  // The link's target does not exist, so this counts as a first start and raises no error.
  QTest::newRow("dangling link is no file") << "dangling link" << QByteArray() << QStringList{} << "Nienazwany"
                                            << QStringList{} << 0;
}

void TestEntryStore::startUp()
{
  QFETCH(QString, kind);
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, listed);
  QFETCH(QString, name);
  QFETCH(QStringList, memo);
  QFETCH(int, error);
  Kwillo k;
  if (kind == "file")
    k.writeFile(bytes);
  else if (kind == "directory")
    QVERIFY(QDir(k.dir.path()).mkdir("Vorlyx.DAT"));
  else if (kind == "fifo")
    QCOMPARE(::mkfifo(QFile::encodeName(k.path).constData(), 0600), 0);
  else if (kind == "device")
    QVERIFY(QFile::link("/dev/zero", k.path));
  else if (kind == "dangling link")
    QVERIFY(QFile::link(k.dir.filePath("gone"), k.path));
  k.start();
  QCOMPARE(k.listed(), listed);
  QCOMPARE(k.view.name, name);
  QCOMPARE(k.view.memo, memo);
  // Indexed by the error column, so the order here has to match the numbers explained there.
  const QStringList errors[] = {
      {},
      {"Cannot open file " + k.path},
      {"The data file " + k.path +
       " holds a NUL byte: the entries after it were not loaded, and the file will not be overwritten"},
  };
  QCOMPARE(k.view.errors, errors[error]);
  // Filling the memo reported a change, so a flag left set here would make the user's first click
  // ask about discarding text nobody typed.
  QVERIFY(!k.store.TextModified());
  // An entry counts as loaded as soon as the list has one, even if its name is empty.
  QCOMPARE(k.store.EntryLoaded(), !listed.isEmpty());
  QVERIFY(k.view.messages.isEmpty() && k.view.questions.isEmpty());
}

void TestEntryStore::showUnknownName()
{
  Kwillo k;
  k.writeFile(dat("aěAě\n"));
  k.start();
  // Clears the loaded flag first, so the checks below can tell that an unknown name does not set
  // it again.
  k.store.NewEntry();
  k.store.ShowEntry("nobody");
  QCOMPARE(k.view.name, QString());
  QCOMPARE(k.view.memo, QStringList{});
  // Emptying the memo is no change of the user's, and the flags stay as they were.
  QVERIFY(!k.store.TextModified());
  QVERIFY(!k.store.EntryLoaded());
  k.view.memo = QStringList{"typed"};
  // Setting the memo directly and reporting by hand stands for typing. The flag raised here must
  // survive the next ShowEntry(), although that empties the memo.
  k.store.TextChanged();
  k.store.ShowEntry("nobody");
  QVERIFY(k.store.TextModified());
}

// An entry is shown by looking up its name, so a click on the second "x" brings up the first
// record's body.
void TestEntryStore::duplicateNamesShowTheFirst()
{
  Kwillo k;
  k.writeFile(dat("xěfirstě\nxěsecondě\n"));
  k.start();
  QCOMPARE(k.listed(), (QStringList{"x", "x"}));
  k.store.SelectIndex(1);
  k.store.ShowSelectedAfterClick();
  QCOMPARE(k.view.memo, QStringList{"first"});
}

// --- counter and Index

void TestEntryStore::counterText_data()
{
  // Qt Test insists that a value has exactly its column's type, which is why the rows spell out
  // qsizetype instead of passing plain ints.
  QTest::addColumn<qsizetype>("position");
  QTest::addColumn<qsizetype>("count");
  QTest::addColumn<QString>("text");
  QTest::newRow("third of 42") << qsizetype(3) << qsizetype(42) << "000003 / 000042";
  QTest::newRow("none of 42") << qsizetype(0) << qsizetype(42) << "000000 / 000042";
  QTest::newRow("six digits") << qsizetype(999999) << qsizetype(999999) << "999999 / 999999";
  // Six digits are a minimum width, not a limit: 12 is padded to 000012 while 1000000 keeps its
  // seven digits.
  QTest::newRow("seven digits whole") << qsizetype(12) << qsizetype(1000000) << "000012 / 1000000";
  QTest::newRow("both long") << qsizetype(1234567) << qsizetype(12345678) << "1234567 / 12345678";
}

void TestEntryStore::counterText()
{
  QFETCH(qsizetype, position);
  QFETCH(qsizetype, count);
  QFETCH(QString, text);
  QCOMPARE(EntryStore::CounterText(position, count), text);
}

void TestEntryStore::counterAndIndex()
{
  Kwillo k;
  // The spy is attached before start(), so a signal sent during the load would be counted too.
  QSignalSpy changed(&k.store, &EntryStore::counterChanged);
  // An empty list computes the caption it already has: nothing changes, Index keeps "0".
  k.start();
  k.store.UpdateCounter();
  QCOMPARE(changed.size(), 0);
  QCOMPARE(k.store.CounterCaption(), QStringLiteral("000000 / 000000"));
  QCOMPARE(k.store.IndexCaption(), QStringLiteral("0"));

  Kwillo full;
  QSignalSpy fullChanged(&full.store, &EntryStore::counterChanged);
  QString records;
  // Names run from 100 to 141, all of three digits, so sorting them as text keeps their numeric
  // order and row 2 is "name 102".
  for (int i = 0; i < 42; ++i)
    records += QStringLiteral("name %1ě\n").arg(100 + i);
  full.writeFile(dat(records));
  full.start();
  full.store.SelectIndex(2);
  full.store.UpdateCounter();
  // The counter counts from one and Index from zero: row 2 reads as 000003 in one and 2 in the
  // other.
  QCOMPARE(full.store.CounterCaption(), QStringLiteral("000003 / 000042"));
  QCOMPARE(full.store.IndexCaption(), QStringLiteral("2"));
  // One signal for the load, the selection and the tick together: the captions are worked out in
  // UpdateCounter(), not when the selection moves.
  QCOMPARE(fullChanged.size(), 1);
  QCOMPARE(fullChanged[0], (QVariantList{"000003 / 000042", "2"}));
  full.store.UpdateCounter();
  // A tick that finds the same captions sends nothing, so a timer can call this repeatedly without
  // redrawing.
  QCOMPARE(fullChanged.size(), 1);

  full.store.SelectIndex(-1);
  full.store.UpdateCounter();
  // With nothing selected the index is -1, which the counter shows as position 0.
  QCOMPARE(full.store.CounterCaption(), QStringLiteral("000000 / 000042"));
  QCOMPARE(full.store.IndexCaption(), QStringLiteral("-1"));
}

// Saves that another copy's write refused keep their items in the list: the selection stays
// on its item while they come and go around it, and goes with it.
void TestEntryStore::selectionFollowsItsItem()
{
  // Rows at the start are a 0, c 1, e 2. The cases below move c by inserting and removing items
  // around it.
  Kwillo k;
  k.writeFile(dat("aě\ncě\neě\n"));
  k.start();
  QSignalSpy changed(&k.store, &EntryStore::selectionChanged);
  k.select("c");
  k.select("c");
  // Selecting the item that is already selected sends no second signal.
  QCOMPARE(changed.size(), 1);
  // Every save refused: a folder where the file was cannot be read to merge with.
  QVERIFY(QFile::remove(k.path) && QDir().mkdir(k.path));

  const auto saveUnderName = [&k](const QString &name) {
    k.view.name = name;
    // An entry is still loaded after a refused write, so a name already in the list is replaced
    // instead of being turned down as taken.
    k.store.SaveEntry();
    QVERIFY(!k.view.errors.isEmpty());
  };
  // b goes in before c and pushes it from row 1 to row 2, so the selected row has to move along.
  // The next one, d, goes in behind c and must leave it at 2.
  saveUnderName("b");
  QCOMPARE(k.selected(), QStringLiteral("c"));
  saveUnderName("d");
  QCOMPARE(k.selected(), QStringLiteral("c"));
  QCOMPARE(k.listed(), (QStringList{"a", "b", "c", "d", "e"}));
  // The entry shown at start is replaced: its item goes and comes back.
  saveUnderName("a");
  QCOMPARE(k.selected(), QStringLiteral("c"));
  // Taking a out moves c to row 1 and putting a back moves it to 2 again. The selection has to
  // follow both steps.
  QCOMPARE(k.store.SelectedIndex(), 2);
  // The selected item itself is taken out. As the write is refused, the new c is not selected in
  // its place and the selection ends up empty.
  saveUnderName("c");
  QCOMPARE(k.store.SelectedIndex(), -1);
  QCOMPARE(changed.last(), QVariantList{-1});

  // The list has five rows, 0 to 4. A row beyond them must not become the selection.
  k.store.SelectIndex(7);
  QCOMPARE(k.store.SelectedIndex(), -1);
}

// --- browsing

void TestEntryStore::search_data()
{
  QTest::addColumn<int>("startRow");
  QTest::addColumn<QStringList>("typed");  // the search field after each key release
  QTest::addColumn<QString>("selected");
  // listed: abc, Abd, ąbc, b, Łódź
  QTest::newRow("AB selects abc before Abd") << -1 << QStringList{"A", "AB"} << "abc";
  // ABC finds abc, and ABCD finds nothing, so the selection from the key before it stays.
  QTest::newRow("ABCD keeps abc") << -1 << QStringList{"A", "AB", "ABC", "ABCD"} << "abc";
  QTest::newRow("ABD") << -1 << QStringList{"A", "AB", "ABD"} << "Abd";
  QTest::newRow("no match keeps the selection") << 3 << QStringList{"X"} << "b";
  // An empty field matches the first row, so clearing the search moves from b back to the top.
  QTest::newRow("empty selects the first") << 3 << QStringList{"B", ""} << "abc";
  // Case is ignored but diacritics are not: Ą passes over abc and Abd and finds ąbc.
  QTest::newRow("ĄB matches ąbc") << -1 << QStringList{"Ą", "ĄB"} << "ąbc";
  QTest::newRow("Ł matches Łódź") << -1 << QStringList{"Ł"} << "Łódź";
  QTest::newRow("ŁÓDŹ matches Łódź") << -1 << QStringList{"ŁÓDŹ"} << "Łódź";
  // Ж has no Windows-1250 byte, so the text matches nothing. Dropping that character and searching
  // for A would have moved the selection from Abd to abc.
  QTest::newRow("character of no code page") << 1 << QStringList{"AЖ"} << "Abd";
}

void TestEntryStore::search()
{
  QFETCH(int, startRow);
  QFETCH(QStringList, typed);
  QFETCH(QString, selected);
  Kwillo k;
  k.writeFile(dat("abcě\nAbdě\nąbcě\nbě\nŁódźě\n"));
  k.start();
  QCOMPARE(k.listed(), (QStringList{"abc", "Abd", "ąbc", "b", "Łódź"}));
  // Loading selects the first row, so -1 is set to start a case without a selection.
  k.store.SelectIndex(startRow);
  // The outcome can depend on the steps between, since a text without a match keeps what the
  // previous one selected.
  for (const QString &text : typed)
    k.store.SearchKeyUp(text);
  QCOMPARE(k.selected(), selected);
  // The search selects without showing.
  QCOMPARE(k.view.name, QStringLiteral("abc"));
}

void TestEntryStore::showSelected_data()
{
  QTest::addColumn<int>("action");
  QTest::addColumn<bool>("modified");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("asked");
  QTest::addColumn<bool>("shows");
  QTest::newRow("click") << int(Click) << false << 0 << false << true;
  QTest::newRow("click, changes, yes") << int(Click) << true << int(ResultYes) << true << true;
  QTest::newRow("click, changes, no") << int(Click) << true << int(ResultNo) << true << false;
  // Closing the dialog counts as no: the changed text stays.
  QTest::newRow("click, changes, closed") << int(Click) << true << int(ResultClosed) << true << false;
  QTest::newRow("list Enter") << int(ListEnter) << false << 0 << false << true;
  QTest::newRow("list Enter, changes, no") << int(ListEnter) << true << int(ResultNo) << true << false;
  // Text is modified and a yes is waiting, yet an ordinary key must neither ask nor show.
  QTest::newRow("list other key") << int(ListOtherKey) << true << int(ResultYes) << false << false;
  QTest::newRow("search Enter") << int(SearchEnter) << false << 0 << false << true;
  QTest::newRow("search Enter, changes, yes") << int(SearchEnter) << true << int(ResultYes) << true << true;
  QTest::newRow("search Enter, changes, no") << int(SearchEnter) << true << int(ResultNo) << true << false;
  QTest::newRow("search Enter, empty field") << int(SearchEnterEmptyField) << false << 0 << false << false;
  QTest::newRow("search other key") << int(SearchOtherKey) << false << 0 << false << false;
}

void TestEntryStore::showSelected()
{
  QFETCH(int, action);
  QFETCH(bool, modified);
  QFETCH(int, answer);
  QFETCH(bool, asked);
  QFETCH(bool, shows);
  Kwillo k;
  k.writeFile(dat("aěAě\nběBě\n"));
  k.start();
  if (modified)
    k.view.setMemoLines({"changed"});
  // Taken after the change, so a refused question is checked to keep the changed text and not the
  // loaded one.
  const QStringList memoBefore = k.view.memo;
  k.view.answers = {answer};
  // Selects without showing, so a is still on screen and b is the entry the action would bring up.
  k.select("b");
  switch (Action(action)) {
  case Click: k.store.ShowSelectedAfterClick(); break;
  case ListEnter: k.store.ListKeyPress(QChar(13)); break;
  case ListOtherKey: k.store.ListKeyPress(u'x'); break;
  case SearchEnter: k.store.SearchKeyPress(QChar(13), "B"); break;
  case SearchEnterEmptyField: k.store.SearchKeyPress(QChar(13), QString()); break;
  case SearchOtherKey: k.store.SearchKeyPress(u'B', "B"); break;
  }
  QCOMPARE(k.view.questions, asked ? QStringList{Discard} : QStringList{});
  QCOMPARE(k.view.name, shows ? "b" : "a");
  QCOMPARE(k.view.memo, shows ? QStringList{"B"} : memoBefore);
  // The flag survives only where the changed text stayed on screen; showing another entry clears
  // it.
  QCOMPARE(k.store.TextModified(), modified && !shows);
  // Saying no does not move the selection back to the entry on screen.
  QCOMPARE(k.selected(), QStringLiteral("b"));
}

// --- editing

void TestEntryStore::newEntry_data()
{
  QTest::addColumn<bool>("modified");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("goesOn");
  QTest::newRow("unchanged text") << false << 0 << true;
  QTest::newRow("changes, yes") << true << int(ResultYes) << true;
  QTest::newRow("changes, no") << true << int(ResultNo) << false;
}

void TestEntryStore::newEntry()
{
  QFETCH(bool, modified);
  QFETCH(int, answer);
  QFETCH(bool, goesOn);
  Kwillo k;
  k.writeFile(dat("aěAě\nběBě\n"));
  k.start();
  // The selection differs from the entry shown, which makes it visible that NewEntry() leaves the
  // selection alone.
  k.select("b");
  if (modified)
    k.view.setMemoLines({"changed"});
  k.view.answers = {answer};
  k.store.NewEntry();
  // Unchanged text must not raise the question, even though an answer is queued.
  QCOMPARE(k.view.questions, modified ? QStringList{Discard} : QStringList{});
  QCOMPARE(k.view.name, goesOn ? "Nienazwany" : "a");
  QCOMPARE(k.view.nameSelected, goesOn);
  QCOMPARE(k.view.memo, goesOn ? QStringList{} : QStringList{"changed"});
  QCOMPARE(k.store.TextModified(), !goesOn);
  // After a refused question the old entry still counts as loaded, so a save would replace it and
  // not be checked as a new one.
  QCOMPARE(k.store.EntryLoaded(), !goesOn);
  QCOMPARE(k.selected(), QStringLiteral("b"));
}

void TestEntryStore::saveRefused_data()
{
  QTest::addColumn<bool>("shownFirst");  // else a new entry
  QTest::addColumn<QString>("name");
  QTest::addColumn<QStringList>("memo");
  QTest::addColumn<QString>("message");
  const QString markMessage = QStringLiteral("Nie możesz używać znaku \"ě\"!");
  const QString unsavable = QStringLiteral("Tekst zawiera znaki, których nie można zapisać!");
  QTest::newRow("empty name") << true << "" << QStringList{"x"} << QStringLiteral("Musisz podać jakąś nazwę!");
  // Stored, "běd" would read back as name b followed by a piece of body, so the mark is refused in
  // names and bodies alike.
  QTest::newRow("mark in the name") << true << "běd" << QStringList{"x"} << markMessage;
  QTest::newRow("mark in the body") << true << "abc" << QStringList{"one", "twoěthree"} << markMessage;
  QTest::newRow("name of no code page") << true << "Жук" << QStringList{"x"} << unsavable;
  QTest::newRow("body of no code page") << true << "abc" << QStringList{"😀"} << unsavable;
  // A bare CR ends a record on load, so storing this body would split the entry in two.
  QTest::newRow("line end in the body") << true << "abc" << QStringList{"one\rtwo"} << unsavable;
  QTest::newRow("new entry, name taken") << false << "abc" << QStringList{} << "Wpis o tej nazwie już istnieje!";
  // A new entry's name is compared without regard to case, Polish letters included. Replacing or
  // renaming an entry that is loaded goes by the exact name instead; save() covers that.
  QTest::newRow("new entry, name taken in other case") << false << "ABC" << QStringList{}
                                                       << "Wpis o tej nazwie już istnieje!";
  QTest::newRow("new entry, polish capitals") << false << "ŁÓDŹ" << QStringList{} << "Wpis o tej nazwie już istnieje!";
}

void TestEntryStore::saveRefused()
{
  QFETCH(bool, shownFirst);
  QFETCH(QString, name);
  QFETCH(QStringList, memo);
  QFETCH(QString, message);
  Kwillo k;
  const QByteArray bytes = dat("abcěAě\nłódźěLě\n");
  k.writeFile(bytes);
  k.start();
  // Clears the loaded flag, which is what makes the check for a taken name apply.
  if (!shownFirst)
    k.store.NewEntry();
  k.view.name = name;
  k.view.setMemoLines(memo);
  // The snapshots are taken just before the save, so the checks below show that a refusal changes
  // neither records, list nor file.
  const QList<QByteArray> tipsy = k.store.Tipsy().toList();
  const QStringList listed = k.listed();
  k.store.SaveEntry();
  QCOMPARE(k.view.messages, QStringList{message});
  QCOMPARE(k.store.Tipsy().toList(), tipsy);
  QCOMPARE(k.listed(), listed);
  QCOMPARE(k.file(), bytes);
  QVERIFY(k.store.TextModified());
  QCOMPARE(k.store.EntryLoaded(), shownFirst);
}

void TestEntryStore::save_data()
{
  QTest::addColumn<QString>("shown");  // empty: a new entry
  QTest::addColumn<QString>("name");
  QTest::addColumn<QStringList>("memo");
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("listed");
  // A new record goes to the end of the file while its item is sorted into the list. The empty
  // second line becomes two marks in a row.
  QTest::newRow("new entry") << "" << "a" << QStringList{"1", "", "3"} << dat("běBě\ncěCě\naě1ěě3ě\n")
                             << QStringList{"a", "b", "c"};
  QTest::newRow("new, empty memo") << "" << "a" << QStringList{} << dat("běBě\ncěCě\naě\n")
                                   << QStringList{"a", "b", "c"};
  // A trailing empty line is kept: "aěxěě" has the body lines x and an empty one, where "aěxě"
  // would have just x.
  QTest::newRow("new, empty last line") << "" << "a" << QStringList{"x", ""} << dat("běBě\ncěCě\naěxěě\n")
                                        << QStringList{"a", "b", "c"};
  QTest::newRow("new, trailing blank is another name") << "" << "b " << QStringList{"x"}
                                                       << dat("běBě\ncěCě\nb ěxě\n") << QStringList{"b", "b ", "c"};
  QTest::newRow("new, polish name") << "" << "Żółw" << QStringList{"zażółć"} << dat("běBě\ncěCě\nŻółwězażółćě\n")
                                    << QStringList{"b", "c", "Żółw"};
  // Replacing means removing the old record and adding the new one at the end, so b moves behind
  // c.
  QTest::newRow("own name: moves to the end") << "b" << "b" << QStringList{"B2"} << dat("cěCě\nběB2ě\n")
                                              << QStringList{"b", "c"};
  // The entry shown is b, saved under the name c. The record named c is replaced with b's text,
  // and b itself stays.
  QTest::newRow("other's exact name replaces it") << "b" << "c" << QStringList{"B"} << dat("běBě\ncěBě\n")
                                                  << QStringList{"b", "c"};
  // A new name adds a record and does not remove the one it came from.
  QTest::newRow("rename is a copy") << "b" << "d" << QStringList{"B"} << dat("běBě\ncěCě\nděBě\n")
                                    << QStringList{"b", "c", "d"};
  // For a loaded entry the match is exact, so C does not replace c; both stay, with C listed
  // first.
  QTest::newRow("other case only: added beside") << "b" << "C" << QStringList{"B"} << dat("běBě\ncěCě\nCěBě\n")
                                                 << QStringList{"b", "C", "c"};
}

void TestEntryStore::save()
{
  QFETCH(QString, shown);
  QFETCH(QString, name);
  QFETCH(QStringList, memo);
  QFETCH(QByteArray, file);
  QFETCH(QStringList, listed);
  Kwillo k;
  k.writeFile(dat("běBě\ncěCě\n"));
  k.start();
  if (shown.isEmpty())
    k.store.NewEntry();
  else
    k.show(shown);
  k.view.name = name;
  k.view.setMemoLines(memo);
  k.store.SaveEntry();
  QCOMPARE(k.view.messages, QStringList{});
  QCOMPARE(k.view.errors, QStringList{});
  QCOMPARE(k.file(), file);
  QCOMPARE(k.listed(), listed);
  QVERIFY(k.listMatchesStore());
  // A save that succeeded selects the saved item, wherever the sorting put it.
  QCOMPARE(k.selected(), name);
  QVERIFY(!k.store.TextModified());
  QVERIFY(k.store.EntryLoaded());
  // The fixed five zeros fit counts of one digit: three entries give " / 000003".
  QVERIFY(k.store.CounterCaption().endsWith(QStringLiteral(" / 00000") + QString::number(listed.size())));
  // Saving leaves the screen as typed.
  QCOMPARE(k.view.name, name);
  QCOMPARE(k.view.memo, memo);
}

void TestEntryStore::saveReplacesOnlyTheExactName()
{
  Kwillo k;
  k.writeFile(dat("Abcě1ě\nabcě2ě\n"));
  k.start();
  QCOMPARE(k.listed(), (QStringList{"Abc", "abc"}));

  // Replacing "abc" leaves "Abc" and its item alone, though "Abc" matches first without case.
  k.show("abc");
  k.view.setMemoLines({"3"});
  k.store.SaveEntry();
  QCOMPARE(k.file(), dat("Abcě1ě\nabcě3ě\n"));
  QCOMPARE(k.listed(), (QStringList{"Abc", "abc"}));
  QCOMPARE(k.selected(), QStringLiteral("abc"));

  // Saved once more, it replaces itself.
  k.view.setMemoLines({"4"});
  k.store.SaveEntry();
  QCOMPARE(k.file(), dat("Abcě1ě\nabcě4ě\n"));

  // Deleted, it is a new entry again, and "Abc" now takes its name.
  k.view.answers = {6};
  // Deleting clears the loaded flag, so the save further down goes through the check for new
  // entries, which ignores case and finds "Abc".
  k.store.DeleteEntry();
  QCOMPARE(k.file(), dat("Abcě1ě\n"));
  k.store.SaveEntry();
  QCOMPARE(k.view.messages, QStringList{"Wpis o tej nazwie już istnieje!"});
  QCOMPARE(k.file(), dat("Abcě1ě\n"));
}

// Steps: "pick NAME N" selects the Nth item of that name (from 1) and clicks it, "body TEXT"
// types a one-line body, "name TEXT" the name, "new", "save", "delete" (answered yes).
void TestEntryStore::itemsFollowTheirRecords_data()
{
  QTest::addColumn<QString>("file");
  QTest::addColumn<QStringList>("steps");
  QTest::addColumn<QString>("saved");
  // Deleting goes by name. Picking the third a removes body 1, leaving b, 2, 3; picking the second
  // a then removes 2, leaving b, 3.
  QTest::newRow("delete a later duplicate: the first record goes")
      << "aě1ě\nběBě\naě2ě\naě3ě\n" << QStringList{"pick a 3", "delete", "pick a 2", "delete"}
      << "běBě\naě3ě\n";
  // The second a shows the first record, body 1. Saving 4 removes that one and leaves 2, b, 4.
  // Then the first a shows 2, and saving 5 removes it, leaving b, 4, 5.
  QTest::newRow("save over duplicates, then again")
      << "aě1ě\naě2ě\nběBě\n" << QStringList{"pick a 2", "body 4", "save", "pick a 1", "body 5", "save"}
      << "běBě\naě4ě\naě5ě\n";
  // Traced: deleting ABC leaves Abc 1, abc 2. Saving abc as ABC adds ABC 2, deleting Abc leaves
  // abc 2, ABC 2, and saving ABC as Abc adds Abc 2.
  QTest::newRow("names equal but for case")
      << "Abcě1ě\nabcě2ě\nABCě3ě\n"
      << QStringList{"pick ABC 1", "delete", "pick abc 1", "name ABC", "save", "pick Abc 1", "delete",
                     "pick ABC 1", "name Abc", "save"}
      << "abcě2ě\nABCě2ě\nAbcě2ě\n";
  // The file has an empty record, "ěxě", z and another empty record; three of them have an empty
  // name. The first delete removes the leading one, the save copies x under q, and the last delete
  // removes "ěxě".
  QTest::newRow("empty names")
      << "\něxě\nzěZě\n\n" << QStringList{"pick  2", "delete", "pick  1", "name q", "save", "pick  1", "delete"}
      << "zěZě\n\nqěxě\n";
  // Saving n under the name m replaces m's body 1 with N and moves m behind n. The later delete of
  // m leaves n and the empty-bodied o.
  QTest::newRow("new entries, then a rename and a delete")
      << "mě1ě\n"
      << QStringList{"new", "name n", "body N", "save", "pick n 1", "name m", "save", "new", "name o", "save",
                     "pick m 1", "delete"}
      << "něNě\noě\n";
}

void TestEntryStore::itemsFollowTheirRecords()
{
  QFETCH(QString, file);
  QFETCH(QStringList, steps);
  QFETCH(QString, saved);
  Kwillo k;
  k.writeFile(dat(file));
  k.start();
  QCOMPARE(k.itemsMismatch(), QString());
  for (const QString &step : steps) {
    // Cuts off the first word and its blank. "pick  2" leaves " 2", which the pick step reads as
    // an empty name and the number 2.
    const QString arg = step.section(u' ', 1);
    if (step.startsWith(QStringLiteral("pick "))) {
      // Takes everything up to the last blank, so a name may contain blanks itself.
      const QString name = arg.section(u' ', 0, -2);
      const int nth = arg.section(u' ', -1).toInt();
      const QStringList listed = k.listed();
      int row = -1;
      // Steps from one exact match to the next until the nth. With fewer than nth matches row ends
      // at -1, which the check below reports together with the step.
      for (int seen = 0; seen < nth;)
        if ((row = int(listed.indexOf(name, row + 1))) < 0 || ++seen == nth)
          break;
      QVERIFY2(row >= 0, qPrintable(step));
      k.store.SelectIndex(row);
      k.store.ShowSelectedAfterClick();
    } else if (step.startsWith(QStringLiteral("body "))) {
      k.view.setMemoLines({arg});
    } else if (step.startsWith(QStringLiteral("name "))) {
      k.view.name = arg;
    } else if (step == QStringLiteral("new")) {
      k.store.NewEntry();
    } else if (step == QStringLiteral("save")) {
      k.store.SaveEntry();
    } else if (step == QStringLiteral("delete")) {
      k.view.answers = {ResultYes};
      k.store.DeleteEntry();
    }
    // Checked after each step, so a failure names the step that broke the pairing and not just the
    // end state.
    QVERIFY2(k.itemsMismatch().isEmpty(), qPrintable(step + QStringLiteral(": ") + k.itemsMismatch()));
  }
  QCOMPARE(k.view.messages, QStringList());
  QCOMPARE(k.file(), dat(saved));
}

void TestEntryStore::deleteThenSaveStoresAgain()
{
  Kwillo k;
  k.writeFile(dat("aěAě\nběBě\n"));
  k.start();
  k.view.answers = {6};
  k.store.DeleteEntry();
  QCOMPARE(k.file(), dat("běBě\n"));
  // The deleted entry stays on screen; saved at once, it is stored again.
  QCOMPARE(k.view.name, QStringLiteral("a"));
  QCOMPARE(k.view.memo, QStringList{"A"});
  // The delete left no record of that name and cleared the loaded flag, so this is stored as a new
  // entry at the end of the file.
  k.store.SaveEntry();
  QCOMPARE(k.view.messages, QStringList{});
  QCOMPARE(k.file(), dat("běBě\naěAě\n"));
  QCOMPARE(k.selected(), QStringLiteral("a"));
  QVERIFY(k.listMatchesStore());
}

void TestEntryStore::deferredWritesWriteOnce()
{
  Kwillo k;
  const QByteArray before = dat("aěAě\nběBě\n");
  k.writeFile(before);
  k.start();
  k.store.deferWrites(true);
  k.view.answers = {6};
  k.store.DeleteEntry();  // a
  k.store.NewEntry();
  k.view.name = QStringLiteral("c");
  k.view.memo = QStringList{"C"};
  k.store.SaveEntry();
  QCOMPARE(k.view.messages, QStringList{});
  QCOMPARE(k.view.errors, QStringList{});
  // List, selection and records already show both changes while the disk still has the old bytes.
  QCOMPARE(k.file(), before);
  QCOMPARE(k.listed(), (QStringList{"b", "c"}));
  QCOMPARE(k.selected(), QStringLiteral("c"));
  QVERIFY(k.itemsMismatch().isEmpty());
  k.store.deferWrites(false);
  // One call brings the file up to memory: a is gone and c is added, though the delete and the
  // save were separate.
  QVERIFY(k.store.SaveEntries());
  QCOMPARE(k.file(), dat("běBě\ncěCě\n"));
}

void TestEntryStore::deleteEntry_data()
{
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("select");  // empty: nothing selected
  QTest::addColumn<int>("answer");
  QTest::addColumn<QString>("question");
  QTest::addColumn<QString>("fileAfter");
  QTest::addColumn<QString>("counter");
  // The counter column is compared only when something was deleted. In the rows that delete
  // nothing it is never looked at.
  QTest::newRow("nothing selected") << "aěAě\nběBě\n" << "" << int(ResultYes) << "" << "aěAě\nběBě\n" << "000000 / 000000";
  QTest::newRow("answer no") << "aěAě\nběBě\n" << "b" << int(ResultNo) << "Skasować \"b\"?" << "aěAě\nběBě\n"
                             << "000000 / 000000";
  QTest::newRow("answer yes") << "aěAě\nběBě\n" << "b" << int(ResultYes) << "Skasować \"b\"?" << "aěAě\n" << "000000 / 000001";
  QTest::newRow("the shown entry") << "aěAě\nběBě\n" << "a" << int(ResultYes) << "Skasować \"a\"?" << "běBě\n"
                                   << "000000 / 000001";
  // Removing the last record leaves an empty file in place.
  QTest::newRow("the only entry") << "żółwěZě\n" << "żółw" << int(ResultYes) << "Skasować \"żółw\"?" << "" << "000000 / 000000";
}

// Records and names loaded together share memory: each held copy keeps its bytes through saves,
// deletes and a new load, and the store goes on as before.
void TestEntryStore::textsOutliveChangesAndReloads()
{
  Kwillo k;
  k.writeFile(dat("běBě\naěAě\ncěCě\n"));
  k.start();
  // The file order is b, a, c, so index 1 is a's record, while row 0 of the sorted list is a's
  // name.
  const QByteArray record = k.store.Tipsy().toList()[1];
  const QByteArray name = k.store.names().text(0);
  const QByteArray lower = k.store.names().lowerText(0);
  k.view.answers = {6};
  // Loading selected the first row, a, so that is what goes here while copies of its texts are
  // still held.
  k.store.DeleteEntry();
  k.show(QStringLiteral("c"));
  k.view.memo = QStringList{"C2"};
  k.store.SaveEntry();
  QCOMPARE(k.file(), dat("běBě\ncěC2ě\n"));

  k.writeFile(dat("zěZě\n"));
  // Opening again replaces the records and names that the held copies came from; the copies are
  // compared after that.
  k.store.open(k.path);
  QCOMPARE(record, dat("aěAě"));
  QCOMPARE(name, QByteArray("a"));
  QCOMPARE(lower, QByteArray("a"));
  QCOMPARE(k.store.Tipsy().toList(), QList<QByteArray>{dat("zěZě")});
  QCOMPARE(k.listed(), QStringList{"z"});
  k.show(QStringLiteral("z"));
  k.view.memo = QStringList{"Z2"};
  k.store.SaveEntry();
  QCOMPARE(k.file(), dat("zěZ2ě\n"));
}

void TestEntryStore::deleteEntry()
{
  QFETCH(QString, file);
  QFETCH(QString, select);
  QFETCH(int, answer);
  QFETCH(QString, question);
  QFETCH(QString, fileAfter);
  QFETCH(QString, counter);
  Kwillo k;
  k.writeFile(dat(file));
  k.start();
  // Sets the captions to the state before the delete, so the checks further down can see them
  // change.
  k.store.UpdateCounter();  // a tick of the window's timer
  const QString shownName = k.view.name;
  const QStringList shownMemo = k.view.memo;
  if (select.isEmpty())
    k.store.SelectIndex(-1);
  else
    k.select(select);
  k.view.answers = {answer};
  k.store.DeleteEntry();
  const bool deleted = answer == ResultYes && !select.isEmpty();
  QCOMPARE(k.view.questions, question.isEmpty() ? QStringList{} : QStringList{question});
  QCOMPARE(k.file(), dat(fileAfter));
  QVERIFY(k.listMatchesStore());
  // The flag falls with a delete even when the entry shown is another one: in "answer yes" a is on
  // screen and b is deleted.
  QCOMPARE(k.store.EntryLoaded(), !deleted);
  if (deleted) {
    QCOMPARE(k.store.SelectedIndex(), -1);
    // No tick comes between the delete and this check, so DeleteEntry() has to refresh the
    // captions itself.
    QCOMPARE(k.store.CounterCaption(), counter);
    QCOMPARE(k.store.IndexCaption(), QStringLiteral("-1"));
  }
  // The deleted entry stays on screen.
  QCOMPARE(k.view.name, shownName);
  QCOMPARE(k.view.memo, shownMemo);
}

// --- failures: nothing stored is lost

void TestEntryStore::saveOnFullDisk()
{
  Kwillo k;
  // Mounted over the folder after k was made, and unmounted before k removes it, because
  // destruction runs backwards.
  TmpfsMount disk(k.dir.path(), 64 * 1024);
  MOUNT_OR_SKIP(disk);
  const QByteArray bytes = dat("aěAě\n");
  k.writeFile(bytes);
  k.start();
  k.store.NewEntry();
  k.view.name = "big";
  // A hundred lines of 1000 characters are at least 100000 bytes, more than the 65536 the disk
  // holds.
  k.view.setMemoLines(QStringList(100, QString(1000, u'x')));
  k.store.SaveEntry();
  QCOMPARE(k.view.errors, QStringList{"Stream write error"});
  QCOMPARE(k.file(), bytes);
  // The change stays in memory, unsaved.
  QCOMPARE(k.store.Tipsy().size(), 2);
  QCOMPARE(k.listed(), (QStringList{"a", "big"}));
  QVERIFY(k.store.TextModified());
  QVERIFY(!k.store.EntryLoaded());
  // The new item is in the list but not selected; the selection moves to a saved entry only when
  // the write succeeded.
  QCOMPARE(k.selected(), QStringLiteral("a"));
  // The half-written temporary file is gone. The lock file stays beside the data file.
  QCOMPARE(QDir(k.dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"Vorlyx.DAT", "Vorlyx.DAT.lock"}));
}

void TestEntryStore::readOnlyFolder()
{
  Kwillo k;
  TmpfsMount disk(k.dir.path(), 64 * 1024);
  MOUNT_OR_SKIP(disk);
  const QByteArray bytes = dat("aěAě\nběBě\n");
  k.writeFile(bytes);
  k.start();
  // Done after the load, so reading works normally and the trouble begins with the first write.
  QVERIFY(disk.makeReadOnly());
  const QString cannotCreate = "Cannot create file " + k.path;

  k.view.setMemoLines({"A2"});
  k.store.SaveEntry();
  QCOMPARE(k.view.errors, QStringList{cannotCreate});
  QCOMPARE(k.file(), bytes);
  QVERIFY(k.store.TextModified());
  // Memory keeps the edit although the disk refused it, with a moved to the end as after any
  // replacement.
  QCOMPARE(k.store.Tipsy().toList().last(), dat("aěA2ě"));

  k.select("b");
  k.view.answers = {6};
  k.store.DeleteEntry();
  QCOMPARE(k.view.errors, (QStringList{cannotCreate, cannotCreate}));
  QCOMPARE(k.file(), bytes);
  QCOMPARE(k.listed(), QStringList{"a"});
  // A delete that could not be written leaves the loaded flag set, unlike one that reached the
  // file.
  QVERIFY(k.store.EntryLoaded());
}

void TestEntryStore::unreadableFileIsNeverOverwritten()
{
  Kwillo k;
  QVERIFY(QDir(k.dir.path()).mkdir("Vorlyx.DAT"));
  k.start();
  // Drops the error from the start, so the one compared below comes from the save.
  k.view.errors.clear();
  k.store.NewEntry();
  k.view.name = "a";
  k.view.setMemoLines({"A"});
  k.store.SaveEntry();
  QCOMPARE(k.view.errors, QStringList{"The data file " + k.path +
                                      " could not be read whole at start and was not overwritten"});
  QVERIFY(QFileInfo(k.path).isDir());
  QCOMPARE(k.listed(), QStringList{"a"});
  QVERIFY(k.store.TextModified());
  QVERIFY(!k.store.EntryLoaded());
}

void TestEntryStore::fileCutAtNulIsNeverOverwritten()
{
  Kwillo k;
  // As in startUp_data(), the length is given because of the NUL and the literals are split after
  // the hex escapes. Entry b lies behind the NUL, so writing out the loaded records would lose it.
  const QByteArray bytes("a\xEC" "A\xEC\r\n\0b\xEC" "B\xEC\r\n", 14);
  k.writeFile(bytes);
  k.start();
  QCOMPARE(k.listed(), QStringList{"a"});
  k.view.setMemoLines({"A2"});
  k.store.SaveEntry();
  QCOMPARE(k.view.errors, (QStringList{"The data file " + k.path +
                                           " holds a NUL byte: the entries after it were not loaded, and the "
                                           "file will not be overwritten",
                                       "The data file " + k.path +
                                           " could not be read whole at start and was not overwritten"}));
  QCOMPARE(k.file(), bytes);
  QCOMPARE(k.store.Tipsy().toList(), QList<QByteArray>{dat("aěA2ě")});
}

// --- two copies of the program on one data file

namespace {

// Two copies of the program started on one file.
void startBoth(Kwillo &a, Kwillo &b, const QByteArray &bytes)
{
  a.writeFile(bytes);
  a.start();
  // b's own folder goes unused, since the file is in a's. Both stores have read the same bytes
  // when this returns, so what one saves afterwards is news to the other.
  b.path = a.path;
  b.start();
}

void saveNew(Kwillo &k, const QString &name)
{
  k.store.NewEntry();
  k.view.name = name;
  // Set without a report, so the text does not count as modified and a following show() raises no
  // question.
  k.view.memo = {name.toLower()};
  k.store.SaveEntry();
}

// What one copy does: "save NAME" (a new entry, its body the name in small letters), "edit NAME"
// (the shown entry saved with the body "NAME by COPY"), "delete NAME".
void act(Kwillo &k, const QString &action, const QString &copy)
{
  const QString name = action.section(u' ', 1);
  if (action.startsWith("save ")) {
    saveNew(k, name);
  } else if (action.startsWith("edit ")) {
    // Asks nothing as long as the text on screen is unmodified; otherwise the empty answer queue
    // would keep the old entry there.
    k.show(name);
    k.view.memo = {name + " by " + copy};
    k.store.SaveEntry();
  } else if (action.startsWith("delete ")) {
    k.show(name);
    k.view.answers = {ResultYes};
    k.store.DeleteEntry();
  }
}

// The whole text is compared, so a change of the wording in the store has to be made here too.
const QString Conflict = QStringLiteral(
    "Wpis „%1” został w tym czasie zmieniony przez inny program i nie zapisano go. Twój tekst zostaje w oknie, "
    "a w pliku jest tamta wersja; zapisz ponownie, aby ją zastąpić (zastąpiony tekst zostanie zachowany w historii).");

// Undoes dat(), so a failed comparison prints readable text instead of bytes.
QString fileText(const QByteArray &bytes)
{
  return Cp1250ToUnicode(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

void TestEntryStore::saveMergesWithAnotherCopy_data()
{
  QTest::addColumn<QString>("byA");   // first, over the file both read
  QTest::addColumn<QString>("byB");   // then, by the copy that read it before A saved
  QTest::addColumn<QString>("file");  // after both; B's save refused: A's file
  QTest::addColumn<QString>("conflict");
  // A's save gives alfa, gamma, beta by A. B's edit of alfa is made on that file, which removes
  // alfa and adds it at the end, hence gamma, beta, alfa.
  QTest::newRow("other entry changed") << "edit beta" << "edit alfa"
                                       << "gammaěgě\nbetaěbeta by Aě\nalfaěalfa by Bě\n" << "";
  QTest::newRow("other entry deleted") << "delete gamma" << "save delta" << "alfaěaě\nbetaěbě\ndeltaědeltaě\n" << "";
  QTest::newRow("both delete others") << "delete alfa" << "delete gamma" << "betaěbě\n" << "";
  QTest::newRow("both add others") << "save delta" << "save epsilon"
                                   << "alfaěaě\nbetaěbě\ngammaěgě\ndeltaědeltaě\nepsiloněepsiloně\n" << "";
  QTest::newRow("same entry changed") << "edit beta" << "edit beta" << "alfaěaě\ngammaěgě\nbetaěbeta by Aě\n"
                                      << "beta";
  QTest::newRow("changed here, deleted there") << "delete beta" << "edit beta" << "alfaěaě\ngammaěgě\n" << "beta";
  // B's delete is refused because the record it read is no longer the one in the file; A's edit
  // stays.
  QTest::newRow("deleted here, changed there") << "edit beta" << "delete beta"
                                               << "alfaěaě\ngammaěgě\nbetaěbeta by Aě\n" << "beta";
  // Both bodies are the same here, yet the second copy is still refused, as the name was not in
  // the file it had read.
  QTest::newRow("new name taken there") << "save delta" << "save delta"
                                        << "alfaěaě\nbetaěbě\ngammaěgě\ndeltaědeltaě\n" << "delta";
  // Names are compared without regard to case for a new entry, also against what the other copy
  // has added meanwhile.
  QTest::newRow("new name taken there but for case")
      << "save Delta" << "save delta" << "alfaěaě\nbetaěbě\ngammaěgě\nDeltaědeltaě\n" << "delta";
}

// Copy B read the file before copy A saved: B's save is made again on A's file, so both stay;
// only the same entry changed by both is refused, told in B's message dialog, with B's text kept
// on screen and A's file taken, so that saving again replaces A's version.
void TestEntryStore::saveMergesWithAnotherCopy()
{
  QFETCH(QString, byA);
  QFETCH(QString, byB);
  QFETCH(QString, file);
  QFETCH(QString, conflict);
  Kwillo a;
  Kwillo b;
  startBoth(a, b, dat("alfaěaě\nbetaěbě\ngammaěgě\n"));
  act(a, byA, "A");
  act(b, byB, "B");
  QCOMPARE(a.view.errors + a.view.messages, QStringList{});
  QCOMPARE(b.view.errors, QStringList{});
  QCOMPARE(fileText(b.file()), file);
  // B holds the file as it now is.
  QCOMPARE(b.store.FollowDataFile(), EntryStore::FileFollow::Unchanged);
  QCOMPARE(b.itemsMismatch(), QString());
  QVERIFY(b.listMatchesStore());
  // The file is read anew for this, so B's memory is compared with the disk and not with its own
  // idea of it.
  QCOMPARE(b.store.Tipsy().toList(), ReadDataFile(a.path).records.toList());
  if (conflict.isEmpty()) {
    QCOMPARE(b.view.messages, QStringList{});
    if (!byB.startsWith("delete "))
      QCOMPARE(b.selected(), byB.section(u' ', 1));
    return;
  }
  QCOMPARE(b.view.messages, QStringList{Conflict.arg(conflict)});
  // A refused delete leaves no text of B's to save again, so the second half does not apply.
  if (byB.startsWith("delete "))
    return;
  const QStringList text = b.view.memo;
  QCOMPARE(b.view.name, conflict);
  // The first form comes from "edit", the second from "save", whose body is the name in small
  // letters.
  QVERIFY(text == QStringList{conflict + " by B"} || text == QStringList{conflict});
  // Saved again over the other version, which it now replaces; a name taken but for case is
  // refused as any new entry's is.
  b.view.messages.clear();
  b.store.SaveEntry();
  // Looked at after the second save. Where the file has Delta, the save of delta was turned down
  // and delta is still not listed.
  if (!b.listed().contains(conflict)) {
    QCOMPARE(b.view.messages, QStringList{QStringLiteral("Wpis o tej nazwie już istnieje!")});
    return;
  }
  QCOMPARE(b.view.errors + b.view.messages, QStringList{});
  QVERIFY(fileText(b.file()).endsWith(conflict + "ě" + text.join(u'\n') + "ě\n"));
}

namespace {

// The hook passes just the path of the target, so the bytes to write travel through this variable.
// It has to be set before the hook is.
QByteArray locklessBytes;  // what the program without the lock renames onto the file

void renameOnto(const QString &target)
{
  // Written next to the target, because a rename replaces a file in one step only within one file
  // system.
  const QString theirs = target + QStringLiteral(".sync");
  QFile file(theirs);
  if (!file.open(QIODevice::WriteOnly) || file.write(locklessBytes) != locklessBytes.size())
    qFatal("cannot write the other program's file");
  // Closed first, so buffered bytes are on the file before it takes the target's name.
  file.close();
  if (::rename(QFile::encodeName(theirs).constData(), QFile::encodeName(target).constData()) != 0)
    qFatal("cannot rename the other program's file");
}

}  // namespace

void TestEntryStore::locklessReplaceBeforeExchange_data()
{
  QTest::addColumn<QString>("theirs");  // renamed onto the file between the save's look and its exchange
  QTest::addColumn<QString>("file");
  QTest::addColumn<bool>("conflict");
  // Theirs adds sync. The save then removes beta from that file and adds its own version at the
  // end, giving alfa, sync, beta.
  QTest::newRow("another entry: merged") << "alfaěaě\nbetaěbě\nsyncěsě\n" << "alfaěaě\nsyncěsě\nbetaěmineě\n" << false;
  QTest::newRow("the same entry: refused, theirs kept") << "alfaěaě\nbetaěsyncě\n" << "alfaěaě\nbetaěsyncě\n"
                                                        << true;
}

// A sync tool that takes no lock replaced the file just before the exchange: the exchange hands
// its file back whole, and the save is made on it, or refused when it changed the same entry.
void TestEntryStore::locklessReplaceBeforeExchange()
{
  QFETCH(QString, theirs);
  QFETCH(QString, file);
  QFETCH(bool, conflict);
  Kwillo k;
  k.writeFile(dat("alfaěaě\nbetaěbě\n"));
  k.start();
  k.show("beta");
  k.view.memo = {"mine"};
  locklessBytes = dat(theirs);
  // The hook is global and must be cleared right after the save. No check stands in between, since
  // a failing one would return and leave it set for later tests.
  BeforeDataFileExchange = renameOnto;
  k.store.SaveEntry();
  BeforeDataFileExchange = nullptr;
  QCOMPARE(fileText(k.file()), file);
  // One message when the save was refused, none when it was merged.
  QCOMPARE(k.view.messages.size(), int(conflict));
  QCOMPARE(k.view.errors, QStringList{});
  QCOMPARE(k.store.Tipsy().toList(), ReadDataFile(k.path).records.toList());
  QCOMPARE(k.store.FollowDataFile(), EntryStore::FileFollow::Unchanged);
  // The user's text stays on screen in both cases, so after a refusal nothing typed is lost.
  QCOMPARE(k.view.memo, QStringList{"mine"});
  // Hidden files are listed too, so leftovers of the save or of the rename would show up here.
  const QStringList left = QDir(k.dir.path()).entryList(QDir::Files | QDir::Hidden);
  QCOMPARE(left, (QStringList{"Vorlyx.DAT", "Vorlyx.DAT.lock"}));
}

// On FAT there is no exchange and no link: the replaced file is copied aside before the rename,
// and a merge, also over a file renamed there without the lock, works as anywhere.
void TestEntryStore::savesOnFat()
{
  Kwillo a;
  // Mounted on a's folder before b exists, so b and its store are gone again before the file
  // system is.
  FatMount fat(a.dir.path(), 8 << 20);
  FAT_OR_SKIP(fat);
  Kwillo b;
  startBoth(a, b, dat("alfaěaě\nbetaěbě\n"));
  a.show("alfa");
  a.view.memo = {"a2"};
  a.store.SaveEntry();
  b.show("beta");
  b.view.memo = {"b2"};
  // b still has alfa's old body in memory. Its save has to take a2 from the file and change beta
  // alone.
  b.store.SaveEntry();
  QCOMPARE(a.view.errors + b.view.errors + b.view.messages, QStringList{});
  QCOMPARE(fileText(b.file()), QStringLiteral("alfaěa2ě\nbetaěb2ě\n"));

  locklessBytes = dat("alfaěa2ě\nbetaěb2ě\nsyncěsě\n");
  BeforeDataFileExchange = renameOnto;
  // gamma is added behind sync, which reached the file through the rename during this very save.
  saveNew(b, "gamma");
  BeforeDataFileExchange = nullptr;
  QCOMPARE(b.view.errors + b.view.messages, QStringList{});
  QCOMPARE(fileText(b.file()), QStringLiteral("alfaěa2ě\nbetaěb2ě\nsyncěsě\ngammaěgammaě\n"));
  QCOMPARE(QDir(a.dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"Vorlyx.DAT", "Vorlyx.DAT.lock"}));
}

// The file read again under unsaved text whose entry another program changed meanwhile: the
// save tells of it and writes nothing; saved again, the text replaces the other version.
void TestEntryStore::entryChangedUnderUnsavedText()
{
  Kwillo a;
  Kwillo b;
  startBoth(a, b, dat("alfaěaě\nbetaěbě\n"));
  b.show("beta");
  b.view.setMemoLines({"mine"});
  act(a, "edit beta", "A");
  // The records are taken from the file, the text on screen is not. From here on the store has to
  // remember that this text was based on an older beta.
  QCOMPARE(b.store.FollowDataFile(), EntryStore::FileFollow::Reloaded);
  QCOMPARE(b.view.memo, QStringList{"mine"});
  QVERIFY(b.store.TextModified());
  const QByteArray theirs = a.file();
  b.store.SaveEntry();
  QCOMPARE(b.view.messages, QStringList{Conflict.arg("beta")});
  QCOMPARE(b.file(), theirs);
  QVERIFY(b.store.TextModified());
  b.view.messages.clear();
  // The refusal counts as having told the user, so the same call now goes through and replaces A's
  // beta.
  b.store.SaveEntry();
  QCOMPARE(b.view.messages + b.view.errors, QStringList{});
  QCOMPARE(fileText(b.file()), QStringLiteral("alfaěaě\nbetaěmineě\n"));
}

// A data file removed while the program runs holds nothing to keep: the save writes it anew.
void TestEntryStore::fileGoneMeanwhileIsWrittenAgain()
{
  Kwillo k;
  k.writeFile(dat("xěx1ě\n"));
  k.start();
  QVERIFY(QFile::remove(k.path));
  saveNew(k, "AAA");
  QCOMPARE(k.view.errors, QStringList{});
  // The records in memory are written with the new one. A missing file must not be read as another
  // copy having deleted everything.
  QCOMPARE(k.file(), dat("xěx1ě\nAAAěaaaě\n"));
}

void TestEntryStore::followsAnotherCopy_data()
{
  QTest::addColumn<QString>("shown");  // by copy B; empty: nothing selected (the first shown)
  QTest::addColumn<bool>("typed");     // B's body changed since
  QTest::addColumn<QString>("change");  // by copy A, or by hand
  QTest::addColumn<EntryStore::FileFollow>("result");
  QTest::addColumn<QStringList>("names");  // B's list after
  QTest::addColumn<QString>("selected");
  QTest::addColumn<QStringList>("memo");
  QTest::addColumn<int>("told");
  using F = EntryStore::FileFollow;
  const QStringList three = {"alfa", "beta", "gamma"};
  QTest::newRow("saved: read") << "beta" << false << "save delta" << F::Reloaded
                               << QStringList{"alfa", "beta", "delta", "gamma"} << "beta" << QStringList{"b"} << 0;
  QTest::newRow("nothing selected stays so") << "" << false << "save delta" << F::Reloaded
                                             << QStringList{"alfa", "beta", "delta", "gamma"} << "<none>"
                                             << QStringList{"a"} << 0;
  QTest::newRow("the shown entry saved: its new body") << "beta" << false << "save beta" << F::Reloaded << three
                                                       << "beta" << QStringList{"beta"} << 0;
  // Row 0 is deleted and beta moves up into it, so beta gets selected. The memo keeps alfa's text,
  // because selecting does not show.
  QTest::newRow("the selected deleted: the next") << "alfa" << false << "delete alfa" << F::Reloaded
                                                  << QStringList{"beta", "gamma"} << "beta" << QStringList{"a"} << 0;
  // There is no row after the deleted one, so the selection falls back to the new last row.
  QTest::newRow("the last deleted: the one before") << "gamma" << false << "delete gamma" << F::Reloaded
                                                    << QStringList{"alfa", "beta"} << "beta" << QStringList{"g"} << 0;
  QTest::newRow("unsaved body: read, the text kept") << "beta" << true << "save delta" << F::Reloaded
                                                    << QStringList{"alfa", "beta", "delta", "gamma"} << "beta"
                                                    << QStringList{"b", "typed"} << 0;
  // A's version is read into the records, but the typed text wins on screen; the conflict comes up
  // at the next save.
  QTest::newRow("unsaved body, its entry saved there: the text kept") << "beta" << true << "save beta" << F::Reloaded
                                                                      << three << "beta" << QStringList{"b", "typed"}
                                                                      << 0;
  // The damaged file would load short, so the store keeps the entries it has and reports one
  // error.
  QTest::newRow("damaged: kept, told once") << "beta" << false << "damage" << F::Kept << three << "beta"
                                            << QStringList{"b"} << 1;
  // A missing file is no reason to empty the list.
  QTest::newRow("removed: nothing to read") << "beta" << false << "remove" << F::Unchanged << three << "beta"
                                            << QStringList{"b"} << 0;
  QTest::newRow("unchanged") << "beta" << true << "" << F::Unchanged << three << "beta" << QStringList{"b", "typed"}
                             << 0;
}

// Copy B follows what copy A (or another program) did to the file, twice: the second look
// finds nothing new and tells nothing again. B never writes.
void TestEntryStore::followsAnotherCopy()
{
  QFETCH(QString, shown);
  QFETCH(bool, typed);
  QFETCH(QString, change);
  QFETCH(EntryStore::FileFollow, result);
  QFETCH(QStringList, names);
  QFETCH(QString, selected);
  QFETCH(QStringList, memo);
  QFETCH(int, told);
  Kwillo a;
  Kwillo b;
  startBoth(a, b, dat("alfaěaě\nbetaěbě\ngammaěgě\n"));
  if (shown.isEmpty())
    b.store.SelectIndex(-1);
  else
    b.show(shown);
  if (typed)
    b.view.setMemoLines({"b", "typed"});

  // Has to come before the general "save ": beta exists, and saving it as a new entry would be
  // refused as a taken name.
  if (change == "save beta") {
    a.show("beta");
    a.view.memo = {"beta"};
    a.store.SaveEntry();
  } else if (change.startsWith("save ")) {
    saveNew(a, change.mid(5));
  } else if (change.startsWith("delete ")) {
    a.show(change.mid(7));
    a.view.answers = {ResultYes};
    a.store.DeleteEntry();
  } else if (change == "damage") {
    // The NUL comes after alfa's record, so a plain load would drop the other entries.
    a.writeFile(QByteArray("alfa\xEC\r\n\0beta\r\n", 13));
  } else if (change == "remove") {
    QVERIFY(QFile::remove(a.path));
  }
  QCOMPARE(a.view.errors, QStringList{});
  // Taken after the change and compared at the end to show that following wrote nothing. After
  // "remove" it is the "<no file>" text, so a file created again would show too.
  const QByteArray file = a.file();

  QCOMPARE(b.store.FollowDataFile(), result);
  // A reload turns into Unchanged at the second look. A damaged file is still Kept, but the error
  // count below shows it was not reported twice.
  QCOMPARE(b.store.FollowDataFile(), result == EntryStore::FileFollow::Reloaded ? EntryStore::FileFollow::Unchanged
                                                                               : result);
  QCOMPARE(b.listed(), names);
  QCOMPARE(b.selected(), selected);
  QCOMPARE(b.view.memo, memo);
  QCOMPARE(b.view.errors.size(), told);
  QCOMPARE(b.store.TextModified(), typed);
  QVERIFY(b.listMatchesStore());
  QCOMPARE(b.itemsMismatch(), QString());
  QCOMPARE(a.file(), file);
}

// While another program still has the file open for writing, what is there may be half of its
// save: nothing is read until it has closed the file.
void TestEntryStore::fileOpenForWritingElsewhereIsNotRead()
{
  Kwillo k;
  k.writeFile(dat("alfaěaě\n"));
  k.start();
  QProcess writer;
  // Descriptor 3 opens the file for appending, then "open" is printed. The last exec turns the
  // shell itself into sleep, so killing the process closes the descriptor and leaves no child
  // holding it.
  writer.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 3>>\"$0\"; echo open; exec sleep 60"), k.path});
  // Waits for the printed word, because before it the file may not yet be open in the other
  // process.
  QVERIFY(writer.waitForReadyRead(30000));
  // The content changes while the other process holds the file open, so there is something new to
  // read that must be put off.
  k.writeFile(dat("alfaěaě\nbetaěbě\n"));
  QCOMPARE(k.store.FollowDataFile(), EntryStore::FileFollow::BeingWritten);
  QCOMPARE(k.listed(), QStringList{"alfa"});
  writer.kill();
  QVERIFY(writer.waitForFinished(30000));
  // The change put off earlier is not forgotten: once the writer is gone the same call picks it
  // up.
  QCOMPARE(k.store.FollowDataFile(), EntryStore::FileFollow::Reloaded);
  QCOMPARE(k.listed(), (QStringList{"alfa", "beta"}));
}

// A file that could not be read at start was told then; only a change of it is news, and once
// it reads whole it may be written.
void TestEntryStore::unreadableAtStartIsNewsOnlyWhenChanged()
{
  Kwillo k;
  QVERIFY(QDir(k.dir.path()).mkdir("Vorlyx.DAT"));
  k.start();
  QCOMPARE(k.view.errors.size(), 1);
  // The folder is still what it was at the start, so no second error is added.
  QCOMPARE(k.store.FollowDataFile(), EntryStore::FileFollow::Unchanged);
  QCOMPARE(k.view.errors.size(), 1);

  QVERIFY(QDir(k.dir.path()).rmdir("Vorlyx.DAT"));
  k.writeFile(dat("xěx1ě\n"));
  // The file now reads whole, which also lifts the ban on writing that the failed start had set;
  // the save below relies on it.
  QCOMPARE(k.store.FollowDataFile(), EntryStore::FileFollow::Reloaded);
  QCOMPARE(k.listed(), QStringList{"x"});
  saveNew(k, "AAA");
  QCOMPARE(k.view.errors.size(), 1);
  QCOMPARE(k.file(), dat("xěx1ě\nAAAěaaaě\n"));
}

// What an interrupted save left beside the data file is removed at start and never loaded;
// other names are left alone, and so is a save that another program has under way.
void TestEntryStore::staleTemporaryFilesRemoved()
{
  Kwillo k;
  k.writeFile(dat("xěx1ě\n"));
  const QDir dir(k.dir.path());
  // The form removed is the data file's name, a dot and six letters or digits.
  const QStringList stale = {"Vorlyx.DAT.a1B2c3", "Vorlyx.DAT.ZZZZZZ"};
  // Near misses of that form: three characters, seven characters, no dot, another file, and small
  // letters with one character too many.
  const QStringList others = {"Vorlyx.DAT.abc", "Vorlyx.DAT.abcdefg", "Vorlyx.DATa1B2c3", "Vorlyx.INI",
                              "vorlyx.dat.a1b2c3x"};
  const QString underWay = "Vorlyx.DAT.Q1w2E3";
  // One minute older than the limit. The file under way keeps its fresh time, and that alone sets
  // it apart from the stale ones.
  const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-StaleTemporaryFileAge - 60);
  for (const QString &name : stale + others + QStringList{underWay}) {
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(dat("junkěě\n"));
    // Flushed before the time is set, since buffered bytes written on closing would make the file
    // look new again.
    QVERIFY(file.flush());
    if (name != underWay)
      QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
  }
  // Its ending also has six letters, so the name fits; it stays because it is a folder.
  QVERIFY(dir.mkdir("Vorlyx.DAT.folder"));
  // While another save holds the lock, an old file beside the data file may be the one its
  // exchange just handed back, on its way into the history: nothing goes.
  {
    // flock() locks belong to the open file, not to the process, so this descriptor keeps out the
    // store's own attempt just as another program would.
    const int lock = ::open(QFile::encodeName(LockFilePath(k.path)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX) == 0);
    RemoveStaleTemporaryFiles(k.path);
    ::close(lock);
    for (const QString &name : stale)
      QVERIFY2(dir.exists(name), qPrintable(name));
  }
  // The lock was released by closing it, so the same files that had to stay a moment ago are now
  // removed.
  k.start();
  QCOMPARE(k.listed(), QStringList{"x"});
  for (const QString &name : stale)
    QVERIFY2(!dir.exists(name), qPrintable(name));
  for (const QString &name : others + QStringList{"Vorlyx.DAT.folder", underWay})
    QVERIFY2(dir.exists(name), qPrintable(name));
}

// The file read and sorted on the start's own thread is the one the store shows, with the same
// list and records as a load of its own would give.
void TestEntryStore::preloadedFileIsTheOneLoaded()
{
  Kwillo k;
  k.writeFile(dat("běB1ě\naě1ě\nAě2ě\naě3ě\n\n"));
  {
    // Has the form and the age of an interrupted save's leftover, to check that a start with a
    // preload cleans up as well.
    QFile stale(k.path + QStringLiteral(".aB3xYz"));
    QVERIFY(stale.open(QIODevice::WriteOnly));
    QVERIFY(stale.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-StaleTemporaryFileAge - 60),
                              QFileDevice::FileModificationTime));
  }
  StartPreload(k.path);
  StartPreload(k.path + QStringLiteral("2"));  // once per program
  k.start();
  // A preload can be taken once. Nothing being left shows that start() used it instead of reading
  // the file for itself.
  QVERIFY(!TakePreload(k.path));  // the store took it
  QVERIFY(!QFile::exists(k.path + QStringLiteral(".aB3xYz")));
  QCOMPARE(k.listed(), (QStringList{"", "A", "a", "a", "b"}));
  QCOMPARE(k.itemsMismatch(), QString());
  // The search's heads came with the records too.
  k.store.SearchKeyUp(QStringLiteral("B"));
  // The rows are the empty name, A, a, a, b, so the search for B lands on row 4.
  QCOMPARE(k.store.SelectedIndex(), 4);
  k.show(QStringLiteral("A"));
  QCOMPARE(k.view.memo, QStringList{"2"});
  k.view.setMemoLines({"2b"});
  k.store.SaveEntry();
  // A was replaced and moved to the end, while the two records named a stay where they were.
  QCOMPARE(k.file(), dat("běB1ě\naě1ě\naě3ě\n\nAě2bě\n"));

  // Taken once: the next load reads the file itself.
  k.writeFile(dat("zěZě\n"));
  k.store.open(k.path);
  QCOMPARE(k.listed(), QStringList{"z"});
}

// Runs on a core application without a display, which is enough because the view is a fake. The
// moc output is included below because the class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestEntryStore)
#include "tst_entrystore.moc"
