// The commands as the user reaches them on the real window: shortcuts typed in each field and
// in the dialogs, the popup menu on a right click, and the picture buttons clicked.

#include "e2e_fixture.h"
#include "info.h"

#include <QAction>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>

using namespace e2e;

namespace {

// Alfa comes first in the file and in the list; it is shown at start.
const QByteArray TwoEntries = "Alfa" MARK "a1" MARK "a2" MARK "\r\n"
                              "Beta" MARK "b1" MARK "\r\n";
// After Alfa is saved unchanged: it moves to the end.
const QByteArray AlfaSaved = "Beta" MARK "b1" MARK "\r\n"
                             "Alfa" MARK "a1" MARK "a2" MARK "\r\n";
const QString AlfaBody = QStringLiteral("a1\na2\n");
const QString AlfaSelectedWhole = QStringLiteral("a1\u2029a2\u2029");

// The keys that reach a widget: its own key presses, modifier keys left out.
class KeySpy : public QObject {
public:
  explicit KeySpy(QWidget *w) { w->installEventFilter(this); }
  QList<int> keys;

protected:
  bool eventFilter(QObject *, QEvent *e) override
  {
    if (e->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent *>(e)->key();
      if (key != Qt::Key_Control && key != Qt::Key_Shift && key != Qt::Key_Alt)
        keys << key;
    }
    return false;
  }
};

enum class Effect { Consumed, OpenFile, New, Save, Delete, SelectAll, Ordinary };

QWidget *field(TForm1 &w, const QString &name)
{
  return w.findChild<QWidget *>(name);
}

QString lineText(QWidget *w)
{
  auto *edit = qobject_cast<QLineEdit *>(w);
  return edit ? edit->text() : QString();
}

QStringList shownMenuLines(const QMenu *menu)
{
  QStringList lines;
  for (const QAction *a : menu->actions())
    if (a->isVisible())
      lines << (a->isSeparator()          ? QStringLiteral("-")
                : a->shortcut().isEmpty() ? a->text()
                                          : a->text() + '\t' + a->shortcut().toString(QKeySequence::NativeText));
  return lines;
}

}  // namespace

Q_DECLARE_METATYPE(Effect)

class TestE2eCommands : public QObject {
  Q_OBJECT
private slots:

  void shortcutsInEachField_data();
  void shortcutsInEachField();
  void saveShortcutInMemoUndoesNothing();
  void selectAllFromSearchField();
  void noShortcutsInDialogs_data();
  void noShortcutsInDialogs();

  void rightClickOpensMenu_data();
  void rightClickOpensMenu();
  void keysOpenMenu_data();
  void keysOpenMenu();
  void keysForButtonOnlyCommands_data();
  void keysForButtonOnlyCommands();

  void buttonPressedWhileItsDialogIsOpen_data();
  void buttonPressedWhileItsDialogIsOpen();
  void slidingOffDeleteRunsNothing();
  void doubleClickSavesOnce();
  void copyWithNothingSelected();
  void editCommandsAndTheChangeFlag_data();
  void editCommandsAndTheChangeFlag();
};

void TestE2eCommands::shortcutsInEachField_data()
{
  QTest::addColumn<QString>("field");
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("mods");
  QTest::addColumn<Effect>("effect");
  const struct {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    Effect effect;
  } keys[] = {
      {"F5", Qt::Key_F5, {}, Effect::OpenFile},
      {"F7", Qt::Key_F7, {}, Effect::Consumed},
      {"F8", Qt::Key_F8, {}, Effect::Consumed},
      {"F1", Qt::Key_F1, {}, Effect::Consumed},
      {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, Effect::New},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, Effect::Save},
      {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, Effect::Save},
      {"Ctrl+U", Qt::Key_U, Qt::ControlModifier, Effect::Delete},
      {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, Effect::SelectAll},
      // The modifiers must match exactly.
      {"Ctrl+Shift+N", Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier, Effect::Ordinary},
      {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, Effect::Ordinary},
      {"Ctrl+Shift+S", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, Effect::Ordinary},
      {"Shift+F1", Qt::Key_F1, Qt::ShiftModifier, Effect::Ordinary},
      {"Alt+F5", Qt::Key_F5, Qt::AltModifier, Effect::Ordinary},
  };
  for (const char *f : {"_SZUKAJ", "_LISTA", "_NAZWA", "_TRESC"})
    for (const auto &k : keys)
      QTest::addRow("%s in %s", k.name, f) << f << int(k.key) << k.mods << k.effect;
}

void TestE2eCommands::shortcutsInEachField()
{
  QFETCH(QString, field);
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, mods);
  QFETCH(Effect, effect);
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QWidget *target = ::field(w, field);
  QVERIFY(target);
  target->setFocus(Qt::OtherFocusReason);
  QCOMPARE(QApplication::focusWidget(), target);
  const QString textBefore = lineText(target);
  KeySpy spy(target);
  Dialogs dialogs;

  Press(target, Qt::Key(key), mods);

  // A shortcut's key never reaches the field; any other key does.
  QCOMPARE(spy.keys, effect == Effect::Ordinary ? QList<int>{key} : QList<int>{});
  if (effect == Effect::New) {
    QCOMPARE(NameField(w)->text(), QStringLiteral("Nienazwany"));
    QCOMPARE(NameField(w)->selectedText(), QStringLiteral("Nienazwany"));
    QCOMPARE(Memo(w)->toPlainText(), QString());
    QCOMPARE(QApplication::focusWidget(), NameField(w));
  } else {
    QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
    QCOMPARE(Memo(w)->toPlainText(), AlfaBody);
    // After the question the window manager gives the window its focus back.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), target, TimerWait);
    if (target != NameField(w))
      QCOMPARE(lineText(target), textBefore);
  }
  QCOMPARE(p.fileBytes(), effect == Effect::Save ? AlfaSaved : TwoEntries);
  const QStringList asked = effect == Effect::Delete     ? QStringList{QStringLiteral("question: Skasować \"Alfa\"?")}
                            : effect == Effect::OpenFile ? QStringList{QStringLiteral("file dialog: Otwórz plik MP3")}
                                                         : QStringList{};
  QCOMPARE(dialogs.asked, asked);
  QCOMPARE(Memo(w)->textCursor().selectedText(), effect == Effect::SelectAll ? AlfaSelectedWhole : QString());
  QCOMPARE(SelectedName(w), QStringLiteral("Alfa"));
}

// Ctrl+Z in the memo stores what was typed; the typing stays.
void TestE2eCommands::saveShortcutInMemoUndoesNothing()
{
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  Click(Memo(w)->viewport());
  Press(Memo(w), Qt::Key_End, Qt::ControlModifier);
  Press(Memo(w), Qt::Key_Left);  // before the last line's line break
  Type(Memo(w), QStringLiteral(" zmiana"));
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("a1\na2 zmiana\n"));

  Press(Memo(w), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(Memo(w)->toPlainText(), QStringLiteral("a1\na2 zmiana\n"));
  QCOMPARE(p.fileBytes(), QByteArray("Beta" MARK "b1" MARK "\r\n"
                                     "Alfa" MARK "a1" MARK "a2 zmiana" MARK "\r\n"));
  // Saved: another entry is shown without a question.
  Dialogs dialogs;
  ClickItem(w, QStringLiteral("Beta"));
  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(NameField(w)->text(), QStringLiteral("Beta"));
}

// Ctrl+A typed in the search field selects the memo's text, not the field's.
void TestE2eCommands::selectAllFromSearchField()
{
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QCOMPARE(QApplication::focusWidget(), SearchField(w));
  Type(SearchField(w), QStringLiteral("al"));
  QCOMPARE(SearchField(w)->text(), QStringLiteral("AL"));

  Press(SearchField(w), Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(SearchField(w)->text(), QStringLiteral("AL"));
  QCOMPARE(SearchField(w)->selectedText(), QString());
  QCOMPARE(Memo(w)->textCursor().selectedText(), AlfaSelectedWhole);
  QCOMPARE(QApplication::focusWidget(), SearchField(w));
  QCOMPARE(Memo(w)->toPlainText(), AlfaBody);
}

void TestE2eCommands::noShortcutsInDialogs_data()
{
  QTest::addColumn<bool>("question");
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("mods");
  const struct {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  } keys[] = {
      {"Ctrl+N", Qt::Key_N, Qt::ControlModifier}, {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier},
      {"Ctrl+U", Qt::Key_U, Qt::ControlModifier}, {"Ctrl+A", Qt::Key_A, Qt::ControlModifier},
      {"Ctrl+S", Qt::Key_S, Qt::ControlModifier}, {"F5", Qt::Key_F5, {}},
      {"menu key", Qt::Key_Menu, {}}, {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier},
  };
  for (const auto &k : keys) {
    QTest::addRow("%s in the question", k.name) << true << int(k.key) << k.mods;
    QTest::addRow("%s in the message", k.name) << false << int(k.key) << k.mods;
  }
}

// While a dialog of the program is open, the main window's shortcuts do nothing and the
// dialog stays open.
void TestE2eCommands::noShortcutsInDialogs()
{
  QFETCH(bool, question);
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, mods);
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  if (!question)
    EmptyField(NameField(w));  // Save then tells that a name is missing
  const QString name = NameField(w)->text();

  Dialogs dialogs;
  bool focusInDialog = false;
  bool stillOpen = false;
  dialogs.whileOpen = [&](QDialog *dialog) {
    focusInDialog = QGuiApplication::focusWindow() == dialog->windowHandle();
    PressInFocus(Qt::Key(key), mods);
    stillOpen = dialog->isVisible() && !QApplication::activePopupWidget();
  };
  Press(SearchField(w), question ? Qt::Key_U : Qt::Key_Z, Qt::ControlModifier);

  QCOMPARE(dialogs.asked.size(), 1);
  QVERIFY(dialogs.asked.front().startsWith(question ? "question: " : "message: "));
  QVERIFY(focusInDialog);
  QVERIFY(stillOpen);
  QCOMPARE(NameField(w)->text(), name);
  QCOMPARE(Memo(w)->toPlainText(), AlfaBody);
  QCOMPARE(Memo(w)->textCursor().selectedText(), QString());
  QCOMPARE(p.fileBytes(), TwoEntries);
  QCOMPARE(ListNames(w), (QStringList{"Alfa", "Beta"}));
}

void TestE2eCommands::rightClickOpensMenu_data()
{
  QTest::addColumn<QString>("control");
  QTest::addColumn<QPoint>("at");  // in the control, or a list item's row when it is the list
  QTest::newRow("background") << "_TLO" << QPoint(420, 200);
  QTest::newRow("background at the top") << "_TLO" << QPoint(250, 4);
  QTest::newRow("logo") << "_LOGO" << QPoint(40, 15);
  QTest::newRow("memo") << "_TRESC" << QPoint(100, 100);
  QTest::newRow("name field") << "_NAZWA" << QPoint(50, 9);
  QTest::newRow("search field") << "_SZUKAJ" << QPoint(50, 9);
  QTest::newRow("list item") << "_LISTA" << QPoint(1, 0);
  QTest::newRow("empty list") << "_LISTA" << QPoint(100, 250);
  QTest::newRow("counter") << "_LICZNIK" << QPoint(50, 9);
  QTest::newRow("clock") << "_CLOCK" << QPoint(30, 9);
  QTest::newRow("save button") << "_ZAPISZ" << QPoint(15, 15);
  QTest::newRow("word picture") << "Image8" << QPoint(30, 10);
}

// A right click anywhere on the window opens the menu: seven lines, the last one
// "Zmień kolor tła"; nothing else happens.
void TestE2eCommands::rightClickOpensMenu()
{
  QFETCH(QString, control);
  QFETCH(QPoint, at);
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QWidget *target = w.findChild<QWidget *>(control);
  QVERIFY(target);
  if (target == List(w)) {
    target = List(w)->viewport();
    if (at.y() == 0)
      at = ItemCentre(w, at.x());
  }
  Dialogs dialogs;
  QMenu *menu = Menu(w)->menu();
  QVERIFY(!menu->isVisible());

  Click(target, Qt::RightButton, at);
  QTRY_VERIFY(menu->isVisible());
  QCOMPARE(QApplication::activePopupWidget(), menu);
  const QStringList lines = shownMenuLines(menu);
  QCOMPARE(lines.size(), 7);
  QCOMPARE(lines, (QStringList{QStringLiteral("Otwórz plik MP3\tF5"), "-", "Odtwarzaj\tF7", "Zatrzymaj\tF8", "-",
                               QStringLiteral("Zmień czcionkę"), QStringLiteral("Zmień kolor tła")}));
  const QPoint pointer = target->mapToGlobal(at);
  if (menu->screen()->availableGeometry().contains(QRect(pointer, menu->size())))
    QCOMPARE(menu->pos(), pointer);

  QTest::keyClick(menu, Qt::Key_Escape);
  QTRY_VERIFY(!menu->isVisible());
  QTest::qWait(20);
  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
  QCOMPARE(SelectedName(w), QStringLiteral("Alfa"));
  QCOMPARE(p.fileBytes(), TwoEntries);
  QCOMPARE(Knob(w, "_ZAPISZ")->GlyphNum(), 0);
}

void TestE2eCommands::keysForButtonOnlyCommands_data()
{
  QTest::addColumn<QString>("field");
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("mods");
  QTest::addColumn<bool>("about");  // else: minimised
  for (const char *f : {"_SZUKAJ", "_LISTA", "_NAZWA", "_TRESC"}) {
    QTest::addRow("Ctrl+F1 in %s", f) << f << int(Qt::Key_F1) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::addRow("Alt+F9 in %s", f) << f << int(Qt::Key_F9) << Qt::KeyboardModifiers(Qt::AltModifier) << false;
  }
}

// About and Minimise, which the menu lacks, answer keys of their own in every field; the field
// never sees the key.
void TestE2eCommands::keysForButtonOnlyCommands()
{
  QFETCH(QString, field);
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, mods);
  QFETCH(bool, about);
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QWidget *target = ::field(w, field);
  QVERIFY(target);
  target->setFocus(Qt::OtherFocusReason);
  KeySpy spy(target);
  bool aboutShown = false;
  QTimer poll;
  connect(&poll, &QTimer::timeout, [&] {
    if (Form4 && QApplication::activeModalWidget() == Form4 && Form4->isVisible()) {
      aboutShown = true;
      Form4->done(0);
    }
  });
  poll.start(5);

  Press(target, Qt::Key(key), mods);
  QCOMPARE(spy.keys, QList<int>{});
  QCOMPARE(aboutShown, about);
  QCOMPARE(w.isMinimized(), !about);
  QCOMPARE(p.fileBytes(), TwoEntries);
}

void TestE2eCommands::keysOpenMenu_data()
{
  QTest::addColumn<QString>("field");
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("mods");
  QTest::addColumn<int>("then");  // the key that chooses, after the first item was reached
  for (const char *f : {"_SZUKAJ", "_LISTA", "_NAZWA", "_TRESC"}) {
    QTest::addRow("menu key in %s", f) << f << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << int(Qt::Key_Return);
    QTest::addRow("Shift+F10 in %s", f) << f << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                        << int(Qt::Key_Return);
  }
  QTest::addRow("menu key, then Esc") << "_TRESC" << int(Qt::Key_Menu) << Qt::KeyboardModifiers()
                                      << int(Qt::Key_Escape);
}

// The menu key and Shift+F10 open the menu at the field that has the focus, without the field
// seeing the key; arrows and Enter then choose an item, which runs; Esc runs nothing.
void TestE2eCommands::keysOpenMenu()
{
  QFETCH(QString, field);
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, mods);
  QFETCH(int, then);
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  w.move(0, 0);  // room for the menu beside every field
  QWidget *target = ::field(w, field);
  QVERIFY(target);
  target->setFocus(Qt::OtherFocusReason);
  const QString textBefore = lineText(target);
  KeySpy spy(target);
  Dialogs dialogs;
  QMenu *menu = Menu(w)->menu();

  Press(target, Qt::Key(key), mods);
  QTRY_VERIFY(menu->isVisible());
  QCOMPARE(QApplication::activePopupWidget(), menu);
  QCOMPARE(spy.keys, QList<int>{});
  // Where the screen leaves room, its corner lies in the field.
  const QRect place(target->mapToGlobal(QPoint(0, 0)), target->size());
  if (menu->screen()->availableGeometry().contains(QRect(place.bottomRight(), menu->size())))
    QVERIFY2(place.contains(menu->pos()), qPrintable(QStringLiteral("menu at %1,%2").arg(menu->x()).arg(menu->y())));
  else
    qInfo("No room for the menu beside the field: where it opens is not looked at");

  PressInFocus(Qt::Key_Down);
  PressInFocus(Qt::Key(then));
  QTRY_VERIFY(!menu->isVisible());
  // The chosen item runs once the menu has closed: the first one opens the file dialog.
  const QStringList asked = then == Qt::Key_Return ? QStringList{QStringLiteral("file dialog: Otwórz plik MP3")}
                                                   : QStringList{};
  QTRY_COMPARE_WITH_TIMEOUT(dialogs.asked, asked, TimerWait);
  QTest::qWait(20);
  QCOMPARE(dialogs.asked, asked);
  QCOMPARE(lineText(target), textBefore);
  QCOMPARE(NameField(w)->text(), QStringLiteral("Alfa"));
  QCOMPARE(Memo(w)->toPlainText(), AlfaBody);
  QCOMPARE(p.fileBytes(), TwoEntries);
}

void TestE2eCommands::buttonPressedWhileItsDialogIsOpen_data()
{
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("asked");
  QTest::newRow("New, discard question") << "_NOWY" << "question: " + Discard;
  QTest::newRow("Save, message") << "_ZAPISZ" << QStringLiteral("message: Musisz podać jakąś nazwę!");
  QTest::newRow("Delete, question") << "_USUN" << QStringLiteral("question: Skasować \"Alfa\"?");
}

// The button that started a command shows its pressed frame until the command has ended.
void TestE2eCommands::buttonPressedWhileItsDialogIsOpen()
{
  QFETCH(QString, button);
  QFETCH(QString, asked);
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  auto *b = w.findChild<PictureButton *>(button);
  QVERIFY(b);
  if (b == Knob(w, "_NOWY"))
    Type(Memo(w), QStringLiteral("x"));
  if (b == Knob(w, "_ZAPISZ"))
    EmptyField(NameField(w));

  Dialogs dialogs({Dialogs::TypeN});
  int frameWhileOpen = -1;
  dialogs.whileOpen = [&](QDialog *) { frameWhileOpen = b->GlyphNum(); };
  Click(b);
  QCOMPARE(dialogs.asked, QStringList{asked});
  QCOMPARE(frameWhileOpen, 1);
  QCOMPARE(b->GlyphNum(), 0);
}

// Pressing Delete's button, sliding off it and letting go runs no Delete.
void TestE2eCommands::slidingOffDeleteRunsNothing()
{
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  Dialogs dialogs;
  QWindow *window = w.windowHandle();
  const QPoint onButton = Knob(w, "_USUN")->geometry().center();
  const QPoint off = onButton + QPoint(60, -40);

  QTest::mousePress(window, Qt::LeftButton, {}, onButton);
  QCOMPARE(Knob(w, "_USUN")->GlyphNum(), 1);
  QTest::mouseMove(window, onButton + QPoint(20, -10));
  QTest::mouseMove(window, off);
  QTest::mouseRelease(window, Qt::LeftButton, {}, off);
  QTest::qWait(50);
  QCOMPARE(Knob(w, "_USUN")->GlyphNum(), 0);
  QCOMPARE(dialogs.asked, QStringList{});
  QCOMPARE(p.fileBytes(), TwoEntries);
  QCOMPARE(ListNames(w), (QStringList{"Alfa", "Beta"}));
}

// The second press of a double-click is no click: one save. To see a second one, the file is
// overwritten between the two presses; a second save would write it again.
void TestE2eCommands::doubleClickSavesOnce()
{
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  const QByteArray stranger = "written between the clicks\r\n";
  class BetweenClicks : public QObject {
  public:
    std::function<void()> act;
    bool eventFilter(QObject *, QEvent *e) override
    {
      if (e->type() == QEvent::MouseButtonDblClick && act)
        std::exchange(act, nullptr)();
      return false;
    }
  } between;
  bool savedBeforeSecondPress = false;
  between.act = [&] {
    savedBeforeSecondPress = p.fileBytes() == AlfaSaved;
    p.writeFile(stranger);
  };
  Knob(w, "_ZAPISZ")->installEventFilter(&between);
  Dialogs dialogs;

  QTest::mouseDClick(w.windowHandle(), Qt::LeftButton, {}, Knob(w, "_ZAPISZ")->geometry().center());
  QVERIFY(!between.act);  // the second press came as a double-click
  QVERIFY(savedBeforeSecondPress);
  QCOMPARE(p.fileBytes(), stranger);
  QCOMPARE(Knob(w, "_ZAPISZ")->GlyphNum(), 0);
  QCOMPARE(dialogs.asked, QStringList{});
}

void TestE2eCommands::copyWithNothingSelected()
{
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QApplication::clipboard()->setText(QStringLiteral("untouched"));
  QCOMPARE(Memo(w)->textCursor().selectedText(), QString());
  Click(Knob(w, "_KOPIUJ"));
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
  Click(Knob(w, "_WYTNIJ"));
  QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));
  QCOMPARE(Memo(w)->toPlainText(), AlfaBody);
}

void TestE2eCommands::editCommandsAndTheChangeFlag_data()
{
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("memo");       // afterwards
  QTest::addColumn<QString>("clipboard");  // afterwards
  QTest::addColumn<bool>("changed");
  QTest::newRow("Select all") << "selectAll" << AlfaBody << "before" << false;
  QTest::newRow("Copy") << "copy" << AlfaBody << AlfaBody << false;
  QTest::newRow("Cut") << "cut" << "" << AlfaBody << true;
  QTest::newRow("Paste") << "paste" << "beforea1\na2\n"
                         << "before" << true;
}

// Cut and Paste change the text, so another entry is shown only after the discard question;
// Copy and Select all leave it unchanged. All of them leave the focus where it was.
void TestE2eCommands::editCommandsAndTheChangeFlag()
{
  QFETCH(QString, command);
  QFETCH(QString, memo);
  QFETCH(QString, clipboard);
  QFETCH(bool, changed);
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  QApplication::clipboard()->setText(QStringLiteral("before"));
  if (command != QLatin1String("paste"))
    Press(SearchField(w), Qt::Key_A, Qt::ControlModifier);
  if (command == QLatin1String("copy"))
    Click(Knob(w, "_KOPIUJ"));
  else if (command == QLatin1String("cut"))
    Click(Knob(w, "_WYTNIJ"));
  else if (command == QLatin1String("paste"))
    Click(Knob(w, "_WKLEJ"));
  QCOMPARE(Memo(w)->toPlainText(), memo);
  QCOMPARE(QApplication::clipboard()->text(), clipboard);
  QCOMPARE(QApplication::focusWidget(), SearchField(w));

  Dialogs dialogs({Dialogs::TypeN});
  ClickItem(w, QStringLiteral("Beta"));
  QCOMPARE(dialogs.asked, changed ? QStringList{"question: " + Discard} : QStringList{});
  QCOMPARE(NameField(w)->text(), changed ? QStringLiteral("Alfa") : QStringLiteral("Beta"));
  QCOMPARE(SelectedName(w), QStringLiteral("Beta"));
}

QTEST_MAIN(TestE2eCommands)
#include "tst_e2e_commands.moc"
