// The main window on a temporary folder: its controls, what it shows at start, the fields that
// hold only storable text, its wiring to the store, the dialogs and the drag.

#include "clockpanel.h"
#include "e2e_fixture.h"
#include "entrystore.h"
#include "fields.h"
#include "forms.h"
#include "main.h"
#include "picturebutton.h"
#include "popupmenu.h"
#include "skinstyle.h"
#include "wiad.h"
#include "wiad_tn.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Two entries, stored out of list order; "ě" (0xEC) ends the name and each body line.
const QByteArray TwoEntries = "Beta\xEC" "b1\xEC\r\n"
                              "Alfa\xEC" "first line\xEC" "second\xEC\r\n";

const QString Discard = QStringLiteral("Do tekstu wprowadzono zmiany. Kontynuować?");

// Runs `answer` on the next modal window, from inside its event loop.
void whenModal(std::function<void(QWidget *)> answer)
{
  auto *poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
      return;
    poll->stop();
    poll->deleteLater();
    answer(modal);
  });
  poll->start(10);
}

// The program's fixture, on these two entries unless a test gives other data.
struct Program : e2e::Program {
  explicit Program(const QByteArray &data = TwoEntries, bool withFile = true) : e2e::Program(data, withFile) {}
};

// Types text as a keyboard would, one key per character, letters beyond ASCII included.
void typeText(QWidget *w, const QString &text)
{
  for (const QChar c : text) {
    const int key = c.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

QString memoText(const TForm1 &w)
{
  return w._TRESC->toPlainText();
}

}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanupTestCase();

  void controlPlaces_data();
  void controlPlaces();
  void fonts_data();
  void fonts();
  void windowAndStacking();
  void startsWithFirstEntry();
  void missingDataFile();
  void unreadableDataFile();
  void focusAndTabOrder();

  void memoLines_data();
  void memoLines();
  void memoLinesBeforeShowing();

  void typedText_data();
  void typedText();
  void pastedText();

  void listFollowsStore();
  void storeFollowsList();
  void clickAndEnterShow();
  void searchSelectsAndEnterShows();
  void counterMirrorsStore();

  void menuOnEveryControl();
  void shortcutsReachHandlers();
  void editCommandsActOnMemo();
  void pictureButtonsPressAndRun();
  void closeAsksAboutChanges_data();
  void closeAsksAboutChanges();

  void drag_data();
  void drag();
  void releaseSnaps();
};

void TestMainWindow::initTestCase()
{
  InstallLook();
}

void TestMainWindow::cleanupTestCase()
{
}

void TestMainWindow::controlPlaces_data()
{
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("place");
  QTest::newRow("_TLO") << "_TLO" << QRect(0, 0, 630, 410);
  QTest::newRow("_NOWY") << "_NOWY" << QRect(8, 373, 31, 31);
  QTest::newRow("Image2") << "Image2" << QRect(40, 382, 63, 20);
  QTest::newRow("_ZAPISZ") << "_ZAPISZ" << QRect(112, 373, 31, 31);
  QTest::newRow("Image8") << "Image8" << QRect(144, 382, 63, 20);
  QTest::newRow("Image9") << "Image9" << QRect(248, 379, 63, 20);
  QTest::newRow("Image10") << "Image10" << QRect(352, 382, 63, 20);
  QTest::newRow("Image11") << "Image11" << QRect(456, 382, 63, 20);
  QTest::newRow("Image12") << "Image12" << QRect(560, 382, 63, 20);
  QTest::newRow("_USUN") << "_USUN" << QRect(216, 373, 31, 31);
  QTest::newRow("_KOPIUJ") << "_KOPIUJ" << QRect(320, 373, 31, 31);
  QTest::newRow("_WYTNIJ") << "_WYTNIJ" << QRect(424, 373, 31, 31);
  QTest::newRow("_WKLEJ") << "_WKLEJ" << QRect(528, 373, 31, 31);
  QTest::newRow("_LOGO") << "_LOGO" << QRect(7, 5, 86, 30);
  QTest::newRow("_ABOUT") << "_ABOUT" << QRect(540, 3, 28, 28);
  QTest::newRow("_MINI") << "_MINI" << QRect(568, 3, 28, 28);
  QTest::newRow("_CLOSE") << "_CLOSE" << QRect(596, 3, 28, 28);
  QTest::newRow("_LISTA") << "_LISTA" << QRect(424, 56, 197, 317);
  QTest::newRow("_TRESC") << "_TRESC" << QRect(8, 31, 409, 342);
  QTest::newRow("_NAZWA") << "_NAZWA" << QRect(96, 8, 261, 19);
  QTest::newRow("_LICZNIK") << "_LICZNIK" << QRect(364, 8, 101, 19);
  QTest::newRow("_SZUKAJ") << "_SZUKAJ" << QRect(424, 32, 197, 19);
  QTest::newRow("_CLOCK") << "_CLOCK" << QRect(472, 8, 65, 19);
}

void TestMainWindow::controlPlaces()
{
  QFETCH(QString, name);
  QFETCH(QRect, place);
  Program p;
  p.w().show();
  QVERIFY(QTest::qWaitForWindowExposed(&p.w()));
  auto *control = p.w().findChild<QWidget *>(name);
  QVERIFY(control);
  QCOMPARE(control->parentWidget(), &p.w());
  QCOMPARE(control->geometry(), place);
  QVERIFY(control->isVisible());
}

void TestMainWindow::fonts_data()
{
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("pixels");
  QTest::addColumn<bool>("bold");
  QTest::newRow("_NAZWA") << "_NAZWA" << 12 << true;
  QTest::newRow("_LICZNIK") << "_LICZNIK" << 12 << false;
  QTest::newRow("_CLOCK") << "_CLOCK" << 12 << false;
  QTest::newRow("_SZUKAJ") << "_SZUKAJ" << 12 << true;
  QTest::newRow("_LISTA") << "_LISTA" << 11 << false;
  QTest::newRow("_TRESC") << "_TRESC" << 11 << false;
}

// The six fields and displays: font, grey-green face, black text.
void TestMainWindow::fonts()
{
  QFETCH(QString, name);
  QFETCH(int, pixels);
  QFETCH(bool, bold);
  Program p;
  auto *field = p.w().findChild<QWidget *>(name);
  QVERIFY(field);
  QCOMPARE(field->font().pixelSize(), pixels);
  QCOMPARE(field->font().bold(), bold);
  QCOMPARE(field->font().families().value(0), QStringLiteral("Arial"));

  const bool panel = qobject_cast<QLabel *>(field) || qobject_cast<ClockPanel *>(field);
  const QPalette::ColorRole face = panel ? QPalette::Window : QPalette::Base;
  const QPalette::ColorRole text = panel ? QPalette::WindowText : QPalette::Text;
  QCOMPARE(field->palette().color(face), QColor(152, 175, 169));
  QCOMPARE(field->palette().color(text), QColor(Qt::black));
  if (panel)
    QVERIFY(field->autoFillBackground());
}

void TestMainWindow::windowAndStacking()
{
  Program p;
  TForm1 &w = p.w();
  QCOMPARE(w.windowTitle(), QStringLiteral("Kwillo"));
  QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
  QCOMPARE(w.minimumSize(), QSize(630, 410));
  QCOMPARE(w.maximumSize(), QSize(630, 410));
  QCOMPARE(w._LICZNIK->alignment(), Qt::AlignCenter);
  QCOMPARE(w._LICZNIK->frameStyle(), int(QFrame::StyledPanel | QFrame::Sunken));
  QCOMPARE(w._TRESC->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(w._TRESC->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QCOMPARE(w._TRESC->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QCOMPARE(w.Timer1->interval(), 2);
  QVERIFY(w.timerEnabled());

  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  // Later controls lie over earlier ones: the memo over the logo's lowest rows, the logo over
  // the background, the buttons and word pictures over the background.
  const auto topAt = [&w](int x, int y) {
    QWidget *c = w.childAt(x, y);
    while (c && c->parentWidget() != &w)
      c = c->parentWidget();
    return c ? c->objectName() : QString();
  };
  QCOMPARE(topAt(50, 33), QStringLiteral("_TRESC"));
  QCOMPARE(topAt(50, 20), QStringLiteral("_LOGO"));
  QCOMPARE(topAt(300, 20), QStringLiteral("_NAZWA"));
  QCOMPARE(topAt(20, 385), QStringLiteral("_NOWY"));
  QCOMPARE(topAt(260, 390), QStringLiteral("Image9"));
  QCOMPARE(topAt(200, 5), QStringLiteral("_TLO"));
  QVERIFY(!w.Index->isVisible());
  QVERIFY(!w.mode->isVisible());
  QCOMPARE(w.mode->text(), QStringLiteral("stop"));
}

void TestMainWindow::startsWithFirstEntry()
{
  Program p;
  TForm1 &w = p.w();
  QCOMPARE(w.ProgramDir, QDir(p.dirPath()).absolutePath() + QLatin1Char('/'));
  QCOMPARE(w.DataFilePath(), w.ProgramDir + QStringLiteral("Vorlyx.DAT"));
  QCOMPARE(w._LISTA->model()->rowCount(), 2);
  QCOMPARE(w._LISTA->currentIndex().row(), 0);
  QVERIFY(w._LISTA->selectionModel()->isRowSelected(0, {}));
  QCOMPARE(w._NAZWA->text(), QStringLiteral("Alfa"));
  QCOMPARE(memoText(w), QStringLiteral("first line\nsecond\n"));
  QVERIFY(!w.Store->TextModified());
  QVERIFY(w.Store->EntryLoaded());
  QTRY_COMPARE(w._LICZNIK->text(), QStringLiteral("000001 / 000002"));
  QCOMPARE(w.Index->text(), QStringLiteral("0"));
}

void TestMainWindow::missingDataFile()
{
  Program p({}, false);
  TForm1 &w = p.w();
  QCOMPARE(w._LISTA->model()->rowCount(), 0);
  QCOMPARE(w._NAZWA->text(), QStringLiteral("Nienazwany"));
  QCOMPARE(memoText(w), QString());
  QCOMPARE(w._SZUKAJ->text(), QStringLiteral("SZUKAJ"));
  QTRY_COMPARE(w._LICZNIK->text(), QStringLiteral("000000 / 000000"));
  QCOMPARE(w.Index->text(), QStringLiteral("0"));
  QVERIFY(!QFile::exists(w.DataFilePath()));
}

void TestMainWindow::unreadableDataFile()
{
  QTemporaryDir dir;
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Vorlyx.DAT")));
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  whenModal([&](QWidget *modal) {
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box) {
      modal->close();
      return;
    }
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = int(box->buttons().size());
    box->button(QMessageBox::Ok)->click();
  });
  TForm1 w(dir.path());
  QCOMPARE(title, QStringLiteral("Kwillo"));
  QCOMPARE(text, QStringLiteral("Cannot open file %1.").arg(w.DataFilePath()));
  QCOMPARE(icon, QMessageBox::Critical);
  QCOMPARE(buttons, 1);
  QCOMPARE(w._LISTA->model()->rowCount(), 0);
  QCOMPARE(w._NAZWA->text(), QStringLiteral("Nienazwany"));
}

void TestMainWindow::focusAndTabOrder()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QCOMPARE(QApplication::focusWidget(), w._SZUKAJ);
  // Typing at once replaces the field's "SZUKAJ".
  QCOMPARE(w._SZUKAJ->selectedText(), QStringLiteral("SZUKAJ"));
  for (QWidget *next : {static_cast<QWidget *>(w._LISTA), static_cast<QWidget *>(w._NAZWA),
                        static_cast<QWidget *>(w._TRESC)}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }

  // The tab key types a tab into the memo and keeps the focus there.
  w._TRESC->setFocus();
  QTest::keyClick(w._TRESC, Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), w._TRESC);
  QVERIFY(memoText(w).contains(QLatin1Char('\t')));
}

void TestMainWindow::memoLines_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("lines");
  QTest::newRow("empty") << QString() << QStringList();
  QTest::newRow("one line") << "abc" << QStringList{"abc"};
  QTest::newRow("ends in a line break") << "abc\n" << QStringList{"abc"};
  QTest::newRow("ends in two line breaks") << "abc\n\n" << QStringList{"abc", ""};
  QTest::newRow("empty line inside") << "a\n\nb" << QStringList{"a", "", "b"};
  QTest::newRow("only a line break") << "\n" << QStringList{""};
  QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QStringList{"a", "b"};
}

void TestMainWindow::memoLines()
{
  QFETCH(QString, text);
  QFETCH(QStringList, lines);
  Program p;
  p.w().show();
  QVERIFY(QTest::qWaitForWindowExposed(&p.w()));
  p.w()._TRESC->setPlainText(text);
  QCOMPARE(p.w().memoLines(), lines);
}

// A paragraph wider than the memo counts one line per line on screen, before and after showing.
void TestMainWindow::memoLinesBeforeShowing()
{
  const QString paragraph = QStringLiteral("Ala ma kota, a kot ma Alę. ").repeated(20).trimmed();
  Program hidden;
  hidden.w().setMemoLines({paragraph, QStringLiteral("koniec")});
  const QStringList before = hidden.w().memoLines();
  QVERIFY2(before.size() >= 4, qPrintable(before.join(QLatin1Char('|'))));
  QCOMPARE(before.last(), QStringLiteral("koniec"));
  QCOMPARE(QStringList(before.mid(0, before.size() - 1)).join(QString()), paragraph);
  const QFontMetrics metrics(hidden.w()._TRESC->font());
  for (const QString &line : before)
    QVERIFY(metrics.horizontalAdvance(line.trimmed()) <= hidden.w()._TRESC->viewport()->width());

  Program shown;
  shown.w().show();
  QVERIFY(QTest::qWaitForWindowExposed(&shown.w()));
  shown.w().setMemoLines({paragraph, QStringLiteral("koniec")});
  QCOMPARE(shown.w().memoLines(), before);
}

void TestMainWindow::typedText_data()
{
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  // "ж" and "✓" have no Windows-1250 byte; the Polish letters and "€" have one.
  QTest::newRow("search upper-cases") << "_SZUKAJ" << QStringLiteral("zażółć €") << QStringLiteral("ZAŻÓŁĆ €");
  QTest::newRow("search drops foreign") << "_SZUKAJ" << QStringLiteral("aжb✓") << QStringLiteral("AB");
  QTest::newRow("name keeps case") << "_NAZWA" << QStringLiteral("Łódź") << QStringLiteral("Łódź");
  QTest::newRow("name drops foreign") << "_NAZWA" << QStringLiteral("aжb✓") << QStringLiteral("ab");
  QTest::newRow("memo drops foreign") << "_TRESC" << QStringLiteral("Łaжb✓") << QStringLiteral("Łab");
}

void TestMainWindow::typedText()
{
  QFETCH(QString, field);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  Program p({}, false);
  auto *w = p.w().findChild<QWidget *>(field);
  QVERIFY(w);
  if (auto *edit = qobject_cast<QLineEdit *>(w))
    edit->clear();
  typeText(w, typed);
  const QString text = qobject_cast<QLineEdit *>(w) ? qobject_cast<QLineEdit *>(w)->text()
                                                    : memoText(p.w());
  QCOMPARE(text, shown);
}

void TestMainWindow::pastedText()
{
  Program p({}, false);
  TForm1 &w = p.w();
  QApplication::clipboard()->setText(QStringLiteral("ząb\u2028жółw✓\nkoniec"));
  w._TRESC->paste();
  QCOMPARE(memoText(w), QStringLiteral("ząb\nółw\nkoniec"));
  QVERIFY(w.Store->TextModified());

  w._NAZWA->clear();
  w._NAZWA->paste();
  QVERIFY(!w._NAZWA->text().contains(QStringLiteral("ж")));
  QVERIFY(w._NAZWA->text().startsWith(QStringLiteral("ząb")));

  w._SZUKAJ->clear();
  w._SZUKAJ->paste();
  QVERIFY(w._SZUKAJ->text().startsWith(QStringLiteral("ZĄB")));
  QVERIFY(!w._SZUKAJ->text().contains(QStringLiteral("Ж")));
}

void TestMainWindow::listFollowsStore()
{
  Program p;
  TForm1 &w = p.w();
  w.Store->SelectIndex(1);
  QCOMPARE(w._LISTA->currentIndex().row(), 1);
  QVERIFY(w._LISTA->selectionModel()->isRowSelected(1, {}));
  w.Store->SelectIndex(-1);
  QVERIFY(!w._LISTA->selectionModel()->hasSelection());
}

void TestMainWindow::storeFollowsList()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  w._LISTA->setFocus();
  QTest::keyClick(w._LISTA, Qt::Key_Down);
  QCOMPARE(w.Store->SelectedIndex(), 1);
  QTRY_COMPARE(w._LICZNIK->text(), QStringLiteral("000002 / 000002"));
  QCOMPARE(w.Index->text(), QStringLiteral("1"));
  // Arrows select but do not show.
  QCOMPARE(w._NAZWA->text(), QStringLiteral("Alfa"));
}

void TestMainWindow::clickAndEnterShow()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QWidget *viewport = w._LISTA->viewport();
  const QPoint second = w._LISTA->visualRect(w._LISTA->model()->index(1, 0)).center();
  QCOMPARE(w._LISTA->visualRect(w._LISTA->model()->index(1, 0)).height(), 14);

  // A right click neither selects nor shows.
  QTest::mouseClick(viewport, Qt::RightButton, {}, second);
  QCOMPARE(w.Store->SelectedIndex(), 0);
  QCOMPARE(w._NAZWA->text(), QStringLiteral("Alfa"));

  QTest::mouseClick(viewport, Qt::LeftButton, {}, second);
  QCOMPARE(w.Store->SelectedIndex(), 1);
  QCOMPARE(w._NAZWA->text(), QStringLiteral("Beta"));
  QCOMPARE(memoText(w), QStringLiteral("b1\n"));

  w.Store->SelectIndex(0);
  QTest::keyClick(w._LISTA, Qt::Key_Return);
  QCOMPARE(w._NAZWA->text(), QStringLiteral("Alfa"));

  // Changed text and a "no": the clicked item is selected, the shown entry stays.
  w._TRESC->appendPlainText(QStringLiteral("more"));
  QVERIFY(w.Store->TextModified());
  whenModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_N); });
  QTest::mouseClick(viewport, Qt::LeftButton, {}, second);
  QCOMPARE(w.Store->SelectedIndex(), 1);
  QCOMPARE(w._NAZWA->text(), QStringLiteral("Alfa"));
  QCOMPARE(Form3->Label1->text(), Discard);
}

void TestMainWindow::searchSelectsAndEnterShows()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  w._SZUKAJ->setFocus();
  w._SZUKAJ->clear();
  QTest::keyClicks(w._SZUKAJ, QStringLiteral("be"));
  QCOMPARE(w._SZUKAJ->text(), QStringLiteral("BE"));
  QCOMPARE(w.Store->SelectedIndex(), 1);
  QCOMPARE(w._NAZWA->text(), QStringLiteral("Alfa"));
  QTest::keyClick(w._SZUKAJ, Qt::Key_Return);
  QCOMPARE(w._NAZWA->text(), QStringLiteral("Beta"));

  // Backspace to empty: its release selects the first name again.
  QTest::keyClick(w._SZUKAJ, Qt::Key_Backspace);
  QTest::keyClick(w._SZUKAJ, Qt::Key_Backspace);
  QCOMPARE(w._SZUKAJ->text(), QString());
  QCOMPARE(w.Store->SelectedIndex(), 0);
}

void TestMainWindow::counterMirrorsStore()
{
  QByteArray many;
  for (int i = 0; i < 42; ++i)
    many += "n" + QByteArray::number(100 + i) + "\xEC\r\n";
  Program p(many);
  TForm1 &w = p.w();
  w.Store->SelectIndex(2);
  QTRY_COMPARE(w._LICZNIK->text(), QStringLiteral("000003 / 000042"));
  QCOMPARE(w.Index->text(), QStringLiteral("2"));
  w.Store->SelectIndex(-1);
  QTRY_COMPARE(w._LICZNIK->text(), QStringLiteral("000000 / 000042"));
  QCOMPARE(w.Index->text(), QStringLiteral("-1"));
}

void TestMainWindow::menuOnEveryControl()
{
  Program p;
  TForm1 &w = p.w();
  int carriers = 0;
  for (QWidget *child : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
    if (child == w.Index || child == w.mode || child->isWindow())
      continue;
    QCOMPARE(PopupMenu::of(child), w.PopupMenu1);
    ++carriers;
  }
  QCOMPARE(carriers, 23);
  QCOMPARE(PopupMenu::of(w.Index), nullptr);
  QCOMPARE(PopupMenu::of(w.mode), nullptr);
}

// The hidden items' shortcuts, typed in a field, run the window's handlers.
void TestMainWindow::shortcutsReachHandlers()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));

  QTest::keyClick(w._SZUKAJ, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(w._TRESC->textCursor().selectedText(), QStringLiteral("first line\u2029second\u2029"));

  QTest::keyClick(w._SZUKAJ, Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(w._NAZWA->text(), QStringLiteral("Nienazwany"));
  QCOMPARE(QApplication::focusWidget(), w._NAZWA);

  QTest::keyClicks(w._NAZWA, QStringLiteral("Delta"));
  QTest::keyClick(w._NAZWA, Qt::Key_Z, Qt::ControlModifier);
  QVERIFY(p.fileBytes().endsWith("Delta\xEC\r\n"));
}

// Copy, Cut, Paste and Select all work on the memo whatever has the focus, and take none.
void TestMainWindow::editCommandsActOnMemo()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QCOMPARE(QApplication::focusWidget(), w._SZUKAJ);
  const auto click = [](PictureButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(15, 15)); };

  QApplication::clipboard()->setText(QStringLiteral("untouched"));
  click(w._KOPIUJ);  // nothing selected
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));

  w.Zaznaczwszystko1Click();
  QCOMPARE(w._TRESC->textCursor().selectedText(), QStringLiteral("first line\u2029second\u2029"));
  QCOMPARE(QApplication::focusWidget(), w._SZUKAJ);
  QVERIFY(!w.Store->TextModified());

  click(w._KOPIUJ);
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first line\nsecond\n"));
  QVERIFY(!w.Store->TextModified());

  click(w._WYTNIJ);
  QCOMPARE(memoText(w), QString());
  QVERIFY(w.Store->TextModified());

  click(w._WKLEJ);
  click(w._WKLEJ);
  QCOMPARE(memoText(w), QStringLiteral("first line\nsecond\nfirst line\nsecond\n"));
  QCOMPARE(QApplication::focusWidget(), w._SZUKAJ);
}

void TestMainWindow::pictureButtonsPressAndRun()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  const QList<PictureButton *> all = {w._NOWY, w._ZAPISZ, w._USUN, w._KOPIUJ, w._WYTNIJ,
                                      w._WKLEJ, w._ABOUT, w._MINI, w._CLOSE};
  for (PictureButton *b : all) {
    QTest::mousePress(b, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(b->GlyphNum(), 1);
    QTest::mouseRelease(b, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(b->GlyphNum(), 0);
  }

  // New: the name field offers "Nienazwany" for typing over; the button shows pressed
  // while the question about the changed text is open.
  w._TRESC->appendPlainText(QStringLiteral("x"));
  int glyphDuringQuestion = -1;
  whenModal([&](QWidget *modal) {
    glyphDuringQuestion = w._NOWY->GlyphNum();
    QTest::keyClick(modal, Qt::Key_T);
  });
  QTest::mouseClick(w._NOWY, Qt::LeftButton, {}, QPoint(15, 15));
  QCOMPARE(glyphDuringQuestion, 1);
  QCOMPARE(w._NOWY->GlyphNum(), 0);
  QCOMPARE(w._NAZWA->text(), QStringLiteral("Nienazwany"));
  QCOMPARE(w._NAZWA->selectedText(), QStringLiteral("Nienazwany"));
  QCOMPARE(memoText(w), QString());

  // Save through the button writes the data file.
  w._NAZWA->setText(QStringLiteral("Gamma"));
  w._TRESC->setPlainText(QStringLiteral("g"));
  QTest::mouseClick(w._ZAPISZ, Qt::LeftButton, {}, QPoint(15, 15));
  QVERIFY(p.fileBytes().endsWith("Gamma\xEC" "g\xEC\r\n"));
  QCOMPARE(w.Store->SelectedText(), QByteArray("Gamma"));

  // Delete asks about the selected entry.
  whenModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_T); });
  QTest::mouseClick(w._USUN, Qt::LeftButton, {}, QPoint(15, 15));
  QCOMPARE(Form3->Label1->text(), QStringLiteral("Skasować \"Gamma\"?"));
  QVERIFY(!p.fileBytes().contains("Gamma"));

  QTest::mouseClick(w._CLOSE, Qt::LeftButton, {}, QPoint(14, 14));
  QVERIFY(!w.isVisible());
}

void TestMainWindow::closeAsksAboutChanges_data()
{
  QTest::addColumn<bool>("changed");
  QTest::addColumn<int>("answer");  // key typed in the question, 0 when none is expected
  QTest::addColumn<bool>("closed");
  QTest::newRow("unchanged") << false << 0 << true;
  QTest::newRow("changed, yes") << true << int(Qt::Key_T) << true;
  QTest::newRow("changed, no") << true << int(Qt::Key_N) << false;
  QTest::newRow("changed, Esc") << true << int(Qt::Key_Escape) << false;
}

void TestMainWindow::closeAsksAboutChanges()
{
  QFETCH(bool, changed);
  QFETCH(int, answer);
  QFETCH(bool, closed);
  Program p;
  TForm1 &w = p.w();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  if (changed)
    w._TRESC->appendPlainText(QStringLiteral("unsaved"));
  bool asked = false;
  if (answer) {
    whenModal([&](QWidget *modal) {
      asked = true;
      QTest::keyClick(modal, Qt::Key(answer));
    });
  }
  Form3->Label1->clear();
  w.close();
  QCOMPARE(asked, answer != 0);
  QCOMPARE(!w.isVisible(), closed);
  if (changed)
    QCOMPARE(Form3->Label1->text(), Discard);
  if (!closed)
    QVERIFY(memoText(w).endsWith(QStringLiteral("unsaved")));
}

void TestMainWindow::drag_data()
{
  QTest::addColumn<QString>("surface");
  QTest::addColumn<Qt::MouseButtons>("buttons");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<bool>("moves");
  QTest::newRow("background") << "_TLO" << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers() << true;
  QTest::newRow("logo") << "_LOGO" << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers() << true;
  QTest::newRow("counter") << "_LICZNIK" << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers() << true;
  QTest::newRow("with Shift") << "_TLO" << Qt::MouseButtons(Qt::LeftButton)
                              << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
  QTest::newRow("with Ctrl") << "_TLO" << Qt::MouseButtons(Qt::LeftButton)
                             << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
  QTest::newRow("with Alt") << "_TLO" << Qt::MouseButtons(Qt::LeftButton)
                            << Qt::KeyboardModifiers(Qt::AltModifier) << false;
  QTest::newRow("left and right") << "_TLO" << (Qt::LeftButton | Qt::RightButton)
                                  << Qt::KeyboardModifiers() << false;
  QTest::newRow("right alone") << "_TLO" << Qt::MouseButtons(Qt::RightButton) << Qt::KeyboardModifiers() << false;
  QTest::newRow("word picture") << "Image2" << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers() << false;
  QTest::newRow("clock") << "_CLOCK" << Qt::MouseButtons(Qt::LeftButton) << Qt::KeyboardModifiers() << false;
}

// Mouse events sent to the surface; the real pointer's drag is the screenshot test's.
void TestMainWindow::drag()
{
  QFETCH(QString, surface);
  QFETCH(Qt::MouseButtons, buttons);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(bool, moves);
  Program p;
  TForm1 &w = p.w();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  w.move(100, 100);
  auto *s = w.findChild<QWidget *>(surface);
  QVERIFY(s);
  const QPoint grab(5, 5);
  const auto send = [s](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held,
                        Qt::KeyboardModifiers mods) {
    QMouseEvent e(type, local, s->mapToGlobal(QPointF(local)), button, held, mods);
    QApplication::sendEvent(s, &e);
  };
  send(QEvent::MouseButtonPress, grab, Qt::LeftButton, buttons, modifiers);
  send(QEvent::MouseMove, grab + QPoint(30, 20), Qt::NoButton, buttons, modifiers);
  QCOMPARE(w.pos(), moves ? QPoint(130, 120) : QPoint(100, 100));
  // The grabbed point stays under the pointer: a second step moves by its own distance.
  send(QEvent::MouseMove, grab + QPoint(-10, 5), Qt::NoButton, buttons, modifiers);
  QCOMPARE(w.pos(), moves ? QPoint(120, 125) : QPoint(100, 100));
}

void TestMainWindow::releaseSnaps()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  const auto click = [&w](QWidget *s, Qt::MouseButton button) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), s->mapToGlobal(QPointF(5, 5)), button,
                      button, {});
    QApplication::sendEvent(s, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), s->mapToGlobal(QPointF(5, 5)),
                        button, Qt::NoButton, {});
    QApplication::sendEvent(s, &release);
  };
  w.move(7, 8);
  click(w._TLO, Qt::LeftButton);
  QCOMPARE(w.pos(), QPoint(0, 8));
  w.move(-40, 3);
  click(w._LICZNIK, Qt::RightButton);
  QCOMPARE(w.pos(), QPoint(0, 0));
  // Releases elsewhere do not snap.
  w.move(5, 5);
  click(w.Image8, Qt::LeftButton);
  QCOMPARE(w.pos(), QPoint(5, 5));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
