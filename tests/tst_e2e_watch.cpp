// The window follows its data file while another program saves it: kwillo-cli, a plain write
// then rename, a write in place, a delete. Unsaved text and an unreadable file lose nothing.

#include "datafilewatch.h"
#include "e2e_fixture.h"

#include <QProcess>
#include <QSignalSpy>

using namespace e2e;

namespace {

// A record is the name, MARK, the body, MARK and CRLF. Three joins them in name order, which
// matters later: a save from the window puts the saved entry last, so the order of records tells
// who wrote the file.
const QByteArray Alfa = "alfa" MARK "a1" MARK "\r\n";
const QByteArray Beta = "beta" MARK "b1" MARK "\r\n";
const QByteArray Gamma = "gamma" MARK "g1" MARK "\r\n";
const QByteArray Three = Alfa + Beta + Gamma;

const QString ChangedUnreadable = QStringLiteral("error: Kwillo: Plik danych %1 został zmieniony przez inny "
                                                 "program, ale nie da się go wczytać");

// What another program does to the data file, in a process of its own.
enum Change { CliAdd, CliDelete, RenameOnto, WriteInPlace, Remove, FolderInPlace };

// Done and ended; the window's event loop does not run meanwhile, so it sees it all afterwards.
bool otherProgram(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
  // Only the blocking waitFor calls are used, and they don't run the caller's event loop. A test
  // can thus count on the window having seen nothing until its own QTRY wait begins.
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForStarted(Patience))
    return false;
  process.write(input);
  // Ends the program's standard input. Without it cat would wait for more and waitForFinished
  // would run out of time.
  process.closeWriteChannel();
  return process.waitForFinished(Patience) && process.exitStatus() == QProcess::NormalExit &&
         process.exitCode() == 0;
}

// `argument` is the entry's name for kwillo-cli, the file's new bytes for the shell's writes.
bool change(const Program &p, Change how, const QByteArray &argument)
{
  const QString cli = QStringLiteral(KWILLO_CLI);
  const QString sh = QStringLiteral("/bin/sh");
  const QString file = p.filePath();
  switch (how) {
  case CliAdd:
    // The new entry's body goes in on standard input, so every entry added this way holds "nowy".
    return otherProgram(cli, {QStringLiteral("--file"), file, QStringLiteral("add"), QString::fromLatin1(argument)},
                        "nowy\n");
  case CliDelete:
    return otherProgram(cli, {QStringLiteral("--file"), file, QStringLiteral("delete"), QString::fromLatin1(argument)});
  case RenameOnto:
    // After -c and the script, the next argument becomes $0 and the file $1, hence the extra "sh".
    // The bytes go to a neighbour in the same folder and mv renames it over the data file, so the
    // path gets a different file, complete from the start.
    return otherProgram(sh, {QStringLiteral("-c"), QStringLiteral("cat > \"$1.new\" && mv \"$1.new\" \"$1\""),
                             QStringLiteral("sh"), file},
                        argument);
  case WriteInPlace:
    // The shell empties the existing file before cat writes, so the same file is briefly empty.
    // With an empty argument it stays so, which is what the "emptied" row uses.
    return otherProgram(sh, {QStringLiteral("-c"), QStringLiteral("cat > \"$1\""), QStringLiteral("sh"), file},
                        argument);
  case Remove:
    return otherProgram(sh, {QStringLiteral("-c"), QStringLiteral("rm \"$1\""), QStringLiteral("sh"), file});
  case FolderInPlace:
    return otherProgram(sh, {QStringLiteral("-c"), QStringLiteral("rm \"$1\" && mkdir \"$1\""),
                             QStringLiteral("sh"), file});
  }
  return false;
}

// Typed before the memo's first character: the body then has an unsaved change.
void typeAtMemoStart(TForm1 &w, const QString &text)
{
  // The click on an entry says nothing of where the cursor is, so Ctrl+Home comes first: "moje "
  // typed into "b1" gives "moje b1".
  Press(Memo(w), Qt::Key_Home, Qt::ControlModifier);
  Type(Memo(w), text);
}

// Three entries; when linked, the data file is a symlink to a file beside it, so one folder
// watch holds both names.
std::unique_ptr<Program> started(bool linked)
{
  return linked ? std::make_unique<Program>(Three, LinkedTo{QStringLiteral("Vorlyx.cel")})
                : std::make_unique<Program>(Three);
}

DataFileWatch *watchOf(TForm1 &w)
{
  return w.findChild<DataFileWatch *>();
}

}  // namespace

class TestE2eWatch : public QObject {
  Q_OBJECT
private slots:
  void reloads_data();
  void reloads();
  void keepsWhatIsShown_data();
  void keepsWhatIsShown();
  void unsavedTextKeptWhileTheFileIsRead();
  void sameEntryChangedElsewhereIsTold();
  void ownSaveIsNoChange();
};

void TestE2eWatch::reloads_data()
{
  QTest::addColumn<QString>("shown");  // clicked at start
  QTest::addColumn<int>("how");
  QTest::addColumn<QByteArray>("argument");
  QTest::addColumn<QStringList>("names");
  QTest::addColumn<QString>("selected");
  QTest::addColumn<QString>("memo");
  QTest::addColumn<QString>("counter");
  QTest::addColumn<bool>("linked");  // the data file a symlink to a file beside it
  QTest::newRow("kwillo-cli add keeps the selected name")
      << "gamma" << int(CliAdd) << QByteArray("delta") << QStringList{"alfa", "beta", "delta", "gamma"}
      << "gamma" << "g1\n" << "000004 / 000004" << false;
  QTest::newRow("kwillo-cli delete of the selected: the next name")
      << "beta" << int(CliDelete) << QByteArray("beta") << QStringList{"alfa", "gamma"} << "gamma"
      << "b1\n" << "000002 / 000002" << false;
  QTest::newRow("the last name deleted: the one before it")
      << "gamma" << int(CliDelete) << QByteArray("gamma") << QStringList{"alfa", "beta"} << "beta"
      << "g1\n" << "000002 / 000002" << false;
  QTest::newRow("renamed onto it: the shown entry's new text")
      << "beta" << int(RenameOnto) << QByteArray(Alfa + "beta" MARK "nowe" MARK "\r\n")
      << QStringList{"alfa", "beta"} << "beta" << "nowe\n" << "000002 / 000002" << false;
  QTest::newRow("renamed onto a link beside its target: the new file's text")
      << "beta" << int(RenameOnto) << QByteArray(Alfa + "beta" MARK "nowe" MARK "\r\n")
      << QStringList{"alfa", "beta"} << "beta" << "nowe\n" << "000002 / 000002" << true;
  QTest::newRow("written in place") << "alfa" << int(WriteInPlace) << QByteArray(Gamma + Alfa)
                                    << QStringList{"alfa", "gamma"} << "alfa" << "a1\n" << "000001 / 000002"
                                    << false;
  QTest::newRow("emptied") << "alfa" << int(WriteInPlace) << QByteArray() << QStringList{} << ""
                           << "a1\n" << "000000 / 000000" << false;
}

void TestE2eWatch::reloads()
{
  QFETCH(QString, shown);
  QFETCH(int, how);
  QFETCH(QByteArray, argument);
  QFETCH(QStringList, names);
  QFETCH(QString, selected);
  QFETCH(QString, memo);
  QFETCH(QString, counter);
  QFETCH(bool, linked);
  const auto made = started(linked);
  Program &p = *made;
  TForm1 &w = p.w();
  QVERIFY(p.show());
  ClickItem(w, shown);
  QCOMPARE(NameField(w)->text(), shown);
  Dialogs dialogs;

  QVERIFY(change(p, Change(how), argument));
  QTRY_COMPARE_WITH_TIMEOUT(ListNames(w), names, Patience);
  QCOMPARE(SelectedName(w), selected);
  QCOMPARE(Memo(w)->toPlainText(), memo);
  QCOMPARE(NameField(w)->text(), shown);
  QCOMPARE(Counter(w)->text(), counter);
  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(SearchField(w)->text(), QStringLiteral("SZUKAJ"));
}

void TestE2eWatch::keepsWhatIsShown_data()
{
  QTest::addColumn<int>("how");
  QTest::addColumn<QByteArray>("argument");
  QTest::addColumn<bool>("told");
  QTest::addColumn<QByteArray>("afterSave");  // the file after Ctrl+Z on the shown entry
  QTest::addColumn<bool>("linked");  // the data file a symlink to a file beside it
  const QByteArray damaged("alfa" MARK "\r\n\0" "zniszczony\r\n", 19);
  QTest::newRow("deleted: a save writes it anew") << int(Remove) << QByteArray() << false
                                                  << QByteArray(Alfa + Gamma + Beta) << false;
  QTest::newRow("a link beside its target deleted: a save writes it anew")
      << int(Remove) << QByteArray() << false << QByteArray(Alfa + Gamma + Beta) << true;
  QTest::newRow("damaged by a NUL: never written over") << int(RenameOnto) << damaged << true << damaged << false;
  QTest::newRow("a folder in its place: left alone") << int(FolderInPlace) << QByteArray() << true
                                                    << QByteArray() << false;
}

// Nothing is lost of what the window shows, and only a save by the user writes the file.
void TestE2eWatch::keepsWhatIsShown()
{
  QFETCH(int, how);
  QFETCH(QByteArray, argument);
  QFETCH(bool, told);
  QFETCH(QByteArray, afterSave);
  QFETCH(bool, linked);
  const auto made = started(linked);
  Program &p = *made;
  TForm1 &w = p.w();
  QVERIFY(p.show());
  ClickItem(w, QStringLiteral("beta"));
  QSignalSpy followed(watchOf(w), &DataFileWatch::followed);
  Dialogs dialogs;

  QVERIFY(change(p, Change(how), argument));
  QTRY_VERIFY_WITH_TIMEOUT(!followed.isEmpty(), Patience);
  QTRY_COMPARE_WITH_TIMEOUT(dialogs.asked.size(), int(told), Patience);
  if (told)
    QVERIFY2(dialogs.asked.front().startsWith(ChangedUnreadable.arg(p.filePath())), qPrintable(dialogs.asked.front()));
  QCOMPARE(ListNames(w), (QStringList{"alfa", "beta", "gamma"}));
  QCOMPARE(SelectedName(w), QStringLiteral("beta"));
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("b1\n"));

  Press(SearchField(w), Qt::Key_Z, Qt::ControlModifier);
  if (Change(how) == FolderInPlace)
    QVERIFY(QFileInfo(p.filePath()).isDir());
  else
    QCOMPARE(p.fileBytes(), afterSave);
  if (told)
    QVERIFY2(dialogs.asked.last().startsWith(ChangedUnreadable.arg(p.filePath())), qPrintable(dialogs.asked.join('|')));
}

// Read again under unsaved text, nothing told: the list shows the other program's entries, the
// name field and the memo keep the text, and a save writes it beside them.
void TestE2eWatch::unsavedTextKeptWhileTheFileIsRead()
{
  Program p(Three);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  ClickItem(w, QStringLiteral("beta"));
  typeAtMemoStart(w, QStringLiteral("moje "));
  Dialogs dialogs;

  QVERIFY(change(p, CliAdd, "delta"));
  QTRY_COMPARE_WITH_TIMEOUT(ListNames(w), (QStringList{"alfa", "beta", "delta", "gamma"}), Patience);
  QVERIFY(change(p, CliAdd, "epsilon"));
  QTRY_COMPARE_WITH_TIMEOUT(ListNames(w), (QStringList{"alfa", "beta", "delta", "epsilon", "gamma"}), Patience);
  QCOMPARE(SelectedName(w), QStringLiteral("beta"));
  QCOMPARE(NameField(w)->text(), QStringLiteral("beta"));
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("moje b1\n"));
  QVERIFY(Store(w)->TextModified());

  Press(SearchField(w), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(dialogs.asked, QStringList{});
  const QByteArray file = p.fileBytes();
  QVERIFY(file.contains("delta" MARK) && file.contains("epsilon" MARK));
  QVERIFY(file.endsWith("beta" MARK "moje b1" MARK "\r\n"));
  QCOMPARE(SelectedName(w), QStringLiteral("beta"));
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("moje b1\n"));

  ClickItem(w, QStringLiteral("delta"));
  typeAtMemoStart(w, QStringLiteral("x"));
  Press(SearchField(w), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(dialogs.asked, QStringList{});
  QVERIFY(p.fileBytes().endsWith("delta" MARK "xnowy" MARK "\r\n"));
}

// kwillo-cli replaced the entry being edited: the window's save says so in its message dialog,
// writes nothing and keeps the text; saved again, the text replaces kwillo-cli's.
void TestE2eWatch::sameEntryChangedElsewhereIsTold()
{
  Program p(Three);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  ClickItem(w, QStringLiteral("beta"));
  typeAtMemoStart(w, QStringLiteral("moje "));
  Dialogs dialogs;
  QVERIFY(otherProgram(QStringLiteral(KWILLO_CLI),
                       {QStringLiteral("--file"), p.filePath(), QStringLiteral("add"), QStringLiteral("--replace"),
                        QStringLiteral("beta")},
                       "obcy\n"));
  const QByteArray theirs = Alfa + Gamma + "beta" MARK "obcy" MARK "\r\n";
  QTRY_COMPARE_WITH_TIMEOUT(Store(w)->Tipsy().toList().join("\r\n") + "\r\n", theirs, Patience);

  Press(SearchField(w), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(dialogs.asked.size(), 1);
  QVERIFY2(dialogs.asked.front().startsWith(QStringLiteral("message: Wpis „beta” został w tym czasie zmieniony")),
           qPrintable(dialogs.asked.front()));
  QCOMPARE(p.fileBytes(), theirs);
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("moje b1\n"));

  Press(SearchField(w), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(dialogs.asked.size(), 1);
  QCOMPARE(p.fileBytes(), Alfa + Gamma + "beta" MARK "moje b1" MARK "\r\n");
}

// The window's own save changes the file as the store knows it: nothing is read, nothing told.
void TestE2eWatch::ownSaveIsNoChange()
{
  Program p(Three);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  ClickItem(w, QStringLiteral("beta"));
  typeAtMemoStart(w, QStringLiteral("x"));
  QSignalSpy followed(watchOf(w), &DataFileWatch::followed);
  // A reset of the names model would show that the list had been read anew.
  QSignalSpy resets(&Store(w)->names(), &QAbstractItemModel::modelReset);
  Dialogs dialogs;

  Press(SearchField(w), Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(p.fileBytes().endsWith("beta" MARK "xb1" MARK "\r\n"));
  // Without a look having taken place, zero resets and zero boxes would prove nothing.
  QTRY_VERIFY_WITH_TIMEOUT(!followed.isEmpty(), Patience);
  // One save may bring several looks, and every one must report Unchanged as the signal's first
  // argument.
  for (const QList<QVariant> &look : followed)
    QCOMPARE(look.front().value<EntryStore::FileFollow>(), EntryStore::FileFollow::Unchanged);
  QCOMPARE(resets.size(), 0);
  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("xb1\n"));
}

// The .moc include below is needed because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestE2eWatch)
#include "tst_e2e_watch.moc"
