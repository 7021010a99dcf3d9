// The find window on the real windows: Ctrl+F, typing, the hits, Enter showing an entry in the
// main window (with the discard question when the body has changes), the box for the marks,
// F3 / Shift+F3 from the main window, Esc; the hits following a save; closing with the main window.

#include "cp1250_text.h"
#include "e2e_fixture.h"
#include "findwindow.h"

#include <QCheckBox>

using namespace e2e;

namespace {

QByteArray Animals()
{
  return cp(QStringLiteral("Alfaěpierwszy wierszětu jest Żółwě\r\n"
                           "Betaěnic ciekawegoě\r\n"
                           "GammaěŻÓŁWIK małyě\r\n"
                           "Zolw bez ogonkówěxě\r\n"));
}

QWidget *FindControl(const char *name)
{
  return Control<QWidget>(*FindForm, name);
}

QStringList HitRows()
{
  auto *list = Control<NameListView>(*FindForm, "_WYNIKI");
  QStringList rows;
  for (int row = 0; row < list->model()->rowCount(); ++row)
    rows << list->model()->index(row, 0).data().toString();
  return rows;
}

// Waits until the search of what is typed has ended.
bool Settled()
{
  return QTest::qWaitFor([] { return !FindForm->searching(); }, Patience);
}

}  // namespace

class TestE2eFind : public QObject {
  Q_OBJECT
private slots:
  void findRoad();
  void hitsFollowASave();
};

void TestE2eFind::findRoad()
{
  Program p(Animals());
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QVERIFY(FindForm && !FindForm->isVisible());

  PressInFocus(Qt::Key_F, Qt::ControlModifier);
  QVERIFY(QTest::qWaitForWindowActive(FindForm, Patience));
  auto *field = Control<QLineEdit>(*FindForm, "_TEKST");
  QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), Patience);
  // Over the main window.
  QVERIFY(w.geometry().contains(FindForm->geometry().center()));
  // Dragged by its picture, as the main window is.
  const QPoint before = FindForm->pos();
  QTest::mousePress(FindForm->windowHandle(), Qt::LeftButton, {}, QPoint(200, 60));
  QTest::mouseMove(FindForm->windowHandle(), QPoint(230, 80));
  // The grabbed point is under the pointer again.
  QTest::mouseRelease(FindForm->windowHandle(), Qt::LeftButton, {}, QPoint(200, 60));
  QCOMPARE(FindForm->pos(), before + QPoint(30, 20));

  // Each key searches anew.
  Type(field, QStringLiteral("żó"));
  QVERIFY(Settled());
  QCOMPARE(HitRows(), (QStringList{"Alfa: tu jest Żółw", "Gamma: ŻÓŁWIK mały"}));
  Type(field, QStringLiteral("łwik"));
  QVERIFY(Settled());
  QCOMPARE(HitRows(), QStringList{"Gamma: ŻÓŁWIK mały"});
  QCOMPARE(Control<QLabel>(*FindForm, "_ILE")->text(), QStringLiteral("Znalezione wpisy: 1"));

  // Several words, each anywhere in the entry.
  EmptyField(field);
  QVERIFY(Settled());
  QCOMPARE(HitRows(), QStringList{});
  Type(field, QStringLiteral("wiersz ŻÓŁW"));
  QVERIFY(Settled());
  QCOMPARE(HitRows(), QStringList{"Alfa: pierwszy wiersz"});

  // Without the marks: a name of plain letters too.
  EmptyField(field);
  Type(field, QStringLiteral("żółw"));
  Click(FindControl("_OGONKI"));
  QVERIFY(Settled());
  QCOMPARE(HitRows(), (QStringList{"Alfa: tu jest Żółw", "Gamma: ŻÓŁWIK mały", "Zolw bez ogonków"}));

  // Enter shows the current hit in the main window and leaves the find window open.
  Press(field, Qt::Key_Return);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("pierwszy wiersz\ntu jest Żółw\n"));
  QCOMPARE(SelectedName(w), QStringLiteral("Alfa"));
  QVERIFY(FindForm->isVisible());

  // With the body changed, the discard question: no keeps the text, yes shows the hit.
  Memo(w)->appendPlainText(QStringLiteral("zmiana"));
  Press(field, Qt::Key_Down);
  {
    Dialogs dialogs({Dialogs::TypeN});
    Press(field, Qt::Key_Return);
    QCOMPARE(dialogs.asked, QStringList{"question: " + Discard});
    QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
    QVERIFY(Memo(w)->toPlainText().endsWith(QLatin1String("zmiana")));
  }
  {
    Dialogs dialogs({Dialogs::TypeT});
    // A double-click on the row does what Enter does.
    auto *list = Control<NameListView>(*FindForm, "_WYNIKI");
    const QPoint row = list->visualRect(list->model()->index(1, 0)).center();
    QTest::mouseDClick(FindForm->windowHandle(), Qt::LeftButton, {}, list->viewport()->mapTo(FindForm, row));
    QCOMPARE(dialogs.asked, QStringList{"question: " + Discard});
    QCOMPARE(NameField(w)->text(), QStringLiteral("Gamma"));
    QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("ŻÓŁWIK mały\n"));
  }

  // Esc closes it; F3 and Shift+F3 in the main window go on through the hits.
  Press(field, Qt::Key_Escape);
  QVERIFY(!FindForm->isVisible());
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w, Patience));
  PressInFocus(Qt::Key_F3);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Zolw bez ogonków"));
  QCOMPARE(SelectedName(w), QStringLiteral("Zolw bez ogonków"));
  PressInFocus(Qt::Key_F3, Qt::ShiftModifier);
  PressInFocus(Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
  QVERIFY(!FindForm->isVisible());
}

void TestE2eFind::hitsFollowASave()
{
  Program p(Animals());
  TForm1 &w = p.w();
  QVERIFY(p.show());
  PressInFocus(Qt::Key_F, Qt::ControlModifier);
  QVERIFY(QTest::qWaitForWindowActive(FindForm, Patience));
  Type(Control<QLineEdit>(*FindForm, "_TEKST"), QStringLiteral("ciekaw"));
  QVERIFY(Settled());
  QCOMPARE(HitRows(), QStringList{"Beta: nic ciekawego"});

  // Another entry saved with the text: found at its place in the list's order.
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w, Patience));
  NameField(w)->setText(QStringLiteral("Aaa"));
  Memo(w)->setPlainText(QStringLiteral("coś ciekawego"));
  Click(Knob(w, "_ZAPISZ"));
  QTRY_COMPARE_WITH_TIMEOUT(HitRows(), (QStringList{"Aaa: coś ciekawego", "Beta: nic ciekawego"}), Patience);
  QVERIFY(Settled());

  // The current hit stays on its entry; the one before it is the saved record.
  FindForm->showCurrent();
  QCOMPARE(NameField(w)->text(), QStringLiteral("Beta"));
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w, Patience));
  PressInFocus(Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Aaa"));
  QCOMPARE(SelectedName(w), QStringLiteral("Aaa"));
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("coś ciekawego\n"));

  // It closes with the main window.
  FindForm->open();
  QVERIFY(QTest::qWaitForWindowExposed(FindForm, Patience));
  w.close();
  QVERIFY(!w.isVisible());
  QVERIFY(!FindForm->isVisible());
}

QTEST_MAIN(TestE2eFind)
#include "tst_e2e_find.moc"
