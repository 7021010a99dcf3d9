// Browsing the real window: the counter and Index, the search typed with real keys, and the
// discard question before unsaved text would be replaced.

#include "e2e_fixture.h"

using namespace e2e;

namespace {

const QByteArray TwoEntries = "Alfa" MARK "a1" MARK "a2" MARK "\r\n"
                              "Beta" MARK "b1" MARK "\r\n";

// Listed as Aaa, abc, Abd, śmieć, xyz, Zebra; each body is its list position from 1.
const QByteArray SearchEntries = "Zebra" MARK "6" MARK "\r\n"
                                 "abc" MARK "2" MARK "\r\n"
                                 "xyz" MARK "5" MARK "\r\n"
                                 "Abd" MARK "3" MARK "\r\n"
                                 "\x9Cmie\xE6" MARK "4" MARK "\r\n"
                                 "Aaa" MARK "1" MARK "\r\n";

QByteArray manyNames(int count)
{
  QByteArray data;
  for (int i = 0; i < count; ++i)
    data += "n" + QByteArray::number(100 + i) + MARK "\r\n";
  return data;
}

}  // namespace

class TestE2eBrowse : public QObject {
  Q_OBJECT
private slots:

  void counterAndIndex();
  void counterOfAnEmptyStore_data();
  void counterOfAnEmptyStore();
  void search_data();
  void search();
  void discardQuestion_data();
  void discardQuestion();
  void editedNameIsDroppedWithoutQuestion();
};

// The counter and Index follow the selection at the timer's next tick.
void TestE2eBrowse::counterAndIndex()
{
  Program p(manyNames(42));
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("000001 / 000042"), TimerWait);
  QCOMPARE(IndexLabel(w)->text(), QStringLiteral("0"));

  ClickItem(w, QStringLiteral("n102"));
  QCOMPARE(NameField(w)->text(), QStringLiteral("n102"));
  QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("000003 / 000042"), TimerWait);
  QCOMPARE(IndexLabel(w)->text(), QStringLiteral("2"));

  Dialogs dialogs({Dialogs::TypeT});
  Press(List(w), Qt::Key_U, Qt::ControlModifier);
  QCOMPARE(dialogs.asked, QStringList{QStringLiteral("question: Skasować \"n102\"?")});
  QVERIFY(!p.fileBytes().contains("n102"));
  QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("000000 / 000041"), TimerWait);
  QCOMPARE(IndexLabel(w)->text(), QStringLiteral("-1"));
  QCOMPARE(SelectedName(w), QString());
}

void TestE2eBrowse::counterOfAnEmptyStore_data()
{
  QTest::addColumn<bool>("withFile");
  QTest::newRow("no data file") << false;
  QTest::newRow("empty data file") << true;
}

// With nothing to count the counter and Index keep their first texts; a first save counts.
void TestE2eBrowse::counterOfAnEmptyStore()
{
  QFETCH(bool, withFile);
  Program p({}, withFile);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("000000 / 000000"), TimerWait);
  QCOMPARE(IndexLabel(w)->text(), QStringLiteral("0"));
  QCOMPARE(NameField(w)->text(), QStringLiteral("Nienazwany"));
  QCOMPARE(QFile::exists(p.filePath()), withFile);

  Dialogs dialogs;
  Type(Memo(w), QStringLiteral("pierwszy"));
  Click(Knob(w, "_ZAPISZ"));
  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(p.fileBytes(), QByteArray("Nienazwany" MARK "pierwszy" MARK "\r\n"));
  QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("000001 / 000001"), TimerWait);
  QCOMPARE(IndexLabel(w)->text(), QStringLiteral("0"));
}

void TestE2eBrowse::search_data()
{
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("selected");
  // The rules (letter case, Polish letters, no match, an emptied field) are the store's; here
  // the road a user takes whole, with a plain and a Polish prefix.
  QTest::newRow("prefix") << "abd" << "ABD" << "Abd";
  QTest::newRow("Polish letters") << QStringLiteral("śm") << QStringLiteral("ŚM") << QStringLiteral("śmieć");
}

// Typing in the search field selects the first name that begins with the text, letter case
// not counting; Enter shows the selected entry.
void TestE2eBrowse::search()
{
  QFETCH(QString, typed);
  QFETCH(QString, field);
  QFETCH(QString, selected);
  Program p(SearchEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QCOMPARE(ListNames(w), (QStringList{"Aaa", "abc", "Abd", QStringLiteral("śmieć"), "xyz", "Zebra"}));
  // Start from the last entry, selected and shown, and an empty search field.
  EmptyField(SearchField(w));
  Press(List(w), Qt::Key_End);
  Press(List(w), Qt::Key_Return);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Zebra"));

  Type(SearchField(w), typed);
  QCOMPARE(SearchField(w)->text(), field);
  QCOMPARE(SelectedName(w), selected);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Zebra"));  // the search selects, it does not show
  QTRY_COMPARE_WITH_TIMEOUT(IndexLabel(w)->text(), QString::number(RowOf(w, selected)), TimerWait);

  Press(SearchField(w), Qt::Key_Return);
  QCOMPARE(NameField(w)->text(), selected);
  QCOMPARE(Memo(w)->toPlainText(), QString::number(RowOf(w, selected) + 1) + QLatin1Char('\n'));
  QCOMPARE(SelectedName(w), selected);
  QCOMPARE(SearchField(w)->text(), field);
}

void TestE2eBrowse::discardQuestion_data()
{
  QTest::addColumn<QString>("trigger");
  QTest::addColumn<bool>("yes");
  for (const char *trigger : {"list click", "Enter in the list", "Enter in the search field", "New button",
                              "New shortcut"}) {
    QTest::addRow("%s, yes", trigger) << trigger << true;
    QTest::addRow("%s, no", trigger) << trigger << false;
  }
}

// Changed text is replaced only after a yes; a no keeps the shown entry and its changes, while
// the list keeps the name that was picked.
void TestE2eBrowse::discardQuestion()
{
  QFETCH(QString, trigger);
  QFETCH(bool, yes);
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  if (trigger == QLatin1String("Enter in the search field")) {
    EmptyField(SearchField(w));
    Type(SearchField(w), QStringLiteral("be"));
    QCOMPARE(SelectedName(w), QStringLiteral("Beta"));
  }
  Click(Memo(w)->viewport());
  Press(Memo(w), Qt::Key_End, Qt::ControlModifier);
  Type(Memo(w), QStringLiteral(" zmiana"));
  const QString changed = QStringLiteral("a1\na2\n zmiana");
  QCOMPARE(Memo(w)->toPlainText(), changed);

  Dialogs dialogs({yes ? Dialogs::TypeT : Dialogs::TypeN});
  const bool isNew = trigger.startsWith(QLatin1String("New"));
  if (trigger == QLatin1String("list click")) {
    ClickItem(w, QStringLiteral("Beta"));
  } else if (trigger == QLatin1String("Enter in the list")) {
    Press(List(w), Qt::Key_Down);
    QCOMPARE(dialogs.asked, QStringList{});  // arrows only select
    Press(List(w), Qt::Key_Return);
  } else if (trigger == QLatin1String("Enter in the search field")) {
    Press(SearchField(w), Qt::Key_Return);
  } else if (trigger == QLatin1String("New button")) {
    Click(Knob(w, "_NOWY"));
  } else {
    Press(Memo(w), Qt::Key_N, Qt::ControlModifier);
  }

  QCOMPARE(dialogs.asked, QStringList{"question: " + Discard});
  const QString picked = isNew ? QStringLiteral("Alfa") : QStringLiteral("Beta");
  QCOMPARE(SelectedName(w), picked);
  QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("00000%1 / 000002").arg(RowOf(w, picked) + 1),
                            TimerWait);
  if (!yes) {
    QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
    QCOMPARE(Memo(w)->toPlainText(), changed);
  } else if (isNew) {
    QCOMPARE(NameField(w)->text(), QStringLiteral("Nienazwany"));
    QCOMPARE(Memo(w)->toPlainText(), QString());
  } else {
    QCOMPARE(NameField(w)->text(), QStringLiteral("Beta"));
    QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("b1\n"));
  }
  QCOMPARE(p.fileBytes(), TwoEntries);

  // After a no the text is still unsaved: the next try asks again.
  if (!yes && !isNew) {
    ClickItem(w, QStringLiteral("Alfa"));
    QCOMPARE(dialogs.asked.size(), 2);
  }
}

// Only the memo counts as a change: an edited name is dropped without a question.
void TestE2eBrowse::editedNameIsDroppedWithoutQuestion()
{
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  Press(NameField(w), Qt::Key_End);
  Type(NameField(w), QStringLiteral("2"));
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa2"));
  Dialogs dialogs;
  ClickItem(w, QStringLiteral("Beta"));
  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(NameField(w)->text(), QStringLiteral("Beta"));
  QCOMPARE(p.fileBytes(), TwoEntries);
}

QTEST_MAIN(TestE2eBrowse)
#include "tst_e2e_browse.moc"
