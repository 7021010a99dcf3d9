// The popup menu, its shortcuts and their dispatch, driven through the window system's
// event path (QTest's QWindow overloads) so that the application filter sees what a user's
// keys and clicks would produce.

#include "popupmenu.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with the main window's kinds of controls, the menu attached to all of them,
// and one log of what the handlers, the controls and the menu saw, in order.
class Fixture : public QWidget {
public:
  // The controls are children of the window, so deleting the window in cleanup() frees them with
  // it.
  QLineEdit *search = new QLineEdit(QStringLiteral("SZUKAJ"), this);
  QLineEdit *name = new QLineEdit(QStringLiteral("Nienazwany"), this);
  QPlainTextEdit *memo = new QPlainTextEdit(this);
  QListView *list = new QListView(this);
  QLabel *label = new QLabel(QStringLiteral("000000 / 000000"), this);
  // Set in the constructor body. The handlers made by commands() read this pointer when they run,
  // not when they are made.
  PopupMenu *menu;
  // One list for several kinds of entry: "run <handler>", "<object name> press <key>", "<object
  // name> release <key>", "<object name> mouse release" and "menu shown". Because they share a
  // list, a test can check their order as well as their presence.
  QStringList log;
  // Set with |= and not cleared, so one command that runs while the menu is still visible marks
  // the whole test run.
  bool menuOpenAtRun = false;

  Fixture() {
    // These object names are used twice: widgetNamed() finds a control by them, and they begin the
    // log entries. The test rows spell them out, so a renamed control needs its rows changed too.
    search->setObjectName("search");
    name->setObjectName("name");
    memo->setObjectName("memo");
    // A scroll area's viewport receives the mouse events itself, so it needs a name of its own to
    // be told apart from the memo in the log.
    memo->viewport()->setObjectName("viewport");
    list->setObjectName("list");
    label->setObjectName("label");
    list->setModel(new QStringListModel({"alfa", "beta"}, list));
    search->setGeometry(10, 10, 180, 24);
    name->setGeometry(200, 10, 180, 24);
    memo->setGeometry(10, 50, 180, 150);
    list->setGeometry(200, 50, 180, 150);
    label->setGeometry(10, 220, 180, 30);
    // The rows of rightReleaseOpensTheMenu depend on these sizes and on the window's place on the
    // screen.
    setGeometry(50, 50, 400, 300);

    // commands() runs before the menu pointer has a value. That works because the handlers do not
    // touch the pointer until a command is run.
    menu = new PopupMenu(PopupMenu1Items(commands()), this);
    // The casts give the braced list a single element type, which a range-for over it needs.
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(search),
                       static_cast<QWidget *>(name), static_cast<QWidget *>(memo),
                       static_cast<QWidget *>(list), static_cast<QWidget *>(label)}) {
      // Qt calls the filter installed last first. With the log's filter added after attachTo(), an
      // event is written down before any filter that attachTo() put on the widget can act on it.
      menu->attachTo(w);
      w->installEventFilter(this);
    }
    // The viewports get the log's filter but are not passed to attachTo(). The viewport rows of
    // rightReleaseOpensTheMenu therefore also check that attaching the memo or the list covers its
    // viewport.
    memo->viewport()->installEventFilter(this);
    list->viewport()->setObjectName("list viewport");
    list->viewport()->installEventFilter(this);
    // aboutToShow comes just before the menu appears, so the entry marks the moment of opening in
    // the order of events.
    connect(menu->menu(), &QMenu::aboutToShow, this, [this] { log << "menu shown"; });
  }

  // Gives each command a handler that logs the command's own member name. The handler columns of
  // the test tables hold the same names, so a command wired to the wrong item shows up as a
  // different "run" entry.
  MainCommands commands() {
    auto h = [this](const char *n) {
      // The inner lambda keeps the bare pointer n. The callers pass string literals, which live as
      // long as the program, so the pointer stays valid after commands() returns.
      return [this, n] {
        log << QStringLiteral("run ") + n;
        menuOpenAtRun |= menu->menu()->isVisible();
      };
    };
    MainCommands c;
    c.OtwrzplikMP31Click = h("OtwrzplikMP31Click");
    c.Odtwarzaj1Click = h("Odtwarzaj1Click");
    c.Zatrzymaj1Click = h("Zatrzymaj1Click");
    c.Zmieczcionk1Click = h("Zmieczcionk1Click");
    c.Zmienczcionklisty1Click = h("Zmienczcionklisty1Click");
    c.Zmieczcionkpltekstowych1Click = h("Zmieczcionkpltekstowych1Click");
    c.Zmieczcionkwywietlaczy1Click = h("Zmieczcionkwywietlaczy1Click");
    c.Zmiekolorta1Click = h("Zmiekolorta1Click");
    c._NOWYClick = h("_NOWYClick");
    c._ZAPISZClick = h("_ZAPISZClick");
    c._USUNClick = h("_USUNClick");
    c.Zaznaczwszystko1Click = h("Zaznaczwszystko1Click");
    c.Pomoc1Click = h("Pomoc1Click");
    return c;
  }

  // The commands run so far, in order, without the key and mouse entries around them. A test that
  // expects nothing to run compares this with an empty list.
  QStringList runs() const { return log.filter(QRegularExpression("^run ")); }

  // Builds the text of a key entry for both the filter and the tests, so the two cannot drift
  // apart. The key is in hexadecimal without a prefix: Qt::Key_A pressed in the search field gives
  // "search press 41".
  static QString keyEntry(const QString &widget, const char *what, int key) {
    return QStringLiteral("%1 %2 %3").arg(widget, what).arg(key, 0, 16);
  }

  // Logs what reaches the watched widgets. Filters on the application run before those on a
  // widget, so a press consumed by the dispatch leaves no entry here. The tests read a missing
  // "press" entry as "consumed" and a present one as "reached the field".
  bool eventFilter(QObject *o, QEvent *e) override {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto *k = static_cast<QKeyEvent *>(e);
      log << keyEntry(o->objectName(), e->type() == QEvent::KeyPress ? "press" : "release", k->key());
      break;
    }
    case QEvent::MouseButtonRelease:
      log << o->objectName() + " mouse release";
      break;
    default:
      break;
    }
    // Returning false passes the event on, so watching does not change what the controls do.
    return false;
  }
};

// Looks at the widget itself, then through its descendants at any depth, which is how the
// viewports inside the memo and the list are found. A name that matches nothing gives null.
QWidget *widgetNamed(QWidget *in, const QString &name) {
  return name == in->objectName() ? in : in->findChild<QWidget *>(name);
}

// Turns a found chain into its names, outermost item first, so that it can be compared with a
// plain list.
QStringList names(const std::vector<const MenuItem *> &chain) {
  QStringList out;
  for (const MenuItem *m : chain)
    out << m->name;
  return out;
}

// Makes an item whose name and caption are the same text. A shortCut of 0 means none, and onClick
// stays unset unless the test fills it in.
MenuItem item(const QString &name, int shortCut, std::vector<MenuItem> sub = {}, bool enabled = true) {
  MenuItem m;
  m.name = m.caption = name;
  m.shortCut = shortCut;
  m.enabled = enabled;
  m.items = std::move(sub);
  return m;
}

// Describes a menu one line per action: "-" for a separator, otherwise the text, followed by a tab
// and the shortcut if there is one. The tab is added here and is not part of the action's text,
// which menuShowsShownItemsOnly checks separately.
QStringList actionTexts(const QMenu *menu) {
  QStringList out;
  for (const QAction *a : menu->actions())
    out << (a->isSeparator()          ? QStringLiteral("-")
            : a->shortcut().isEmpty() ? a->text()
                                      : a->text() + '\t' + a->shortcut().toString(QKeySequence::NativeText));
  return out;
}

}  // namespace

// The shortcut dispatch is installed once on the application and serves the whole run, while the
// window is made anew by init() and deleted by cleanup(). Qt Test calls these two around each data
// row as well, so a row begins with an empty log and a closed menu.
class TestPopupMenu : public QObject {
  Q_OBJECT
  ShortcutDispatch dispatch;
  Fixture *w = nullptr;

  // The order matters: a field becomes the application's focus widget only in an active window, so
  // the window is shown, activated and waited for before the focus is set. Key events sent to the
  // window then go to that field.
  void showWithFocusOn(QWidget *field) {
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    field->setFocus();
    QCOMPARE(QApplication::focusWidget(), field);
  }
  // The centre of a control in window coordinates, as QTest's QWindow overloads expect. The target
  // must be a descendant of the window, or mapTo() has no path to follow.
  QPoint windowPosOf(QWidget *target) { return target->mapTo(w, target->rect().center()); }

private slots:
  void initTestCase() { qApp->installEventFilter(&dispatch); }
  void init() { w = new Fixture; }
  void cleanup() {
    delete w;
    w = nullptr;
  }

  // Each item the menu shows, chosen, runs its own command; a sub-item's caption follows its
  // parent's after a "/". The hidden items run by their keys (shortcutRunsFromEachField).
  void eachShownItemRunsItsCommand_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("handler");
    QTest::newRow("open") << QString::fromUtf8("Otwórz plik MP3") << "OtwrzplikMP31Click";
    QTest::newRow("play") << "Odtwarzaj" << "Odtwarzaj1Click";
    QTest::newRow("stop") << "Zatrzymaj" << "Zatrzymaj1Click";
    QTest::newRow("memo font") << QString::fromUtf8("Zmień czcionkę/tekstu") << "Zmieczcionk1Click";
    QTest::newRow("list font") << QString::fromUtf8("Zmień czcionkę/listy") << "Zmienczcionklisty1Click";
    QTest::newRow("fields' font") << QString::fromUtf8("Zmień czcionkę/pól tekstowych")
                                  << "Zmieczcionkpltekstowych1Click";
    QTest::newRow("displays' font") << QString::fromUtf8("Zmień czcionkę/wyświetlaczy")
                                    << "Zmieczcionkwywietlaczy1Click";
    QTest::newRow("colour") << QString::fromUtf8("Zmień kolor tła") << "Zmiekolorta1Click";
  }
  // Walks the caption one level at a time. For "Zmień czcionkę/listy" the first pass finds the
  // parent in the top menu, and the second looks for "listy" in that parent's submenu.
  void eachShownItemRunsItsCommand() {
    QFETCH(QString, caption);
    QFETCH(QString, handler);
    const QMenu *menu = w->menu->menu();
    QAction *chosen = nullptr;
    for (const QString &part : caption.split('/')) {
      // Cleared for each part, so a missing sub-item fails under its own name instead of passing
      // with the parent found before it.
      chosen = nullptr;
      for (QAction *a : menu->actions())
        if (a->text() == part)
          chosen = a;
      QVERIFY2(chosen, qPrintable(part));
      QVERIFY(chosen->isEnabled());
      menu = chosen->menu();
    }
    chosen->trigger();
    // Polled with the event loop running, so the check also holds when the command runs after
    // trigger() has returned.
    QTRY_COMPARE(w->runs(), QStringList{"run " + handler});
  }

  void menuShowsShownItemsOnly() {
    const QMenu *m = w->menu->menu();
    QCOMPARE(actionTexts(m), (QStringList{QString::fromUtf8("Otwórz plik MP3\tF5"), "-", "Odtwarzaj\tF7",
                                          "Zatrzymaj\tF8", "-", QString::fromUtf8("Zmień czcionkę"),
                                          QString::fromUtf8("Zmień kolor tła")}));
    // Index 5 counts the separators: open, separator, play, stop, separator, fonts.
    const QMenu *fonts = m->actions().at(5)->menu();
    QVERIFY(fonts);
    QCOMPARE(actionTexts(fonts), (QStringList{"tekstu", "listy", QString::fromUtf8("pól tekstowych"),
                                              QString::fromUtf8("wyświetlaczy")}));
    // The caption alone is the item's text, which screen readers read as its name.
    for (const QMenu *menu : {m, fonts})
      for (const QAction *a : menu->actions())
        QVERIFY2(!a->text().contains('\t'), qPrintable(a->text()));
  }

  // In an action's text a single & marks the next letter as a mnemonic and && shows as one &. A
  // caption's & must therefore arrive doubled, or it would vanish from the menu. The shortcut
  // 0x4053 is Ctrl's 0x4000 plus 0x53 for S.
  void captionsHaveNoMnemonics() {
    PopupMenu menu({item("Zapisz & wyjdź", 0x4053), item("&Nowy", 0)});
    QCOMPARE(actionTexts(menu.menu()), (QStringList{"Zapisz && wyjdź\tCtrl+S", "&&Nowy"}));
  }

  // A shortcut is one number: the key's code plus 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for
  // Alt. Ctrl+N is 0x4000 + 0x4E = 0x404E, or 16462; with all three modifiers, A is 0xE000 + 0x41
  // = 0xE041.
  void shortCutOf_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("shortCut");
    auto row = [](const char *tag, int key, Qt::KeyboardModifiers mods, int sc) {
      QTest::newRow(tag) << key << int(mods) << sc;
    };
    row("F5", Qt::Key_F5, Qt::NoModifier, 116);
    row("F1", Qt::Key_F1, Qt::NoModifier, 112);
    row("F12", Qt::Key_F12, Qt::NoModifier, 0x7B);
    row("Ctrl+N", Qt::Key_N, Qt::ControlModifier, 16462);
    row("Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, 16474);
    row("Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0x605A);
    row("Alt+F5", Qt::Key_F5, Qt::AltModifier, 0x8074);
    row("Shift+Ctrl+Alt+A", Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 0xE041);
    row("digit", Qt::Key_7, Qt::NoModifier, 0x37);
    // The keypad flag adds nothing to the number, so a digit has the same code on the keypad as in
    // the main row.
    row("keypad digit", Qt::Key_7, Qt::KeypadModifier, 0x37);
    // Qt has separate keys for Enter on the keypad and Return. Both give 0x0D, here with Ctrl's
    // 0x4000.
    row("Ctrl+keypad Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, 0x400D);
    row("Return", Qt::Key_Return, Qt::NoModifier, 0x0D);
    row("Esc", Qt::Key_Escape, Qt::NoModifier, 0x1B);
    row("Space", Qt::Key_Space, Qt::NoModifier, 0x20);
    row("Tab", Qt::Key_Tab, Qt::NoModifier, 0x09);
    // Qt reports Shift+Tab as a key of its own, Backtab. It must come out as Tab's 0x09 plus
    // Shift's 0x2000.
    row("Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, 0x2009);
    row("Backspace", Qt::Key_Backspace, Qt::NoModifier, 0x08);
    row("Left", Qt::Key_Left, Qt::NoModifier, 0x25);
    row("Down", Qt::Key_Down, Qt::NoModifier, 0x28);
    row("Insert", Qt::Key_Insert, Qt::NoModifier, 0x2D);
    row("Delete", Qt::Key_Delete, Qt::NoModifier, 0x2E);
    row("Home", Qt::Key_Home, Qt::NoModifier, 0x24);
    row("End", Qt::Key_End, Qt::NoModifier, 0x23);
    row("PgUp", Qt::Key_PageUp, Qt::NoModifier, 0x21);
    row("PgDn", Qt::Key_PageDown, Qt::NoModifier, 0x22);
    // A modifier pressed alone gives 0, not 0x4000, and 0 matches no item in findShortCut().
    row("Ctrl alone", Qt::Key_Control, Qt::ControlModifier, 0);
    // A key without a code here gives 0 as a whole; the Ctrl bit is dropped with it.
    row("Ctrl+comma", Qt::Key_Comma, Qt::ControlModifier, 0);
  }
  void shortCutOf() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, shortCut);
    QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(ShortCutOf(&e), shortCut);
  }

  // The text names the modifiers in the order Shift, Ctrl, Alt, unlike QKeySequence, which puts
  // Ctrl first. No shortcut gives an empty text.
  void shortCutText_data() {
    QTest::addColumn<int>("shortCut");
    QTest::addColumn<QString>("text");
    QTest::newRow("F5") << 116 << "F5";
    QTest::newRow("F12") << 0x7B << "F12";
    QTest::newRow("Ctrl+N") << 16462 << "Ctrl+N";
    QTest::newRow("Shift+Ctrl+Alt+Del") << 0xE02E << "Shift+Ctrl+Alt+Del";
    QTest::newRow("Alt+1") << 0x8031 << "Alt+1";
    QTest::newRow("none") << 0 << "";
  }
  void shortCutText() {
    QFETCH(int, shortCut);
    QFETCH(QString, text);
    QCOMPARE(ShortCutText(shortCut), text);
  }

  // The expected chain runs from the top-level item down to the match. Items are searched in menu
  // order, a parent before its sub-items and those before the parent's next sibling. So 0x4058 is
  // found in a2 under A although D, a top-level item, has it too, and 0x4059 stops at B before
  // reaching b1.
  void findShortCut_data() {
    QTest::addColumn<int>("shortCut");
    QTest::addColumn<QStringList>("chain");
    QTest::newRow("sub-item before a later item") << 0x4058 << QStringList{"A", "a2"};
    QTest::newRow("parent before its own sub-items") << 0x4059 << QStringList{"B"};
    QTest::newRow("hidden item") << 0x71 << QStringList{"C"};
    QTest::newRow("no match") << 0x72 << QStringList{};
    // A and a1 both carry shortCut 0, so a plain comparison would return A here.
    QTest::newRow("zero is no shortcut") << 0 << QStringList{};
  }
  void findShortCut() {
    QFETCH(int, shortCut);
    QFETCH(QStringList, chain);
    MenuItem hidden = item("C", 0x71);
    // Hidden items are left out of the shown menu but stay searchable, which is how commands
    // without a menu entry keep their keys.
    hidden.shown = false;
    PopupMenu menu({item("A", 0, {item("a1", 0), item("a2", 0x4058)}),
                    item("B", 0x4059, {item("b1", 0x4059)}), item("D", 0x4058), hidden});
    QCOMPARE(names(menu.findShortCut(shortCut)), chain);
  }

  void runNeedsTheWholeChainEnabled_data() {
    QTest::addColumn<bool>("parentEnabled");
    QTest::addColumn<bool>("itemEnabled");
    QTest::addColumn<bool>("runs");
    QTest::newRow("both enabled") << true << true << true;
    QTest::newRow("parent disabled") << false << true << false;
    QTest::newRow("item disabled") << true << false << false;
  }
  // The child alone has the shortcut and the handler, so the row with a disabled parent fails if
  // run() looks at nothing but the last item of the chain.
  void runNeedsTheWholeChainEnabled() {
    QFETCH(bool, parentEnabled);
    QFETCH(bool, itemEnabled);
    QFETCH(bool, runs);
    int count = 0;
    MenuItem child = item("c", 0x4058, {}, itemEnabled);
    child.onClick = [&count] { ++count; };
    PopupMenu menu({item("p", 0, {child}, parentEnabled)});
    // run() is called directly on the found chain, without a key event or an open menu, and the
    // count is compared at once: the handler must have run before run() returns.
    PopupMenu::run(menu.findShortCut(0x4058));
    QCOMPARE(count, runs ? 1 : 0);
  }

  void shortcutRunsFromEachField_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("handler");
    const struct {
      const char *tag;
      int key;
      Qt::KeyboardModifiers mods;
      const char *handler;
    } keys[] = {
        {"F5", Qt::Key_F5, Qt::NoModifier, "OtwrzplikMP31Click"},
        {"F7", Qt::Key_F7, Qt::NoModifier, "Odtwarzaj1Click"},
        {"F8", Qt::Key_F8, Qt::NoModifier, "Zatrzymaj1Click"},
        {"F1", Qt::Key_F1, Qt::NoModifier, "Pomoc1Click"},
        {"Ctrl+N", Qt::Key_N, Qt::ControlModifier, "_NOWYClick"},
        {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "_ZAPISZClick"},
        {"Ctrl+U", Qt::Key_U, Qt::ControlModifier, "_USUNClick"},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "Zaznaczwszystko1Click"},
    };
    // Crosses 4 fields with 8 keys, which makes 32 rows tagged like "F5 in memo". F1 and the Ctrl
    // keys belong to commands that the shown menu does not list.
    for (const char *field : {"search", "name", "memo", "list"})
      for (const auto &k : keys)
        QTest::addRow("%s in %s", k.tag, field) << field << k.key << int(k.mods) << k.handler;
  }
  // The press is consumed; its release still reaches the field.
  void shortcutRunsFromEachField() {
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, handler);
    showWithFocusOn(widgetNamed(w, field));
    // Sent to the window rather than the field, so the event takes the way of a real key press
    // through the application's filter.
    QTest::keyClick(w->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w->runs(), QStringList{"run " + handler});
    QVERIFY(!w->log.contains(Fixture::keyEntry(field, "press", key)));
    QVERIFY(w->log.contains(Fixture::keyEntry(field, "release", key)));
  }

  // Without the override claimed, the editors' own undo and select-all would act.
  void editorsOwnKeysDoNotAct_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("handler");
    QTest::newRow("Ctrl+Z in memo") << "memo" << int(Qt::Key_Z) << "_ZAPISZClick";
    QTest::newRow("Ctrl+Z in line edit") << "search" << int(Qt::Key_Z) << "_ZAPISZClick";
    QTest::newRow("Ctrl+A in line edit") << "search" << int(Qt::Key_A) << "Zaznaczwszystko1Click";
    QTest::newRow("Ctrl+A in memo") << "memo" << int(Qt::Key_A) << "Zaznaczwszystko1Click";
  }
  // Types some text first, so that an undo would have something to take back and a select-all
  // something to select. Text and selection must both be unchanged after the command has run.
  void editorsOwnKeysDoNotAct() {
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(QString, handler);
    QWidget *f = widgetNamed(w, field);
    showWithFocusOn(f);
    for (char c : {'a', 'b', 'c'})
      QTest::keyClick(w->windowHandle(), c);
    // The field is either a line edit or the memo, and the two have different calls for the same
    // question. A failed cast means the memo.
    auto text = [&] {
      auto *line = qobject_cast<QLineEdit *>(f);
      return line ? line->text() : w->memo->toPlainText();
    };
    auto hasSelection = [&] {
      auto *line = qobject_cast<QLineEdit *>(f);
      return line ? line->hasSelectedText() : w->memo->textCursor().hasSelection();
    };
    const QString typed = text();
    // Confirms that the letters arrived; without them an unchanged text would prove nothing.
    QVERIFY(typed.endsWith("abc"));
    QTest::keyClick(w->windowHandle(), Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(w->runs(), QStringList{"run " + handler});
    QCOMPARE(text(), typed);
    QVERIFY(!hasSelection());
  }

  // A window action with the same key as one of the menu's commands must stay silent. Qt offers a
  // key to the focus widget as a shortcut override before it looks for matching actions, and an
  // accepted override keeps those actions from firing.
  void windowShortcutsDoNotTakeOurKeys() {
    QAction stray(QStringLiteral("stray"));
    stray.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    w->addAction(&stray);
    int strayRuns = 0;
    connect(&stray, &QAction::triggered, [&strayRuns] { ++strayRuns; });
    showWithFocusOn(w->name);
    QTest::keyClick(w->windowHandle(), Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(w->runs(), QStringList{"run _USUNClick"});
    QCOMPARE(strayRuns, 0);
  }

  // A shortcut must match with its exact modifiers. Ctrl+Shift+N gives 0x604E, which is not the
  // 0x404E of Ctrl+N, so the field gets the key.
  void otherModifiersReachTheField_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Ctrl+Shift+N") << int(Qt::Key_N) << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Alt+F5") << int(Qt::Key_F5) << int(Qt::AltModifier);
    QTest::newRow("Shift+F1") << int(Qt::Key_F1) << int(Qt::ShiftModifier);
    QTest::newRow("Ctrl+F7") << int(Qt::Key_F7) << int(Qt::ControlModifier);
    QTest::newRow("plain N") << int(Qt::Key_N) << int(Qt::NoModifier);
  }
  void otherModifiersReachTheField() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    showWithFocusOn(w->search);
    QTest::keyClick(w->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(w->runs(), QStringList{});
    // The logged press shows that the key was passed on, not merely that no command ran.
    QVERIFY(w->log.contains(Fixture::keyEntry("search", "press", key)));
  }

  void nothingRunsWhileAMouseButtonIsHeld() {
    showWithFocusOn(w->search);
    // The button goes down on the label, which leaves the keyboard focus in the search field.
    QTest::mousePress(w->windowHandle(), Qt::LeftButton, {}, windowPosOf(w->label));
    // Checks the precondition: the application must know of the held button before the key is
    // sent.
    QCOMPARE(QGuiApplication::mouseButtons(), Qt::LeftButton);
    QTest::keyClick(w->windowHandle(), Qt::Key_F5);
    QCOMPARE(w->runs(), QStringList{});
    QVERIFY(w->log.contains(Fixture::keyEntry("search", "press", Qt::Key_F5)));
    QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, {}, windowPosOf(w->label));
    // The same key works again after the release, so the held button was what kept the command
    // from running. The release also leaves no button down for the tests that follow.
    QTest::keyClick(w->windowHandle(), Qt::Key_F5);
    QCOMPARE(w->runs(), QStringList{"run OtwrzplikMP31Click"});
  }

  // The dialog's parent carries the menu; the dialog, a window of its own, does not.
  void nothingRunsFromADialog() {
    showWithFocusOn(w->search);
    QDialog dialog(w);
    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName("dialog edit");
    // The window's filter watches the dialog's field too, so its keys land in the same log.
    edit->installEventFilter(w);
    (new QVBoxLayout(&dialog))->addWidget(edit);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    edit->setFocus();
    QTest::keyClick(dialog.windowHandle(), Qt::Key_F5);
    QTest::keyClick(dialog.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w->runs(), QStringList{});
    QVERIFY(w->log.contains(Fixture::keyEntry("dialog edit", "press", Qt::Key_F5)));
    QVERIFY(w->log.contains(Fixture::keyEntry("dialog edit", "press", Qt::Key_A)));
  }

  // One press and two auto-repeats must give three runs and a single release. The events are sent
  // one by one because keyClick() would send a release after each press.
  void heldKeyRepeatsItsCommand() {
    showWithFocusOn(w->list);
    QWindow *win = w->windowHandle();
    qt_handleKeyEvent(win, QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier);
    // The last argument marks the event as an auto-repeat.
    qt_handleKeyEvent(win, QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier, QString(), true);
    qt_handleKeyEvent(win, QEvent::KeyPress, Qt::Key_F7, Qt::NoModifier, QString(), true);
    qt_handleKeyEvent(win, QEvent::KeyRelease, Qt::Key_F7, Qt::NoModifier);
    QCOMPARE(w->runs(), QStringList(3, QStringLiteral("run Odtwarzaj1Click")));
    QCOMPARE(w->log.filter(Fixture::keyEntry("list", "release", Qt::Key_F7)).size(), 1);
  }

  // A match whose item is disabled runs nothing, yet the key is still taken: the press is missing
  // from the field's log and the release is there. The shortcut 0x4044 is Ctrl's 0x4000 plus 0x44
  // for D.
  void disabledMatchStillConsumesTheKey() {
    // A separate window with a menu of its own, so that the fixture's menu plays no part. Its
    // field still reports to the fixture's log.
    QWidget other;
    auto *edit = new QLineEdit(&other);
    edit->setObjectName("edit");
    edit->installEventFilter(w);
    int count = 0;
    MenuItem disabled = item("d", 0x4044, {}, false);
    disabled.onClick = [&count] { ++count; };
    PopupMenu menu({disabled});
    menu.attachTo(edit);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    edit->setFocus();
    QTest::keyClick(other.windowHandle(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(count, 0);
    QVERIFY(!w->log.contains(Fixture::keyEntry("edit", "press", Qt::Key_D)));
    QVERIFY(w->log.contains(Fixture::keyEntry("edit", "release", Qt::Key_D)));
  }

  void rightReleaseOpensTheMenu_data() {
    QTest::addColumn<QString>("pressOn");
    QTest::addColumn<QPoint>("releaseOffset");  // from the press point
    QTest::addColumn<QString>("receiver");      // of the release; empty: no menu
    QTest::newRow("line edit") << "search" << QPoint() << "search";
    QTest::newRow("memo's viewport") << "viewport" << QPoint() << "viewport";
    // Released 3 right and 2 down from the press, so the position check below can tell the release
    // point from the press point.
    QTest::newRow("label") << "label" << QPoint(3, 2) << "label";
    QTest::newRow("list's viewport") << "list viewport" << QPoint() << "list viewport";
    // From the search field's centre, about (99, 21) in the window, this offset leads to about
    // (-201, -179), well outside it.
    QTest::newRow("released outside the window") << "search" << QPoint(-300, -200) << "";
  }
  void rightReleaseOpensTheMenu() {
    QFETCH(QString, pressOn);
    QFETCH(QPoint, releaseOffset);
    QFETCH(QString, receiver);
    showWithFocusOn(w->search);
    const QPoint press = windowPosOf(widgetNamed(w, pressOn));
    const QPoint release = press + releaseOffset;
    QTest::mousePress(w->windowHandle(), Qt::RightButton, {}, press);
    QTest::mouseRelease(w->windowHandle(), Qt::RightButton, {}, release);
    QMenu *menu = w->menu->menu();
    if (receiver.isEmpty()) {
      // The absence of a menu cannot be polled for, so the test gives a late one some time to
      // appear.
      QTest::qWait(50);
      QVERIFY(!menu->isVisible());
      QVERIFY(!w->log.contains("menu shown"));
      return;
    }
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(QApplication::activePopupWidget(), menu);  // no toolkit context menu
    // The menu opens with its top left corner at the release point in screen coordinates.
    QCOMPARE(menu->geometry().topLeft(), w->mapToGlobal(release));
    QCoreApplication::processEvents();
    const QStringList releases = w->log.filter("mouse release");
    QVERIFY(!releases.isEmpty());
    // Only the first release entry is compared: a mouse event that a widget ignores goes on to its
    // parent, which is watched as well and adds its own entry.
    QCOMPARE(releases.first(), receiver + " mouse release");
    // The menu must come after the release has been dealt with, so no release entry may follow
    // "menu shown".
    QCOMPARE(w->log.last(), "menu shown");
    QCOMPARE(w->log.count("menu shown"), 1);

    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_VERIFY(!menu->isVisible());
    // Leaves time for a command that would wrongly follow after closing the menu with Esc.
    QTest::qWait(20);
    QCOMPARE(w->runs(), QStringList{});
  }

  // With the menu open the keys go to the menu, and the shortcuts must not run behind it. F5
  // belongs to a shown item and Ctrl+Z to a hidden one.
  void keysDoNothingWhileTheMenuIsOpen() {
    showWithFocusOn(w->search);
    w->menu->popup(w->mapToGlobal(QPoint(20, 20)));
    QTRY_COMPARE(QApplication::activePopupWidget(), w->menu->menu());
    QTest::keyClick(w->menu->menu(), Qt::Key_F5);
    QTest::keyClick(w->menu->menu(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->runs(), QStringList{});
    // Closes the popup, which would otherwise keep taking the keyboard and mouse input.
    w->menu->menu()->hide();
  }

  void choosingRunsOnceAfterTheMenuCloses_data() {
    QTest::addColumn<bool>("mouse");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("handler");
    QTest::newRow("click") << true << QList<int>{} << "Odtwarzaj1Click";
    // The arrows skip separators: three times Down goes to open, play and stop.
    QTest::newRow("keyboard") << false << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}
                              << "Zatrzymaj1Click";
    // Up from nothing selected goes to the last item, colour, and a second Up to fonts. Right
    // opens the submenu on its first entry, and two times Down leads to the third, the text
    // fields' font.
    QTest::newRow("sub-item") << false
                              << QList<int>{Qt::Key_Up, Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down,
                                            Qt::Key_Return}
                              << "Zmieczcionkpltekstowych1Click";
  }
  void choosingRunsOnceAfterTheMenuCloses() {
    QFETCH(bool, mouse);
    QFETCH(QList<int>, keys);
    QFETCH(QString, handler);
    showWithFocusOn(w->search);
    QMenu *menu = w->menu->menu();
    w->menu->popup(w->mapToGlobal(QPoint(20, 20)));
    QTRY_COMPARE(QApplication::activePopupWidget(), menu);
    if (mouse) {
      // Index 2 is play: the separator after the first item counts as an action.
      const QPoint at = menu->actionGeometry(menu->actions().at(2)).center();
      QTest::mouseMove(menu->windowHandle(), at);
      QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, at);
    }
    // The active popup is asked for again before each key, because after Right it is the submenu
    // that must receive the rest.
    for (int key : keys)
      QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(key));
    QTRY_COMPARE(w->runs(), QStringList{"run " + handler});
    QVERIFY(!menu->isVisible());
    // Read from the flag the handler set while it ran; that the menu is closed now would not show
    // that it was closed then.
    QVERIFY(!w->menuOpenAtRun);
    // A second run of the same command would arrive late, so the count is checked again after a
    // short wait.
    QTest::qWait(20);
    QCOMPARE(w->runs().size(), 1);
  }
};

QTEST_MAIN(TestPopupMenu)
#include "tst_popupmenu.moc"
