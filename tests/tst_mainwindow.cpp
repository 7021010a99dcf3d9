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
#include "skin.h"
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

using e2e::Control;
using e2e::Counter;
using e2e::IndexLabel;
using e2e::Knob;
using e2e::List;
using e2e::Memo;
using e2e::Menu;
using e2e::ModeLabel;
using e2e::NameField;
using e2e::SearchField;
using e2e::Store;
using e2e::Timer1;
using e2e::View;

namespace {

// Two entries, stored out of list order; "ě" (0xEC) ends the name and each body line.
const QByteArray TwoEntries = "Beta\xEC" "b1\xEC\r\n"
                              "Alfa\xEC" "first line\xEC" "second\xEC\r\n";

const QString Discard = QStringLiteral("Do tekstu wprowadzono zmiany. Kontynuować?");

// Runs `answer` on the next modal window, from inside its event loop.
void whenModal(std::function<void(QWidget *)> answer)
{
  // On the heap, as it has to go on polling after this function has returned, inside the modal
  // loop that some later call starts. The first visible modal window gets the answer, whichever it
  // is, so arm it just before the step that opens the window.
  auto *poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
      return;
    // Stopped before the answer: the answer may run an event loop of its own, and the timer would
    // then answer a second time. Deleting is put off because this code is still running in the
    // timer's own signal.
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
    // Qt's key codes for letters are the code of the capital: both "a" and "A" give 0x41, Key_A.
    // The text of the event keeps the letter as typed.
    const int key = c.toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
    // The release is sent as well, since the search field acts on it too.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &release);
  }
}

QString memoText(const TForm1 &w)
{
  // Lines here are the paragraphs of the text, however the memo wraps them; the lines as wrapped
  // on screen come from View().memoLines().
  return Memo(w)->toPlainText();
}

}  // namespace

// The tests build a window each, so one test's file and selection do not reach the next. Form3,
// the question box, is a global: its label keeps the last question after the box has closed, and
// several tests read it there.
class TestMainWindow : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void cleanupTestCase();

  void layout();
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

// Every control a user sees lies whole inside the window; pictures cover their controls and
// picture buttons are as large as one frame of their strip of two, so no control shows an
// empty corner or half a frame; the controls a user works with, the word pictures too,
// never cover one another (only the logo runs under the memo's top); and the places a user
// finds things by line up.
void TestMainWindow::layout()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  const QStringList names = {"_TLO", "_NOWY", "Image2", "_ZAPISZ", "Image8", "Image9", "Image10", "Image11",
                             "Image12", "_USUN", "_KOPIUJ", "_WYTNIJ", "_WKLEJ", "_LOGO", "_ABOUT", "_MINI",
                             "_CLOSE", "_LISTA", "_TRESC", "_NAZWA", "_LICZNIK", "_SZUKAJ", "_CLOCK"};
  QList<QWidget *> apart;
  // The picture check in this loop uses expandedTo(), which takes the larger of both widths and
  // heights, so it holds when the picture is at least as large as its control: 20 x 25 over 20 x
  // 20 passes, 20 x 15 does not.
  for (const QString &name : names) {
    auto *c = Control(w, qPrintable(name));
    QVERIFY2(c->isVisible(), qPrintable(name));
    QVERIFY2(w.rect().contains(c->geometry()), qPrintable(name));
    // A picture covers its control (USUŃ's is taller for its accent, and cut off).
    if (auto *picture = qobject_cast<QLabel *>(c); picture && !picture->pixmap().isNull())
      QVERIFY2(picture->pixmap().deviceIndependentSize().toSize().expandedTo(c->size()) ==
                   picture->pixmap().deviceIndependentSize().toSize(),
               qPrintable(name));
    // The background lies under everything and the logo under the memo's top, so both are left out
    // of the check for overlaps; the other 21 are all compared.
    if (name != QLatin1String("_TLO") && name != QLatin1String("_LOGO"))
      apart << c;
  }
  QCOMPARE(Control(w, "_TLO")->geometry(), w.rect());
  QCOMPARE(Control(w, "_LOGO")->size(), SkinPicture(QStringLiteral("logo")).deviceIndependentSize().toSize());
  const std::pair<const char *, const char *> strips[] = {
      {"_NOWY", "knob"},    {"_ZAPISZ", "knob"},      {"_USUN", "knob"},      {"_KOPIUJ", "knob"},  {"_WYTNIJ", "knob"},
      {"_WKLEJ", "knob"},   {"_ABOUT", "btn_about"}, {"_MINI", "btn_mini"}, {"_CLOSE", "btn_close"}};
  // Two frames side by side, so one is half as wide and as high as the strip. Sizes are in
  // device-independent pixels, as a strip drawn for a finer screen has more real pixels than the
  // control.
  for (const auto &[name, strip] : strips) {
    const QSize both = SkinPicture(QLatin1String(strip)).deviceIndependentSize().toSize();
    QCOMPARE(Knob(w, name)->size(), QSize(both.width() / 2, both.height()));
  }
  // j starts after i, so a pair is looked at once: 21 controls give 210 pairs. The rectangles can
  // be compared directly because the controls share one parent.
  for (qsizetype i = 0; i < apart.size(); ++i)
    for (qsizetype j = i + 1; j < apart.size(); ++j)
      QVERIFY2(!apart[i]->geometry().intersects(apart[j]->geometry()),
               qPrintable(apart[i]->objectName() + QStringLiteral(" covers ") + apart[j]->objectName()));

  // The six command knobs sit in one row along the bottom edge, the window's three in the
  // top right corner; the search field heads the list; the memo takes the left part.
  for (const char *name : {"_NOWY", "_ZAPISZ", "_USUN", "_KOPIUJ", "_WYTNIJ", "_WKLEJ"})
    QCOMPARE(Knob(w, name)->geometry().bottom(), 403);
  QCOMPARE(Knob(w, "_NOWY")->geometry().left(), 8);
  QCOMPARE(Knob(w, "_CLOSE")->geometry().topRight(), QPoint(623, 3));
  // QRect::right() and bottom() are the last column and row covered, not one past them; hence the
  // + 1 for buttons that touch.
  QCOMPARE(Knob(w, "_MINI")->geometry().right() + 1, Knob(w, "_CLOSE")->geometry().left());
  QCOMPARE(Knob(w, "_ABOUT")->geometry().right() + 1, Knob(w, "_MINI")->geometry().left());
  QCOMPARE(SearchField(w)->geometry().left(), List(w)->geometry().left());
  QCOMPARE(SearchField(w)->width(), List(w)->width());
  QCOMPARE(List(w)->geometry(), QRect(424, 56, 197, 317));
  // Both end at row 372: 56 + 317 - 1 for the list, 31 + 342 - 1 for the memo.
  QCOMPARE(Memo(w)->geometry(), QRect(8, 31, 409, 342));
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
  // This reads the family asked for, not the font found on the machine, so it holds where Arial is
  // not installed.
  QCOMPARE(field->font().families().value(0), QStringLiteral("Arial"));

  // Labels and the clock paint their face with the window colours, edit fields and the list with
  // the base ones, so the role to read depends on the kind of control.
  const bool panel = qobject_cast<QLabel *>(field) || qobject_cast<ClockPanel *>(field);
  const QPalette::ColorRole face = panel ? QPalette::Window : QPalette::Base;
  const QPalette::ColorRole text = panel ? QPalette::WindowText : QPalette::Text;
  QCOMPARE(field->palette().color(face), QColor(152, 175, 169));
  QCOMPARE(field->palette().color(text), QColor(Qt::black));
  // A child widget leaves its background to its parent by default, so without this the panel's own
  // face colour would not be painted.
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
  QCOMPARE(Counter(w)->alignment(), Qt::AlignCenter);
  QCOMPARE(Counter(w)->frameStyle(), int(QFrame::StyledPanel | QFrame::Sunken));
  QCOMPARE(Memo(w)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(Memo(w)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QCOMPARE(Memo(w)->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QCOMPARE(Timer1(w)->interval(), 2);
  QVERIFY(w.timerEnabled());

  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  // Later controls lie over earlier ones: the memo over the logo's lowest rows, the logo over
  // the background, the buttons and word pictures over the background.
  const auto topAt = [&w](int x, int y) {
    // childAt() gives the innermost widget, such as the memo's viewport, which is not one of the
    // named controls; climbing to the direct child gives the control itself.
    QWidget *c = w.childAt(x, y);
    while (c && c->parentWidget() != &w)
      c = c->parentWidget();
    return c ? c->objectName() : QString();
  };
  // Row 33 is in the strip where the logo runs under the memo, which starts at row 31; at row 20
  // the logo is free.
  QCOMPARE(topAt(50, 33), QStringLiteral("_TRESC"));
  QCOMPARE(topAt(50, 20), QStringLiteral("_LOGO"));
  QCOMPARE(topAt(300, 20), QStringLiteral("_NAZWA"));
  QCOMPARE(topAt(20, 385), QStringLiteral("_NOWY"));
  QCOMPARE(topAt(260, 390), QStringLiteral("Image9"));
  QCOMPARE(topAt(200, 5), QStringLiteral("_TLO"));
  QVERIFY(!IndexLabel(w)->isVisible());
  QVERIFY(!ModeLabel(w)->isVisible());
  QCOMPARE(ModeLabel(w)->text(), QStringLiteral("stop"));
}

void TestMainWindow::startsWithFirstEntry()
{
  Program p;
  TForm1 &w = p.w();
  // The program's folder, with its separator, holds the data file.
  QCOMPARE(w.DataFilePath(), QDir(p.dirPath()).absolutePath() + QStringLiteral("/Vorlyx.DAT"));
  // The file has Beta before Alfa, and the list shows Alfa first, so row 0 is the first by name
  // and not the first stored.
  QCOMPARE(List(w)->model()->rowCount(), 2);
  QCOMPARE(List(w)->currentIndex().row(), 0);
  // Current and selected are two separate states in Qt, so a row can be one without the other;
  // both are checked.
  QVERIFY(List(w)->selectionModel()->isRowSelected(0, {}));
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
  // The stored form ends each line with 0xEC, and the last one too, so the text ends in a line
  // break.
  QCOMPARE(memoText(w), QStringLiteral("first line\nsecond\n"));
  // Filling the fields at the start must not count as a change by the user, or closing would ask
  // about it at once.
  QVERIFY(!Store(w)->TextModified());
  QVERIFY(Store(w)->EntryLoaded());
  // The counter is waited for, as it need not follow in the same step; QTRY_COMPARE runs the event
  // loop until the text fits or time is up. The counter counts from 1, the hidden index label from
  // 0.
  QTRY_COMPARE(Counter(w)->text(), QStringLiteral("000001 / 000002"));
  QCOMPARE(IndexLabel(w)->text(), QStringLiteral("0"));
}

void TestMainWindow::missingDataFile()
{
  Program p({}, false);
  TForm1 &w = p.w();
  QCOMPARE(List(w)->model()->rowCount(), 0);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Nienazwany"));
  QCOMPARE(memoText(w), QString());
  QCOMPARE(SearchField(w)->text(), QStringLiteral("SZUKAJ"));
  QTRY_COMPARE(Counter(w)->text(), QStringLiteral("000000 / 000000"));
  // With no entries the index is still 0 while the counter shows 000000, so the counter is not
  // simply the index plus one.
  QCOMPARE(IndexLabel(w)->text(), QStringLiteral("0"));
  QVERIFY(!QFile::exists(w.DataFilePath()));
}

void TestMainWindow::unreadableDataFile()
{
  QTemporaryDir dir;
  // A folder by the data file's name exists but cannot be opened as a file, which fails on any
  // system and for any user, unlike a file without read rights.
  QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Vorlyx.DAT")));
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  // Armed before the window is built, because the message comes from inside the constructor, which
  // does not return until it is answered.
  whenModal([&](QWidget *modal) {
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box) {
      // An unexpected window is closed so that the constructor can return; the empty title then
      // fails the test.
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
  QCOMPARE(List(w)->model()->rowCount(), 0);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Nienazwany"));
}

void TestMainWindow::focusAndTabOrder()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QCOMPARE(QApplication::focusWidget(), SearchField(w));
  // Typing at once replaces the field's "SZUKAJ".
  QCOMPARE(SearchField(w)->selectedText(), QStringLiteral("SZUKAJ"));
  for (QWidget *next : {static_cast<QWidget *>(List(w)), static_cast<QWidget *>(NameField(w)),
                        static_cast<QWidget *>(Memo(w))}) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), next);
  }

  // The tab key types a tab into the memo and keeps the focus there.
  Memo(w)->setFocus();
  QTest::keyClick(Memo(w), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), Memo(w));
  QVERIFY(memoText(w).contains(QLatin1Char('\t')));
}

void TestMainWindow::memoLines_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<QStringList>("lines");
  // A line break ends its line and does not begin another: "abc\n" is one line, "abc\n\n" is "abc"
  // and an empty one, a lone break is one empty line and no text is no line.
  QTest::newRow("empty") << QString() << QStringList();
  QTest::newRow("one line") << "abc" << QStringList{"abc"};
  QTest::newRow("ends in a line break") << "abc\n" << QStringList{"abc"};
  QTest::newRow("ends in two line breaks") << "abc\n\n" << QStringList{"abc", ""};
  QTest::newRow("empty line inside") << "a\n\nb" << QStringList{"a", "", "b"};
  QTest::newRow("only a line break") << "\n" << QStringList{""};
  // U+2028 breaks the line without ending the paragraph, so counting paragraphs alone would give
  // one line here.
  QTest::newRow("line separator") << QStringLiteral("a\u2028b") << QStringList{"a", "b"};
}

void TestMainWindow::memoLines()
{
  QFETCH(QString, text);
  QFETCH(QStringList, lines);
  Program p;
  p.w().show();
  QVERIFY(QTest::qWaitForWindowExposed(&p.w()));
  Memo(p.w())->setPlainText(text);
  QCOMPARE(View(p.w()).memoLines(), lines);
}

// A paragraph wider than the memo counts one line per line on screen, before and after showing.
void TestMainWindow::memoLinesBeforeShowing()
{
  const QString paragraph = QStringLiteral("Ala ma kota, a kot ma Alę. ").repeated(20).trimmed();
  Program hidden;
  View(hidden.w()).setMemoLines({paragraph, QStringLiteral("koniec")});
  const QStringList before = View(hidden.w()).memoLines();
  // Three lines of the paragraph and "koniec" at the least, so the wrapping really took place.
  QVERIFY2(before.size() >= 4, qPrintable(before.join(QLatin1Char('|'))));
  QCOMPARE(before.last(), QStringLiteral("koniec"));
  // Joined with nothing between, the lines give the paragraph back, so the space at a break stays
  // at the end of its line and no character is lost.
  QCOMPARE(QStringList(before.mid(0, before.size() - 1)).join(QString()), paragraph);
  const QFontMetrics metrics(Memo(hidden.w())->font());
  // A trailing space may hang over the right edge, so it is not measured.
  for (const QString &line : before)
    QVERIFY(metrics.horizontalAdvance(line.trimmed()) <= Memo(hidden.w())->viewport()->width());

  // A second window, so no layout is carried over from the hidden one; the same text must break at
  // the same places in both.
  Program shown;
  shown.w().show();
  QVERIFY(QTest::qWaitForWindowExposed(&shown.w()));
  View(shown.w()).setMemoLines({paragraph, QStringLiteral("koniec")});
  QCOMPARE(View(shown.w()).memoLines(), before);
}

void TestMainWindow::typedText_data()
{
  QTest::addColumn<QString>("field");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<int>("told");  // messages of dropped characters: one a key
  // "ж" and "✓" have no Windows-1250 byte; the Polish letters and "€" have one.
  QTest::newRow("search upper-cases") << "_SZUKAJ" << QStringLiteral("zażółć €") << QStringLiteral("ZAŻÓŁĆ €") << 0;
  QTest::newRow("search keeps capitals") << "_SZUKAJ" << QStringLiteral("aBd") << QStringLiteral("ABD") << 0;
  // The search field drops foreign characters silently, while the name field and the memo below
  // tell of each: two foreign keys, two messages.
  QTest::newRow("search drops foreign") << "_SZUKAJ" << QStringLiteral("aжb✓") << QStringLiteral("AB") << 0;
  QTest::newRow("name keeps case") << "_NAZWA" << QStringLiteral("Łódź") << QStringLiteral("Łódź") << 0;
  QTest::newRow("name drops foreign") << "_NAZWA" << QStringLiteral("aжb✓") << QStringLiteral("ab") << 2;
  QTest::newRow("memo drops foreign") << "_TRESC" << QStringLiteral("Łaжb✓") << QStringLiteral("Łab") << 2;
}

void TestMainWindow::typedText()
{
  QFETCH(QString, field);
  QFETCH(QString, typed);
  QFETCH(QString, shown);
  QFETCH(int, told);
  Program p({}, false);
  auto *w = p.w().findChild<QWidget *>(field);
  QVERIFY(w);
  // The edit fields start with a text of their own, "SZUKAJ" or "Nienazwany", that would mix with
  // the typed one; the memo is empty without a data file.
  if (auto *edit = qobject_cast<QLineEdit *>(w))
    edit->clear();
  e2e::Dialogs dialogs;
  typeText(w, typed);
  const QString text = qobject_cast<QLineEdit *>(w) ? qobject_cast<QLineEdit *>(w)->text()
                                                    : memoText(p.w());
  QCOMPARE(text, shown);
  QCOMPARE(dialogs.asked.size(), told);
}

void TestMainWindow::pastedText()
{
  Program p({}, false);
  TForm1 &w = p.w();
  QApplication::clipboard()->setText(QStringLiteral("ząb\u2028жółw✓\nkoniec"));
  e2e::Dialogs dialogs;
  Memo(w)->paste();
  // One message for the whole paste, however many were dropped: it names the first, U+0436, and
  // the "…" stands for the rest, here "✓".
  QCOMPARE(dialogs.asked, QStringList{"message: Pominięto znaki spoza Windows-1250: „ж” (U+0436)…"});
  // The line separator becomes a line break of its own, giving three lines from two.
  QCOMPARE(memoText(w), QStringLiteral("ząb\nółw\nkoniec"));
  QVERIFY(Store(w)->TextModified());

  // For the one-line fields just the start and the missing foreign letter are checked, which
  // leaves open how they show the line breaks.
  NameField(w)->clear();
  NameField(w)->paste();
  QVERIFY(!NameField(w)->text().contains(QStringLiteral("ж")));
  QVERIFY(NameField(w)->text().startsWith(QStringLiteral("ząb")));

  SearchField(w)->clear();
  SearchField(w)->paste();
  QVERIFY(SearchField(w)->text().startsWith(QStringLiteral("ZĄB")));
  QVERIFY(!SearchField(w)->text().contains(QStringLiteral("Ж")));
}

void TestMainWindow::listFollowsStore()
{
  Program p;
  TForm1 &w = p.w();
  Store(w)->SelectIndex(1);
  QCOMPARE(List(w)->currentIndex().row(), 1);
  QVERIFY(List(w)->selectionModel()->isRowSelected(1, {}));
  Store(w)->SelectIndex(-1);
  QVERIFY(!List(w)->selectionModel()->hasSelection());
}

void TestMainWindow::storeFollowsList()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  List(w)->setFocus();
  QTest::keyClick(List(w), Qt::Key_Down);
  QCOMPARE(Store(w)->SelectedIndex(), 1);
  QTRY_COMPARE(Counter(w)->text(), QStringLiteral("000002 / 000002"));
  QCOMPARE(IndexLabel(w)->text(), QStringLiteral("1"));
  // Arrows select but do not show.
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
}

void TestMainWindow::clickAndEnterShow()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  // Mouse events of an item view go to its viewport, and visualRect() is in the viewport's
  // coordinates, so the point needs no conversion.
  QWidget *viewport = List(w)->viewport();
  const QPoint second = List(w)->visualRect(List(w)->model()->index(1, 0)).center();
  QCOMPARE(List(w)->visualRect(List(w)->model()->index(1, 0)).height(), 14);

  // A right click neither selects nor shows.
  QTest::mouseClick(viewport, Qt::RightButton, {}, second);
  QCOMPARE(Store(w)->SelectedIndex(), 0);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));

  QTest::mouseClick(viewport, Qt::LeftButton, {}, second);
  QCOMPARE(Store(w)->SelectedIndex(), 1);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Beta"));
  QCOMPARE(memoText(w), QStringLiteral("b1\n"));

  Store(w)->SelectIndex(0);
  QTest::keyClick(List(w), Qt::Key_Return);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));

  // Changed text and a "no": the clicked item is selected, the shown entry stays.
  Memo(w)->appendPlainText(QStringLiteral("more"));
  QVERIFY(Store(w)->TextModified());
  // The click on the list does not return before the question is answered, so the answer is armed
  // first. N is no; T, in other tests, is yes.
  whenModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_N); });
  QTest::mouseClick(viewport, Qt::LeftButton, {}, second);
  QCOMPARE(Store(w)->SelectedIndex(), 1);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
  QCOMPARE(Form3->Label1->text(), Discard);
}

void TestMainWindow::searchSelectsAndEnterShows()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  SearchField(w)->setFocus();
  SearchField(w)->clear();
  QTest::keyClicks(SearchField(w), QStringLiteral("be"));
  QCOMPARE(SearchField(w)->text(), QStringLiteral("BE"));
  // Typing only moves the selection, without regard to case: "BE" finds "Beta". The shown entry
  // stays until Enter.
  QCOMPARE(Store(w)->SelectedIndex(), 1);
  QCOMPARE(List(w)->currentIndex().row(), 1);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
  QTest::keyClick(SearchField(w), Qt::Key_Return);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Beta"));

  // Backspace to empty: its release selects the first name again.
  QTest::keyClick(SearchField(w), Qt::Key_Backspace);
  QTest::keyClick(SearchField(w), Qt::Key_Backspace);
  QCOMPARE(SearchField(w)->text(), QString());
  QCOMPARE(Store(w)->SelectedIndex(), 0);
  QCOMPARE(List(w)->currentIndex().row(), 0);
  // The store hears the field's own text: emptied, Enter shows nothing.
  QTest::keyClick(SearchField(w), Qt::Key_Return);
  // Alfa is selected by now, so Beta staying on show proves that Enter did nothing.
  QCOMPARE(NameField(w)->text(), QStringLiteral("Beta"));
}

void TestMainWindow::counterMirrorsStore()
{
  QByteArray many;
  for (int i = 0; i < 42; ++i)
    many += "n" + QByteArray::number(100 + i) + "\xEC\r\n";
  Program p(many);
  TForm1 &w = p.w();
  Store(w)->SelectIndex(2);
  QTRY_COMPARE(Counter(w)->text(), QStringLiteral("000003 / 000042"));
  QCOMPARE(IndexLabel(w)->text(), QStringLiteral("2"));
  Store(w)->SelectIndex(-1);
  // With nothing selected the position is 0 and the total stays; the index label gives the raw -1.
  QTRY_COMPARE(Counter(w)->text(), QStringLiteral("000000 / 000042"));
  QCOMPARE(IndexLabel(w)->text(), QStringLiteral("-1"));
}

void TestMainWindow::menuOnEveryControl()
{
  Program p;
  TForm1 &w = p.w();
  int carriers = 0;
  for (QWidget *child : w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
    // Widgets owned by the window but windows themselves, such as menus, are children too;
    // isWindow() leaves them out.
    if (child == IndexLabel(w) || child == ModeLabel(w) || child->isWindow())
      continue;
    QCOMPARE(PopupMenu::of(child), Menu(w));
    ++carriers;
  }
  // The same 23 controls that layout() names; without the count, a loop that met no child would
  // pass.
  QCOMPARE(carriers, 23);
  QCOMPARE(PopupMenu::of(IndexLabel(w)), nullptr);
  QCOMPARE(PopupMenu::of(ModeLabel(w)), nullptr);
}

// The hidden items' shortcuts, typed in a field, run the window's handlers.
void TestMainWindow::shortcutsReachHandlers()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));

  QTest::keyClick(SearchField(w), Qt::Key_A, Qt::ControlModifier);
  // selectedText() puts U+2029 where paragraphs end. The shortcut wins over the field's own
  // Ctrl+A, which would select the search text.
  QCOMPARE(Memo(w)->textCursor().selectedText(), QStringLiteral("first line\u2029second\u2029"));

  QTest::keyClick(SearchField(w), Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Nienazwany"));
  QCOMPARE(QApplication::focusWidget(), NameField(w));

  QTest::keyClicks(NameField(w), QStringLiteral("Delta"));
  // Ctrl+Z saves here; in an edit field it would otherwise undo typing.
  QTest::keyClick(NameField(w), Qt::Key_Z, Qt::ControlModifier);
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
  QCOMPARE(QApplication::focusWidget(), SearchField(w));
  const auto click = [](PictureButton *b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(15, 15)); };

  QApplication::clipboard()->setText(QStringLiteral("untouched"));
  click(Knob(w, "_KOPIUJ"));  // nothing selected
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));

  QTest::keyClick(SearchField(w), Qt::Key_A, Qt::ControlModifier);  // Select all
  QCOMPARE(Memo(w)->textCursor().selectedText(), QStringLiteral("first line\u2029second\u2029"));
  QCOMPARE(QApplication::focusWidget(), SearchField(w));
  QVERIFY(!Store(w)->TextModified());

  click(Knob(w, "_KOPIUJ"));
  // The clipboard gets plain line breaks in place of U+2029.
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first line\nsecond\n"));
  QVERIFY(!Store(w)->TextModified());

  click(Knob(w, "_WYTNIJ"));
  QCOMPARE(memoText(w), QString());
  QVERIFY(Store(w)->TextModified());

  click(Knob(w, "_WKLEJ"));
  click(Knob(w, "_WKLEJ"));
  // The copied text ends in a line break, so the second paste begins on a line of its own.
  QCOMPARE(memoText(w), QStringLiteral("first line\nsecond\nfirst line\nsecond\n"));
  QCOMPARE(QApplication::focusWidget(), SearchField(w));
}

void TestMainWindow::pictureButtonsPressAndRun()
{
  Program p;
  TForm1 &w = p.w();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  // The right button presses the picture but runs no command: _CLOSE is among them, and the window
  // is used further on.
  for (const char *name : {"_NOWY", "_ZAPISZ", "_USUN", "_KOPIUJ", "_WYTNIJ", "_WKLEJ", "_ABOUT", "_MINI", "_CLOSE"}) {
    PictureButton *b = Knob(w, name);
    QTest::mousePress(b, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(b->GlyphNum(), 1);
    QTest::mouseRelease(b, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(b->GlyphNum(), 0);
  }

  // New: the name field offers "Nienazwany" for typing over; the button shows pressed
  // while the question about the changed text is open.
  Memo(w)->appendPlainText(QStringLiteral("x"));
  int glyphDuringQuestion = -1;
  whenModal([&](QWidget *modal) {
    glyphDuringQuestion = Knob(w, "_NOWY")->GlyphNum();
    QTest::keyClick(modal, Qt::Key_T);
  });
  QTest::mouseClick(Knob(w, "_NOWY"), Qt::LeftButton, {}, QPoint(15, 15));
  QCOMPARE(glyphDuringQuestion, 1);
  QCOMPARE(Knob(w, "_NOWY")->GlyphNum(), 0);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Nienazwany"));
  QCOMPARE(NameField(w)->selectedText(), QStringLiteral("Nienazwany"));
  QCOMPARE(memoText(w), QString());

  // Save through the button writes the data file.
  NameField(w)->setText(QStringLiteral("Gamma"));
  Memo(w)->setPlainText(QStringLiteral("g"));
  QTest::mouseClick(Knob(w, "_ZAPISZ"), Qt::LeftButton, {}, QPoint(15, 15));
  QVERIFY(p.fileBytes().endsWith("Gamma\xEC" "g\xEC\r\n"));
  // Saving selects the new entry, which is what the delete below then works on. The text is in the
  // stored bytes, hence QByteArray.
  QCOMPARE(Store(w)->SelectedText(), QByteArray("Gamma"));

  // Delete asks about the selected entry.
  whenModal([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_T); });
  QTest::mouseClick(Knob(w, "_USUN"), Qt::LeftButton, {}, QPoint(15, 15));
  QCOMPARE(Form3->Label1->text(), QStringLiteral("Skasować \"Gamma\"?"));
  // The file is read again right after the answer, so deleting has to write at once and not at
  // closing.
  QVERIFY(!p.fileBytes().contains("Gamma"));

  QTest::mouseClick(Knob(w, "_CLOSE"), Qt::LeftButton, {}, QPoint(14, 14));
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
    Memo(w)->appendPlainText(QStringLiteral("unsaved"));
  bool asked = false;
  // Armed only where a question is due: with none, the timer would go on polling and answer a
  // window of a later row.
  if (answer) {
    whenModal([&](QWidget *modal) {
      asked = true;
      QTest::keyClick(modal, Qt::Key(answer));
    });
  }
  // Emptied first, so that the text checked below can only come from this closing.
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
  // The counter is a grip like the background, the clock is not, though both are panels.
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
    // The global position follows the surface: where it lies in the window cancels out, so the
    // same steps move the window by the same amount for any surface that drags.
    QMouseEvent e(type, local, s->mapToGlobal(QPointF(local)), button, held, mods);
    QApplication::sendEvent(s, &e);
  };
  send(QEvent::MouseButtonPress, grab, Qt::LeftButton, buttons, modifiers);
  send(QEvent::MouseMove, grab + QPoint(30, 20), Qt::NoButton, buttons, modifiers);
  QCOMPARE(w.pos(), moves ? QPoint(130, 120) : QPoint(100, 100));
  // The grabbed point stays under the pointer: a second step moves by its own distance.
  send(QEvent::MouseMove, grab + QPoint(-10, 5), Qt::NoButton, buttons, modifiers);
  // The point is local to the window already moved by (30, 20): 30 - 10 = 20 and 20 + 5 = 25 from
  // the start, so (120, 125).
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
  // x = 7 is near enough to the left edge and snaps to 0, y = 8 is just too far and stays.
  w.move(7, 8);
  click(Control<QLabel>(w, "_TLO"), Qt::LeftButton);
  QCOMPARE(w.pos(), QPoint(0, 8));
  // Off the left edge by 40 it still comes back, and y = 3 snaps, so both reach 0; the right
  // button does the same as the left.
  w.move(-40, 3);
  click(Counter(w), Qt::RightButton);
  QCOMPARE(w.pos(), QPoint(0, 0));
  // Releases elsewhere do not snap.
  w.move(5, 5);
  // At (5, 5) both edges are near enough, so staying there shows that this picture does not snap
  // the window.
  click(Control<QLabel>(w, "Image8"), Qt::LeftButton);
  QCOMPARE(w.pos(), QPoint(5, 5));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
