#pragma once
// The main window's one popup menu and its keyboard shortcuts.
//
// Items form a fixed tree. A ShortCut number is the key's virtual-key code in the low byte
// plus 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt (0: none). Shortcuts of hidden items work too.
//
// ShortcutDispatch filters the application's events: for a key press it builds the ShortCut
// number, walks from the focused widget up its parents, and runs the first item (depth
// first, hidden ones included) of the first attached menu that matches; the key is then
// consumed. Nothing matches while a left press on a control is held (the mouse capture) or a
// popup or dialog is active.
// It also opens the menu at the pointer when the right button is released over a widget
// that carries it, after that widget has had its release; and at the focused control when the
// menu key or Shift+F10 is pressed in one that carries it.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QMenu;
class QWidget;
class QKeyEvent;

struct MenuItem {
  QString name;     // component name, e.g. "Nowy1"
  QString caption;  // "-" for a separator
  int shortCut = 0;
  bool shown = true;
  bool enabled = true;
  std::function<void()> onClick;  // empty for separators and sub-menus
  std::vector<MenuItem> items;    // sub-items
};

class PopupMenu : public QObject {
  Q_OBJECT
public:
  PopupMenu(std::vector<MenuItem> items, QObject *parent = nullptr);
  ~PopupMenu() override;

  const std::vector<MenuItem> &items() const { return root; }
  // The chain from the root down to the first item with this shortcut, or empty.
  std::vector<const MenuItem *> findShortCut(int shortCut) const;
  // Runs the chain: each item must be enabled; the last one's handler runs.
  static void run(const std::vector<const MenuItem *> &chain);

  // The menu as shown (shown items only, each shortcut in the right column as its action's).
  QMenu *menu() const { return qmenu; }
  void popup(const QPoint &globalPos);
  void closeMenu();

  // Attaches the menu to a widget (its "PopupMenu" property) and keeps the toolkit's own
  // context menu off it, so that the right button's press and release reach the widget.
  void attachTo(QWidget *w);
  static PopupMenu *of(const QWidget *w);

  // Keys for commands that have a picture button but no menu item, so that the keyboard
  // reaches them too; they act where the menu's shortcuts act and are never shown.
  void setKeyCommands(std::vector<std::pair<int, std::function<void()>>> commands);
  const std::function<void()> *keyCommand(int shortCut) const;

private:
  void addItems(QMenu *to, const std::vector<MenuItem> &items,
                std::vector<const MenuItem *> chain);

  std::vector<MenuItem> root;
  std::vector<std::pair<int, std::function<void()>>> keyCommands;
  QMenu *qmenu;
  std::vector<QPointer<QWidget>> attached;
};

// The handlers behind the main window's menu items; an empty one does nothing.
struct MainCommands {
  std::function<void()> OtwrzplikMP31Click, Odtwarzaj1Click, Zatrzymaj1Click;
  std::function<void()> Zmieczcionk1Click, Zmienczcionklisty1Click, Zmieczcionkpltekstowych1Click,
      Zmieczcionkwywietlaczy1Click, Zmiekolorta1Click;
  std::function<void()> _NOWYClick, _ZAPISZClick, _USUNClick, Zaznaczwszystko1Click, Pomoc1Click;
};
// The fourteen top-level items of PopupMenu1 (with the font sub-menu), in menu order.
std::vector<MenuItem> PopupMenu1Items(const MainCommands &c);

// The ShortCut number of a key event, or 0 for a key that has no virtual-key code here.
int ShortCutOf(const QKeyEvent *e);
// A shortcut's key name as the help page writes it ("F5", "Ctrl+N").
QString ShortCutText(int shortCut);

class ShortcutDispatch : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
private:
  // A left press on one of the program's controls that is still held: a control hidden or gone
  // since (a dialog closed on a double-click) holds nothing.
  bool captured() const;
  bool popupQueued = false;  // a right release already asked for the menu
  QPointer<QWidget> leftPressedOn;
};
