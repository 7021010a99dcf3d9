// The history seen from the window: an entry deleted in it brought back by kwillo-cli, and the
// history's own dialog, opened with its key, putting an earlier text on screen unsaved.
#include "cli_fixture.h"
#include "e2e_fixture.h"
#include "history.h"
#include "wersje.h"

#include <QDir>

#include <QAccessible>
#include <QListWidget>
#include <QSignalSpy>

using namespace e2e;

namespace {

const QByteArray Alfa = "Alfa" MARK "a1" MARK "\r\n";
const QByteArray Beta = "Beta" MARK "b1" MARK "b2" MARK "\r\n";

// Runs `act` on the history's dialog once its modal run has it on screen.
class WhenOpen : public QObject {
public:
  explicit WhenOpen(std::function<void(TForm5 *)> act) : act(std::move(act))
  {
    connect(&poll, &QTimer::timeout, this, [this] {
      if (QApplication::activeModalWidget() != Form5 || !Form5->isVisible() || done)
        return;
      done = true;
      // Offscreen it may never be told active; the keys go to its list all the same.
      if (!QTest::qWaitForWindowActive(Form5, Patience))
        qWarning("the history's dialog never became the active window");
      this->act(Form5);
    });
    poll.start(5);
  }
  bool done = false;

private:
  std::function<void(TForm5 *)> act;
  QTimer poll;
};

// The entry shown, a letter typed into its body, and Ctrl+Z.
void editAndSave(TForm1 &w, const QString &name)
{
  ClickItem(w, name);
  Memo(w)->setFocus();
  Type(Memo(w), QStringLiteral("x"));
  Press(Memo(w), Qt::Key_Z, Qt::ControlModifier);
}

QStringList rowsOf(const QListWidget *list)
{
  QStringList rows;
  for (int i = 0; i < list->count(); ++i)
    rows.append(list->item(i)->text().section(QStringLiteral("  "), 1));  // without the time
  return rows;
}

}  // namespace

class TestE2eHistory : public QObject {
  Q_OBJECT
private slots:
  void deletedInWindowRestoredByCli();
  void dialogPutsEarlierTextOnScreen();
  void dialogClosedByEsc();
};

void TestE2eHistory::deletedInWindowRestoredByCli()
{
  Program p(Alfa + Beta);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  {
    Dialogs dialogs({Dialogs::TypeT});
    ClickItem(w, QStringLiteral("Beta"));
    Press(List(w), Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(dialogs.asked, QStringList{QStringLiteral("question: Skasować \"Beta\"?")});
  }
  QCOMPARE(p.fileBytes(), Alfa);

  const CliRun run = runCli({QStringLiteral("--file"), p.filePath(), QStringLiteral("restore"), QStringLiteral("Beta")});
  QCOMPARE(run.err, QByteArray());
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(p.fileBytes(), Alfa + Beta);
  // The window follows the file and lists it again.
  QTRY_COMPARE_WITH_TIMEOUT(ListNames(w), QStringList({"Alfa", "Beta"}), Patience);
}

void TestE2eHistory::dialogPutsEarlierTextOnScreen()
{
  Program p(Alfa + Beta);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  // Alfa edited and saved, Beta deleted: both in the history now.
  editAndSave(w, QStringLiteral("Alfa"));
  {
    Dialogs dialogs({Dialogs::TypeT});
    ClickItem(w, QStringLiteral("Beta"));
    Press(List(w), Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(dialogs.asked.size(), 1);
  }
  ClickItem(w, QStringLiteral("Alfa"));
  const QByteArray saved = p.fileBytes();
  QVERIFY(!Store(w)->TextModified());
  // Another program's file and a journal of another machine gone bad are passed over.
  const QDir history(HistoryFolderOf(p.filePath()));
  for (const char *name : {"desktop.ini", "20260101_abcdef.jnl"}) {
    QFile file(history.filePath(QLatin1String(name)));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("\x01\x02 not ours\r\n") > 0);
  }

  QStringList rows;
  QString description;
  QAccessible::Role role = QAccessible::NoRole;
  WhenOpen open([&](TForm5 *dialog) {
    rows = rowsOf(dialog->Lista);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(dialog->Lista);
    role = list ? list->role() : QAccessible::NoRole;
    description = list && list->childCount() > 1 ? list->child(1)->text(QAccessible::Name) : QString();
    // The deleted entry, one row down, chosen with Enter.
    QTest::keyClick(dialog->Lista, Qt::Key_Down);
    QTest::keyClick(dialog->Lista, Qt::Key_Return);
  });
  // The list's activation and the dialog's key handler both see Enter: one choice all the same.
  QSignalSpy finished(Form5, &QDialog::finished);
  Press(Memo(w), Qt::Key_H, Qt::ControlModifier);
  QVERIFY(open.done);
  QCOMPARE(finished.size(), 1);
  QCOMPARE(rows, QStringList({"zmieniony: a1", "usunięty „Beta”: b1"}));
  QCOMPARE(role, QAccessible::List);
  QVERIFY2(description.endsWith(QStringLiteral("usunięty „Beta”: b1")), qPrintable(description));

  QVERIFY(!Form5->isVisible());
  QCOMPARE(NameField(w)->text(), QStringLiteral("Beta"));
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("b1\nb2\n"));
  QVERIFY(Store(w)->TextModified());
  QCOMPARE(p.fileBytes(), saved);

  // Saved as usual, it is back.
  Press(Memo(w), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(p.fileBytes(), saved + Beta);
}

void TestE2eHistory::dialogClosedByEsc()
{
  Program p(Alfa);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  editAndSave(w, QStringLiteral("Alfa"));
  const QByteArray saved = p.fileBytes();
  const QString memo = Memo(w)->toPlainText();

  int rows = 0;
  WhenOpen open([&](TForm5 *dialog) {
    rows = dialog->Lista->count();
    QTest::keyClick(dialog->Lista, Qt::Key_Escape);
  });
  Press(Memo(w), Qt::Key_H, Qt::ControlModifier);
  QVERIFY(open.done);
  QCOMPARE(rows, 1);
  QVERIFY(!Form5->isVisible());
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
  QCOMPARE(Memo(w)->toPlainText(), memo);
  QVERIFY(!Store(w)->TextModified());
  QCOMPARE(p.fileBytes(), saved);
}

QTEST_MAIN(TestE2eHistory)
#include "tst_e2e_history.moc"
