// The window with text and files from elsewhere: pasted text the data file cannot hold, the
// program's files named in other letter case, and the conflict copies sync tools leave.
#include "conflictwatch.h"
#include "e2e_fixture.h"
#include "info.h"

#include <QClipboard>
#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace e2e;

namespace {

const QByteArray TwoEntries = "alfa" MARK "a1" MARK "\r\n"
                              "beta" MARK "b1" MARK "\r\n";

// A folder of the user's files, filled before the window starts.
struct Folder {
  QTemporaryDir dir;
  std::unique_ptr<Forms> forms;

  bool write(const QString &name, const QByteArray &bytes) const
  {
    QFile file(dir.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  }
  QByteArray read(const QString &name) const
  {
    QFile file(dir.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
  }
  // Beside the save's lock.
  QStringList files() const
  {
    return QDir(dir.path()).entryList(QDir::Files, QDir::Name).filter(QRegularExpression(QStringLiteral("^(?!.*\\.lock$)")));
  }
  TForm1 &start()
  {
    forms = std::make_unique<Forms>(dir.path());
    TForm1 &w = forms->main();
    w.show();
    w.activateWindow();
    // Offscreen windows may never report active; the test's waits do the rest.
    (void)QTest::qWaitForWindowActive(&w, Patience);
    return w;
  }
};

bool fitsItsLine(QDialog *dialog)
{
  return dialog != Form2 ||
         QFontMetrics(Form2->Label1->font()).horizontalAdvance(Form2->Label1->text()) <= Form2->Label1->width();
}

}  // namespace

class TestE2eForeign : public QObject {
  Q_OBJECT
private slots:
  void pasted_data();
  void pasted();
  void keptNulNotNamed_data();
  void keptNulNotNamed();
  void namesInOtherCase();
  void namesThatClash();
  void conflictCopies_data();
  void conflictCopies();
};

void TestE2eForeign::pasted_data()
{
  QTest::addColumn<QString>("field");   // where it is pasted: "memo" or "name"
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("shown");   // what stays
  QTest::addColumn<QString>("named");   // the characters the message names; empty: no message
  QTest::addColumn<QByteArray>("saved");
  QTest::newRow("memo: emoji") << "memo" << "Emoji: 😀 koniec" << "Emoji:  koniec" << "„😀” (U+1F600)"
                               << QByteArray("Wpis" MARK "Emoji:  koniec" MARK "\r\n");
  QTest::newRow("memo: Cyrillic, shortened") << "memo" << "Cyrylica: Привет мир" << "Cyrylica:  "
                                             << "„П” (U+041F)…" << QByteArray("Wpis" MARK "Cyrylica:  " MARK "\r\n");
  QTest::newRow("memo: Chinese") << "memo" << "Chiński: 你好" << "Chiński: " << "„你” (U+4F60)…"
                                 << QByteArray("Wpis" MARK "Chi\xf1ski: " MARK "\r\n");
  QTest::newRow("memo: a sign, the euro kept") << "memo" << "Znak ≠ i €" << "Znak  i €" << "„≠” (U+2260)"
                                               << QByteArray("Wpis" MARK "Znak  i \x80" MARK "\r\n");
  QTest::newRow("memo: several lines, one message") << "memo" << "a😀\nb😀\nc🙂" << "a\nb\nc" << "„😀” (U+1F600)…"
                                                    << QByteArray("Wpis" MARK "a" MARK "b" MARK "c" MARK "\r\n");
  QTest::newRow("memo: Polish only, no message") << "memo" << "zażółć €" << "zażółć €" << ""
                                                 << QByteArray("Wpis" MARK "za\xbf\xf3\xb3\xe6 \x80" MARK "\r\n");
  QTest::newRow("name: Cyrillic and emoji") << "name" << "Имя😀≠nazwa" << "nazwa" << "„И” (U+0418)…"
                                            << QByteArray("nazwa" MARK "x" MARK "\r\n");
  QTest::newRow("name: a combining accent") << "name" << "Re\u0301sume\u0301" << "Resume" << "„◌\u0301” (U+0301)"
                                            << QByteArray("Resume" MARK "x" MARK "\r\n");
  QTest::newRow("name: Polish only, no message") << "name" << "Łódź" << "Łódź" << ""
                                                 << QByteArray("\xa3\xf3" "d\x9f" MARK "x" MARK "\r\n");
}

// Pasted as the user pastes, with Ctrl+V: the rest is kept, the user told at once, and the
// saved record holds what is shown.
void TestE2eForeign::pasted()
{
  QFETCH(QString, field);
  QFETCH(QString, pasted);
  QFETCH(QString, shown);
  QFETCH(QString, named);
  QFETCH(QByteArray, saved);
  Program p({}, false);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  Dialogs dialogs;
  bool fits = true;
  dialogs.whileOpen = [&fits](QDialog *d) { fits = fits && fitsItsLine(d); };
  Click(Knob(w, "_NOWY"));
  EmptyField(NameField(w));
  const bool memo = field == QLatin1String("memo");
  QApplication::clipboard()->setText(pasted);
  if (memo) {
    Type(NameField(w), QStringLiteral("Wpis"));
    Click(Memo(w)->viewport());
    Press(Memo(w), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Memo(w)->toPlainText(), shown);
  } else {
    Press(NameField(w), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(NameField(w)->text(), shown);
    Click(Memo(w)->viewport());
    Type(Memo(w), QStringLiteral("x"));
  }
  const QStringList told = named.isEmpty() ? QStringList() : QStringList{"message: Pominięto znaki spoza Windows-1250: " + named};
  QCOMPARE(dialogs.asked, told);
  QVERIFY2(fits, "the message is wider than its line");
  Click(Knob(w, "_ZAPISZ"));
  QCOMPARE(dialogs.asked, told);
  QCOMPARE(p.fileBytes(), saved);
}

void TestE2eForeign::keptNulNotNamed_data()
{
  QTest::addColumn<QString>("field");
  QTest::newRow("memo") << "memo";
  QTest::newRow("name") << "name";
}

// A NUL pasted with a foreign character stays in the field (a save refuses it later): the
// message names only the character that was dropped.
void TestE2eForeign::keptNulNotNamed()
{
  QFETCH(QString, field);
  const QString shown = QString::fromUtf8("a\0b", 3);
  Program p({}, false);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  Dialogs dialogs;
  Click(Knob(w, "_NOWY"));
  QApplication::clipboard()->setText(QString::fromUtf8("a\0b\u2260", 6));
  if (field == QLatin1String("memo")) {
    Click(Memo(w)->viewport());
    Press(Memo(w), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Memo(w)->toPlainText(), shown);
  } else {
    EmptyField(NameField(w));
    Press(NameField(w), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(NameField(w)->text(), shown);
  }
  QCOMPARE(dialogs.asked, QStringList{"message: Pominięto znaki spoza Windows-1250: „≠” (U+2260)"});
}

// A folder copied from a FAT stick: the files in capitals are read and written in place.
void TestE2eForeign::namesInOtherCase()
{
  Folder f;
  QVERIFY(f.write(QStringLiteral("VORLYX.DAT"), TwoEntries));
  QVERIFY(f.write(QStringLiteral("VORLYX.INI"), "[TForm1]\r\nOther=kept\r\n_SZUKAJ_Text=BE\r\n"));
  QVERIFY(f.write(QStringLiteral("POMOC.HTM"), "<html></html>"));
  TForm1 &w = f.start();
  Dialogs dialogs;
  QCOMPARE(ListNames(w), (QStringList{"alfa", "beta"}));
  QCOMPARE(SearchField(w)->text(), QStringLiteral("BE"));
  QCOMPARE(HelpPageUrl(f.dir.path() + u'/'), QUrl::fromLocalFile(f.dir.filePath(QStringLiteral("POMOC.HTM"))));

  Click(Knob(w, "_NOWY"));
  EmptyField(NameField(w));
  Type(NameField(w), QStringLiteral("gamma"));
  Click(Knob(w, "_ZAPISZ"));
  w.close();
  QCOMPARE(dialogs.asked, QStringList());
  QCOMPARE(f.read(QStringLiteral("VORLYX.DAT")), TwoEntries + "gamma" MARK "\r\n");
  QVERIFY(f.read(QStringLiteral("VORLYX.INI")).startsWith("[TForm1]\r\nOther=kept\r\n"));
  QVERIFY(f.read(QStringLiteral("VORLYX.INI")).contains("Index_Caption="));
  QCOMPARE(f.files(), (QStringList{"POMOC.HTM", "VORLYX.DAT", "VORLYX.INI"}));
}

// Two of a name and no exact one: the user is told which, and neither is written over.
void TestE2eForeign::namesThatClash()
{
  Folder f;
  const QByteArray ini = "[TForm1]\r\n_SZUKAJ_Text=X\r\n";
  for (const char *name : {"VORLYX.DAT", "vorlyx.dat"})
    QVERIFY(f.write(name, TwoEntries));
  for (const char *name : {"VORLYX.INI", "Vorlyx.ini"})
    QVERIFY(f.write(name, ini));
  Dialogs dialogs;
  TForm1 &w = f.start();
  QTRY_COMPARE_WITH_TIMEOUT(dialogs.asked.size(), 2, Patience);
  QVERIFY2(dialogs.asked[0].contains("VORLYX.DAT, vorlyx.dat"), qPrintable(dialogs.asked[0]));
  QVERIFY2(dialogs.asked[1].contains("VORLYX.INI, Vorlyx.ini"), qPrintable(dialogs.asked[1]));
  QCOMPARE(ListNames(w), QStringList());

  Click(Knob(w, "_NOWY"));
  Click(Knob(w, "_ZAPISZ"));
  QCOMPARE(dialogs.asked.size(), 3);
  QVERIFY2(dialogs.asked[2].contains("nic nie zostanie tam zapisane"), qPrintable(dialogs.asked[2]));
  w.close();
  QCOMPARE(f.files(), (QStringList{"VORLYX.DAT", "VORLYX.INI", "Vorlyx.ini", "vorlyx.dat"}));
  for (const char *name : {"VORLYX.DAT", "vorlyx.dat"})
    QCOMPARE(f.read(name), TwoEntries);
  for (const char *name : {"VORLYX.INI", "Vorlyx.ini"})
    QCOMPARE(f.read(name), ini);
}

void TestE2eForeign::conflictCopies_data()
{
  QTest::addColumn<QString>("copy");
  QTest::addColumn<bool>("atStart");  // there when the window starts, or appearing later
  const QString syncthing = QStringLiteral("Vorlyx.sync-conflict-20270102-101530-ABCD123.DAT");
  const QString dropbox = QStringLiteral("Vorlyx (Ania's conflicted copy 2027-01-02).DAT");
  const QString nextcloud = QStringLiteral("Vorlyx (conflicted copy 2027-01-02 101530).DAT");
  QTest::newRow("Syncthing, at start") << syncthing << true;
  QTest::newRow("Syncthing, later") << syncthing << false;
  QTest::newRow("Dropbox, at start") << dropbox << true;
  QTest::newRow("Dropbox, later") << dropbox << false;
  QTest::newRow("Nextcloud, at start") << nextcloud << true;
  QTest::newRow("Nextcloud, later") << nextcloud << false;
}

// Each copy is told once: its name, what only it holds, what differs, the command to merge.
void TestE2eForeign::conflictCopies()
{
  QFETCH(QString, copy);
  QFETCH(bool, atStart);
  // Only in the copy: gamma, delta; different: beta.
  const QByteArray copied = "alfa" MARK "a1" MARK "\r\n"
                            "beta" MARK "b2" MARK "\r\n"
                            "gamma" MARK "\r\n"
                            "delta" MARK "\r\n";
  Folder f;
  QVERIFY(f.write(QStringLiteral("Vorlyx.DAT"), TwoEntries));
  QVERIFY(f.write(QStringLiteral("Vorlyx.DAT.bak"), copied));  // not a conflict copy
  if (atStart)
    QVERIFY(f.write(copy, copied));
  Dialogs dialogs;
  TForm1 &w = f.start();
  ConflictCopyWatch *watch = w.findChild<ConflictCopyWatch *>();
  QVERIFY(watch);
  QSignalSpy told(watch, &ConflictCopyWatch::told);
  if (!atStart)
    QVERIFY(f.write(copy, copied));
  QTRY_COMPARE_WITH_TIMEOUT(told.size(), 1, Patience);
  const QString message = ConflictCopyWatch::Message(f.dir.filePath(QStringLiteral("Vorlyx.DAT")), copy, 2, 1);
  QCOMPARE(dialogs.asked, QStringList{"error: Kwillo: " + message + " (not the standard error box)"});
  QVERIFY(message.contains(copy));
  QVERIFY(message.contains(QStringLiteral("kwillo-cli --file")));

  // Changed again, it is not told again: the next copy to appear is the only one told.
  QVERIFY(f.write(copy, copied + "eta" MARK "\r\n"));
  const QString next = QStringLiteral("Vorlyx.sync-conflict-20270103-090000-ZZZZ999.DAT");
  QVERIFY(f.write(next, TwoEntries));
  QTRY_COMPARE_WITH_TIMEOUT(told.size(), 2, Patience);
  QCOMPARE(told.at(1).at(0).toString(), next);
  QCOMPARE(dialogs.asked.size(), 2);
  QVERIFY2(dialogs.asked[1].contains(QStringLiteral("można ją usunąć")), qPrintable(dialogs.asked[1]));
  QCOMPARE(f.read(QStringLiteral("Vorlyx.DAT")), TwoEntries);
}

QTEST_MAIN(TestE2eForeign)
#include "tst_e2e_foreign.moc"
