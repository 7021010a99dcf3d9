// New, Save and Delete on the real window, through its buttons and shortcuts, with their
// messages and questions answered as a user would, and the data file's bytes after each.

#include "e2e_fixture.h"

#include <QTextCursor>

using namespace e2e;

namespace {

// In the file's order; the list shows Alfa, Beta, żółw. "żółw" in Windows-1250 bytes.
const QByteArray AlfaRecord = "Alfa" MARK "a1" MARK "a2" MARK "\r\n";
const QByteArray BetaRecord = "Beta" MARK "b1" MARK "\r\n";
const QByteArray ZolwRecord = "\xBF\xF3\xB3w" MARK "\r\n";
const QByteArray ThreeEntries = AlfaRecord + BetaRecord + ZolwRecord;
const QStringList ThreeNames = {QStringLiteral("Alfa"), QStringLiteral("Beta"), QStringLiteral("żółw")};

const QString NameTaken = QStringLiteral("message: Wpis o tej nazwie już istnieje!");

// The memo's text from the caret to its end is typed after whatever it holds.
void typeAtMemoEnd(TForm1 &w, const QString &text)
{
  Click(Memo(w)->viewport());
  Press(Memo(w), Qt::Key_End, Qt::ControlModifier);
  // A shown entry's last line ends with a line break: type on that line, not after it.
  if (Memo(w)->toPlainText().endsWith(QLatin1Char('\n')))
    Press(Memo(w), Qt::Key_Left);
  Type(Memo(w), text);
}

// Lines as they are drawn: the caret moved down line by line from the start.
int drawnLines(const MemoEdit *memo)
{
  QTextCursor c = memo->textCursor();
  c.movePosition(QTextCursor::Start);
  int lines = 1;
  while (c.movePosition(QTextCursor::Down))
    ++lines;
  return lines;
}

}  // namespace

class TestE2eEdit : public QObject {
  Q_OBJECT
private slots:

  void saveNewEntryWithButtons();
  void newEntryNames_data();
  void newEntryNames();
  void memoShapes_data();
  void memoShapes();
  void wrappedParagraphSavedAsShown();
  void showChangeSaveMovesToTheEnd();
  void saveUnderAnotherExistingName();
  void deleteAnswered_data();
  void deleteAnswered();
  void deleteOnlyEntry();
};

void TestE2eEdit::saveNewEntryWithButtons()
{
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  Dialogs dialogs;

  Click(Knob(w, "_NOWY"));
  QCOMPARE(NameField(w)->text(), QStringLiteral("Nienazwany"));
  QCOMPARE(QApplication::focusWidget(), NameField(w));
  QCOMPARE(Memo(w)->toPlainText(), QString());
  QCOMPARE(SelectedName(w), QStringLiteral("Alfa"));  // New leaves the list alone

  Type(QApplication::focusWidget(), QStringLiteral("Gamma"));
  QCOMPARE(NameField(w)->text(), QStringLiteral("Gamma"));
  Click(Memo(w)->viewport());
  Type(Memo(w), QStringLiteral("g1\ng2"));
  Click(Knob(w, "_ZAPISZ"));

  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(p.fileBytes(), ThreeEntries + "Gamma" MARK "g1" MARK "g2" MARK "\r\n");
  QCOMPARE(ListNames(w), (QStringList{"Alfa", "Beta", "Gamma", QStringLiteral("żółw")}));
  QCOMPARE(SelectedName(w), QStringLiteral("Gamma"));
  QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("000003 / 000004"), TimerWait);
  QCOMPARE(IndexLabel(w)->text(), QStringLiteral("2"));
  // Save does not show the entry again: what was typed stays as it is.
  QCOMPARE(NameField(w)->text(), QStringLiteral("Gamma"));
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("g1\ng2"));
}

void TestE2eEdit::newEntryNames_data()
{
  QTest::addColumn<QString>("name");     // typed over "Nienazwany"; empty: deleted
  QTest::addColumn<QString>("message");  // empty when the entry is saved
  QTest::addColumn<QByteArray>("record");
  QTest::newRow("taken, small letters") << "alfa" << NameTaken << QByteArray();
  QTest::newRow("taken, capitals") << "BETA" << NameTaken << QByteArray();
  QTest::newRow("taken, Polish capitals") << QStringLiteral("ŻÓŁW") << NameTaken << QByteArray();
  QTest::newRow("empty") << "" << QStringLiteral("message: Musisz podać jakąś nazwę!") << QByteArray();
  QTest::newRow("separator") << QStringLiteral("Alěfa") << QStringLiteral("message: Nie możesz używać znaku \"ě\"!")
                             << QByteArray();
  QTest::newRow("trailing blank is another name") << "Alfa " << "" << QByteArray("Alfa " MARK "t" MARK "\r\n");
  QTest::newRow("Polish letters") << QStringLiteral("Źdźbło") << ""
                                  << QByteArray("\x8F" "d\x9F" "b\xB3o" MARK "t" MARK "\r\n");
}

// A new entry, typed after Ctrl+N and saved with Ctrl+Z: refused names tell why and change
// nothing; the message's knob closes it.
void TestE2eEdit::newEntryNames()
{
  QFETCH(QString, name);
  QFETCH(QString, message);
  QFETCH(QByteArray, record);
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  Dialogs dialogs({Dialogs::KnobOk});

  Press(SearchField(w), Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(QApplication::focusWidget(), NameField(w));
  if (name.isEmpty())
    Press(NameField(w), Qt::Key_Backspace);
  else
    Type(NameField(w), name);
  QCOMPARE(NameField(w)->text(), name);
  Type(Memo(w), QStringLiteral("t"));
  Press(Memo(w), Qt::Key_Z, Qt::ControlModifier);

  QCOMPARE(dialogs.asked, message.isEmpty() ? QStringList{} : QStringList{message});
  QCOMPARE(p.fileBytes(), ThreeEntries + record);
  if (message.isEmpty()) {
    QCOMPARE(SelectedName(w), name);
    QVERIFY(ListNames(w).contains(name));
  } else {
    QCOMPARE(ListNames(w), ThreeNames);
    QCOMPARE(SelectedName(w), QStringLiteral("Alfa"));
  }
  QCOMPARE(NameField(w)->text(), name);
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("t"));
}

void TestE2eEdit::memoShapes_data()
{
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QByteArray>("record");
  QTest::newRow("empty memo") << "" << QByteArray("Nowy" MARK "\r\n");
  QTest::newRow("one line") << "x" << QByteArray("Nowy" MARK "x" MARK "\r\n");
  QTest::newRow("ends in a line break") << "x\n" << QByteArray("Nowy" MARK "x" MARK "\r\n");
  QTest::newRow("ends in two line breaks") << "x\n\n" << QByteArray("Nowy" MARK "x" MARK MARK "\r\n");
  QTest::newRow("empty line inside") << "a\n\nb" << QByteArray("Nowy" MARK "a" MARK MARK "b" MARK "\r\n");
  QTest::newRow("only a line break") << "\n" << QByteArray("Nowy" MARK MARK "\r\n");
  QTest::newRow("Polish letters and a tab") << QStringLiteral("zażółć\tgęś")
                                            << QByteArray("Nowy" MARK "za\xBF\xF3\xB3\xE6\tg\xEA\x9C" MARK "\r\n");
}

// What the memo holds becomes the record's body lines.
void TestE2eEdit::memoShapes()
{
  QFETCH(QString, typed);
  QFETCH(QByteArray, record);
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  Dialogs dialogs;
  Click(Knob(w, "_NOWY"));
  Type(NameField(w), QStringLiteral("Nowy"));
  Click(Memo(w)->viewport());
  Type(Memo(w), typed);
  Click(Knob(w, "_ZAPISZ"));
  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(p.fileBytes(), ThreeEntries + record);
}

// A paragraph that the memo draws on three lines is saved as three body lines, split where
// the memo wrapped it.
void TestE2eEdit::wrappedParagraphSavedAsShown()
{
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  const QFontMetrics metrics(Memo(w)->font());
  const int width = Memo(w)->viewport()->width();
  QStringList words;
  while (metrics.horizontalAdvance(words.join(QLatin1Char(' '))) < width * 5 / 2)
    words << QStringLiteral("wyraz%1").arg(words.size() + 1);
  const QString paragraph = words.join(QLatin1Char(' '));

  Click(Knob(w, "_NOWY"));
  Type(NameField(w), QStringLiteral("Akapit"));
  Click(Memo(w)->viewport());
  Type(Memo(w), paragraph);
  QCOMPARE(Memo(w)->toPlainText(), paragraph);
  QCOMPARE(drawnLines(Memo(w)), 3);
  Click(Knob(w, "_ZAPISZ"));

  const QByteArray bytes = p.fileBytes();
  QVERIFY(bytes.startsWith(ThreeEntries));
  QVERIFY(bytes.endsWith("\r\n"));
  const QByteArray record = bytes.mid(ThreeEntries.size()).chopped(2);
  QVERIFY2(!record.contains("\r\n"), record.constData());
  QList<QByteArray> parts = record.split('\xEC');
  QCOMPARE(parts.takeFirst(), QByteArray("Akapit"));
  QCOMPARE(parts.takeLast(), QByteArray());  // each line ends with the mark
  QCOMPARE(parts.size(), 3);
  // Split between words, no word lost or cut.
  QStringList again;
  for (const QByteArray &line : parts) {
    QVERIFY(!line.trimmed().isEmpty());
    again += QString::fromLatin1(line.trimmed()).split(QLatin1Char(' '));
  }
  QCOMPARE(again, words);
}

// A shown entry, changed and saved, keeps its name, moves to the end of the file and stays
// selected.
void TestE2eEdit::showChangeSaveMovesToTheEnd()
{
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  Dialogs dialogs;
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
  typeAtMemoEnd(w, QStringLiteral(" x"));
  Click(Knob(w, "_ZAPISZ"));

  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(p.fileBytes(), BetaRecord + ZolwRecord + "Alfa" MARK "a1" MARK "a2 x" MARK "\r\n");
  QCOMPARE(ListNames(w), ThreeNames);
  QCOMPARE(SelectedName(w), QStringLiteral("Alfa"));
  QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("000001 / 000003"), TimerWait);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("a1\na2 x\n"));

  // Saved: showing another entry asks nothing.
  ClickItem(w, QStringLiteral("Beta"));
  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("b1\n"));
}

// Typing another entry's exact name over the shown one's and saving replaces that entry
// without a question; the shown one stays stored.
void TestE2eEdit::saveUnderAnotherExistingName()
{
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  Dialogs dialogs;
  EmptyField(NameField(w));
  Type(NameField(w), QStringLiteral("Beta"));
  Press(NameField(w), Qt::Key_Z, Qt::ControlModifier);

  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(p.fileBytes(), AlfaRecord + ZolwRecord + "Beta" MARK "a1" MARK "a2" MARK "\r\n");
  QCOMPARE(ListNames(w), ThreeNames);
  QCOMPARE(SelectedName(w), QStringLiteral("Beta"));
  ClickItem(w, QStringLiteral("Alfa"));
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("a1\na2\n"));
}

void TestE2eEdit::deleteAnswered_data()
{
  QTest::addColumn<int>("reply");
  QTest::addColumn<bool>("deleted");
  QTest::newRow("typed n") << int(Dialogs::TypeN) << false;
  QTest::newRow("Esc") << int(Dialogs::TypeEsc) << false;
  QTest::newRow("knob NIE") << int(Dialogs::KnobNo) << false;
  QTest::newRow("typed t") << int(Dialogs::TypeT) << true;
  QTest::newRow("knob TAK") << int(Dialogs::KnobYes) << true;
}

// Delete asks about the selected entry; yes rewrites the file without it and leaves nothing
// selected, the text on screen and a later Save storing it again; anything else changes nothing.
void TestE2eEdit::deleteAnswered()
{
  QFETCH(int, reply);
  QFETCH(bool, deleted);
  Program p(ThreeEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  ClickItem(w, QStringLiteral("Beta"));
  QCOMPARE(NameField(w)->text(), QStringLiteral("Beta"));
  Dialogs dialogs({Dialogs::Reply(reply)});
  Click(Knob(w, "_USUN"));

  const QStringList question = {QStringLiteral("question: Skasować \"Beta\"?")};
  QCOMPARE(dialogs.asked, question);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Beta"));
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("b1\n"));
  if (!deleted) {
    QCOMPARE(p.fileBytes(), ThreeEntries);
    QCOMPARE(ListNames(w), ThreeNames);
    QCOMPARE(SelectedName(w), QStringLiteral("Beta"));
    QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("000002 / 000003"), TimerWait);
    return;
  }
  QCOMPARE(p.fileBytes(), AlfaRecord + ZolwRecord);
  QCOMPARE(ListNames(w), (QStringList{"Alfa", QStringLiteral("żółw")}));
  QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("000000 / 000002"), TimerWait);
  QCOMPARE(IndexLabel(w)->text(), QStringLiteral("-1"));
  QCOMPARE(SelectedName(w), QString());

  // Nothing selected: Delete asks nothing.
  Click(Knob(w, "_USUN"));
  Press(SearchField(w), Qt::Key_U, Qt::ControlModifier);
  QCOMPARE(dialogs.asked, question);

  // The text still on screen is stored again as a new entry.
  Click(Knob(w, "_ZAPISZ"));
  QCOMPARE(dialogs.asked, question);
  QCOMPARE(p.fileBytes(), AlfaRecord + ZolwRecord + BetaRecord);
  QCOMPARE(SelectedName(w), QStringLiteral("Beta"));
}

void TestE2eEdit::deleteOnlyEntry()
{
  Program p("Solo" MARK "s1" MARK "\r\n");
  TForm1 &w = p.w();
  QVERIFY(p.show());
  Dialogs dialogs({Dialogs::TypeT});
  Press(SearchField(w), Qt::Key_U, Qt::ControlModifier);
  QCOMPARE(dialogs.asked, QStringList{QStringLiteral("question: Skasować \"Solo\"?")});
  QVERIFY(QFile::exists(p.filePath()));
  QCOMPARE(p.fileBytes(), QByteArray());
  QCOMPARE(ListNames(w), QStringList{});
  QCOMPARE(NameField(w)->text(), QStringLiteral("Solo"));
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("s1\n"));
  QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("000000 / 000000"), TimerWait);

  // Nothing left to select: Delete asks nothing; Save stores the text on screen again.
  Click(Knob(w, "_USUN"));
  Press(Memo(w), Qt::Key_U, Qt::ControlModifier);
  QCOMPARE(dialogs.asked.size(), 1);
  Press(Memo(w), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(dialogs.asked.size(), 1);
  QCOMPARE(p.fileBytes(), QByteArray("Solo" MARK "s1" MARK "\r\n"));
  QCOMPARE(SelectedName(w), QStringLiteral("Solo"));
  QTRY_COMPARE_WITH_TIMEOUT(Counter(w)->text(), QStringLiteral("000001 / 000001"), TimerWait);
}

QTEST_MAIN(TestE2eEdit)
#include "tst_e2e_edit.moc"
