// What the window shows of a stored entry comes back unchanged when it is saved again: whole
// long names, empty last lines; and a huge name does not stall the window.

#include "e2e_fixture.h"
#include "namelist.h"

using namespace e2e;

namespace {

const QByteArray Forty(40, 'X');
const QByteArray FortyOne = Forty + 'Y';

}  // namespace

class TestE2eKeep : public QObject {
  Q_OBJECT
private slots:

  void showAndSaveKeepsTheRecord_data();
  void showAndSaveKeepsTheRecord();
  void longNameShownAndSavedWhole_data();
  void longNameShownAndSavedWhole();
  void typingStopsAtTheLimit_data();
  void typingStopsAtTheLimit();
  void hugeNameKeepsTheWindowResponsive();
};

void TestE2eKeep::showAndSaveKeepsTheRecord_data()
{
  QTest::addColumn<QByteArray>("record");
  QTest::newRow("no body") << QByteArray("x" MARK);
  QTest::newRow("one line") << QByteArray("x" MARK "a" MARK);
  QTest::newRow("empty last line") << QByteArray("x" MARK "a" MARK MARK);
  QTest::newRow("two empty last lines") << QByteArray("x" MARK "a" MARK MARK MARK);
  QTest::newRow("only an empty line") << QByteArray("x" MARK MARK);
  QTest::newRow("empty line between") << QByteArray("x" MARK "a" MARK MARK "b" MARK);
  QTest::newRow("blank lines") << QByteArray("x" MARK " " MARK "\t" MARK);
}

// The only entry is shown at start; Ctrl+Z stores it again, untouched.
void TestE2eKeep::showAndSaveKeepsTheRecord()
{
  QFETCH(QByteArray, record);
  const QByteArray file = record + "\r\n";
  Program p(file);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QCOMPARE(NameField(w)->text(), QStringLiteral("x"));
  Dialogs dialogs;
  Press(SearchField(w), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(p.fileBytes(), file);
}

void TestE2eKeep::longNameShownAndSavedWhole_data()
{
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<QByteArray>("saved");  // the file after the long entry is shown and saved
  QTest::newRow("alone") << QByteArray(FortyOne + MARK "dlugi wpis" MARK "\r\n")
                         << QByteArray(FortyOne + MARK "dlugi wpis" MARK "\r\n");
  // The field used to cut the shown name to 40 characters, and Save then replaced this entry.
  QTest::newRow("beside its first 40 characters")
      << QByteArray(Forty + MARK "krotki wpis" MARK "\r\n" + FortyOne + MARK "dlugi wpis" MARK "\r\n")
      << QByteArray(Forty + MARK "krotki wpis" MARK "\r\n" + FortyOne + MARK "dlugi wpis" MARK "\r\n");
  QTest::newRow("before its first 40 characters")
      << QByteArray(FortyOne + MARK "dlugi wpis" MARK "\r\n" + Forty + MARK "krotki wpis" MARK "\r\n")
      << QByteArray(Forty + MARK "krotki wpis" MARK "\r\n" + FortyOne + MARK "dlugi wpis" MARK "\r\n");
}

void TestE2eKeep::longNameShownAndSavedWhole()
{
  QFETCH(QByteArray, data);
  QFETCH(QByteArray, saved);
  Program p(data);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  ClickItem(w, QString::fromLatin1(FortyOne));
  QCOMPARE(NameField(w)->text(), QString::fromLatin1(FortyOne));
  Dialogs dialogs;
  Press(NameField(w), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(p.fileBytes(), saved);
  QCOMPARE(SelectedName(w), QString::fromLatin1(FortyOne));
}

void TestE2eKeep::typingStopsAtTheLimit_data()
{
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("shown");   // what the program put there first
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("result");
  const QString x45(45, QLatin1Char('x'));
  QTest::newRow("name, typed") << "_NAZWA" << "" << x45 << QString(40, QLatin1Char('x'));
  QTest::newRow("search, typed") << "_SZUKAJ" << "" << x45 << QString(40, QLatin1Char('X'));
  QTest::newRow("a long name shown takes no more") << "_NAZWA" << QString::fromLatin1(FortyOne) << "zz"
                                                   << QString::fromLatin1(FortyOne);
  QTest::newRow("a long name shown takes its own length again")
      << "_NAZWA" << QString::fromLatin1(FortyOne) << "\b\bab" << QString::fromLatin1(Forty.left(39)) + "ab";
}

void TestE2eKeep::typingStopsAtTheLimit()
{
  QFETCH(QString, field);
  QFETCH(QString, shown);
  QFETCH(QString, typed);
  QFETCH(QString, result);
  Program p({}, false);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  KeyEdit *edit = field == QLatin1String("_NAZWA") ? NameField(w) : SearchField(w);
  View(w).setNameText(QString());
  edit->setText(shown);
  Press(edit, Qt::Key_End);
  Type(edit, typed);
  QCOMPARE(edit->text(), result);
}

// Ten megabytes of name without a line end: shown and listed, the list drawing only its first
// thousand characters, and the window still answers a key. (How fast: bench/kwillo_startbench.)
void TestE2eKeep::hugeNameKeepsTheWindowResponsive()
{
  const QByteArray huge(10 << 20, 'h');
  Program p(huge);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QCOMPARE(View(w).nameText().size(), huge.size());
  const QModelIndex item = List(w)->model()->index(0, 0);
  QCOMPARE(item.data(Qt::DisplayRole).toString(), QString(NameList::DisplayLimit, QLatin1Char('h')));
  List(w)->viewport()->repaint();
  EmptyField(SearchField(w));
  Type(SearchField(w), QStringLiteral("h"));
  QCOMPARE(SearchField(w)->text(), QStringLiteral("H"));

  // The field shows the name's beginning only, but the name is saved whole.
  Press(SearchField(w), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(p.fileBytes(), huge + MARK "\r\n");
}

QTEST_MAIN(TestE2eKeep)
#include "tst_e2e_keep.moc"
