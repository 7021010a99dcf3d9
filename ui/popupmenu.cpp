#include "popupmenu.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QVariant>

namespace {

const char *const MenuProperty = "PopupMenu";
const char *const OwnMenuProperty = "PopupMenuShown";  // on the QMenus that show a PopupMenu

enum : int { ShiftBit = 0x2000, CtrlBit = 0x4000, AltBit = 0x8000 };

MenuItem command(const char *name, const char *caption, int shortCut, bool shown,
                 const std::function<void()> &onClick) {
  MenuItem m;
  m.name = QString::fromUtf8(name);
  m.caption = QString::fromUtf8(caption);
  m.shortCut = shortCut;
  m.shown = shown;
  m.onClick = onClick;
  return m;
}

MenuItem separator(const char *name, bool shown) {
  return command(name, "-", 0, shown, {});
}

bool isSeparator(const MenuItem &m) { return m.caption == QLatin1String("-"); }

// Depth first in menu order; the chain is left holding the path to the match.
bool find(const std::vector<MenuItem> &items, int shortCut, std::vector<const MenuItem *> &chain) {
  for (const MenuItem &m : items) {
    chain.push_back(&m);
    if (m.shortCut == shortCut || find(m.items, shortCut, chain))
      return true;
    chain.pop_back();
  }
  return false;
}

int virtualKey(int key) {
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return key;  // Qt uses the same codes here
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return 0x70 + (key - Qt::Key_F1);
  switch (key) {
  case Qt::Key_Backspace: return 0x08;
  case Qt::Key_Tab:
  case Qt::Key_Backtab: return 0x09;  // Shift+Tab arrives as Backtab
  case Qt::Key_Return:
  case Qt::Key_Enter: return 0x0D;
  case Qt::Key_Escape: return 0x1B;
  case Qt::Key_Space: return 0x20;
  case Qt::Key_PageUp: return 0x21;
  case Qt::Key_PageDown: return 0x22;
  case Qt::Key_End: return 0x23;
  case Qt::Key_Home: return 0x24;
  case Qt::Key_Left: return 0x25;
  case Qt::Key_Up: return 0x26;
  case Qt::Key_Right: return 0x27;
  case Qt::Key_Down: return 0x28;
  case Qt::Key_Insert: return 0x2D;
  case Qt::Key_Delete: return 0x2E;
  default: return 0;
  }
}

// The Qt key of a virtual-key code, or 0.
int qtKey(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
    return vk;
  if (vk >= 0x70 && vk <= 0x87)
    return Qt::Key_F1 + (vk - 0x70);
  if (vk == 0x20)
    return Qt::Key_Space;
  for (int key = Qt::Key_Escape; key <= Qt::Key_Direction_R; ++key)
    if (virtualKey(key) == vk)
      return key;
  return 0;
}

QKeySequence keySequenceOf(int shortCut) {
  const int key = qtKey(shortCut & 0xFF);
  if (!key)
    return {};
  Qt::KeyboardModifiers mods;
  mods.setFlag(Qt::ShiftModifier, shortCut & ShiftBit);
  mods.setFlag(Qt::ControlModifier, shortCut & CtrlBit);
  mods.setFlag(Qt::AltModifier, shortCut & AltBit);
  return QKeySequence(QKeyCombination(mods, Qt::Key(key)));
}

QString keyName(int vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
    return QString(QChar(vk));
  if (vk >= 0x70 && vk <= 0x87)
    return QStringLiteral("F%1").arg(vk - 0x70 + 1);
  switch (vk) {
  case 0x08: return QStringLiteral("BkSp");
  case 0x09: return QStringLiteral("Tab");
  case 0x0D: return QStringLiteral("Enter");
  case 0x1B: return QStringLiteral("Esc");
  case 0x20: return QStringLiteral("Space");
  case 0x21: return QStringLiteral("PgUp");
  case 0x22: return QStringLiteral("PgDn");
  case 0x23: return QStringLiteral("End");
  case 0x24: return QStringLiteral("Home");
  case 0x25: return QStringLiteral("Left");
  case 0x26: return QStringLiteral("Up");
  case 0x27: return QStringLiteral("Right");
  case 0x28: return QStringLiteral("Down");
  case 0x2D: return QStringLiteral("Ins");
  case 0x2E: return QStringLiteral("Del");
  default: return {};
  }
}

// The first menu attached to w or to a parent of it within its window: dialogs are
// windows of their own and carry no menu, whatever their parent carries.
PopupMenu *menuFor(QWidget *w) {
  for (; w; w = w->parentWidget()) {
    if (PopupMenu *m = PopupMenu::of(w))
      return m;
    if (w->isWindow())
      break;
  }
  return nullptr;
}

// The keys that open the menu from the keyboard, as desktops have them.
bool opensMenu(const QKeyEvent *e) {
  const Qt::KeyboardModifiers mods =
      e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return (e->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
         (e->key() == Qt::Key_F10 && mods == Qt::ShiftModifier);
}

// Where the keyboard's menu opens, on the screen: under the text cursor of a field or the current
// row of a list, or in the middle of another control.
QPoint menuSpot(QWidget *w) {
  QRect spot;
  if (auto *view = qobject_cast<QAbstractItemView *>(w))
    spot = view->visualRect(view->currentIndex()).translated(view->viewport()->pos());
  else if (w->testAttribute(Qt::WA_InputMethodEnabled))
    spot = w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  spot = spot.intersected(w->rect());
  return w->mapToGlobal(spot.isEmpty() ? w->rect().center() : spot.bottomLeft());
}

std::vector<const MenuItem *> matchFor(QWidget *w, int shortCut) {
  for (; w; w = w->parentWidget()) {
    if (PopupMenu *m = PopupMenu::of(w)) {
      auto chain = m->findShortCut(shortCut);
      if (!chain.empty())
        return chain;
    }
    if (w->isWindow())
      break;
  }
  return {};
}

}  // namespace

PopupMenu::PopupMenu(std::vector<MenuItem> items, QObject *parent)
    : QObject(parent), root(std::move(items)), qmenu(new QMenu(qobject_cast<QWidget *>(parent))) {
  // The parent widget may delete the menu first when the window goes.
  connect(qmenu, &QObject::destroyed, this, [this] { qmenu = nullptr; });
  qmenu->setProperty(OwnMenuProperty, true);
  qmenu->setAccessibleName(QStringLiteral("Menu"));
  addItems(qmenu, root, {});
}

PopupMenu::~PopupMenu() {
  for (const QPointer<QWidget> &w : attached)
    if (w && of(w) == this)
      w->setProperty(MenuProperty, QVariant());
  delete qmenu;
}

void PopupMenu::addItems(QMenu *to, const std::vector<MenuItem> &items,
                         std::vector<const MenuItem *> chain) {
  for (const MenuItem &m : items) {
    if (!m.shown)
      continue;
    if (isSeparator(m)) {
      to->addSeparator();
      continue;
    }
    QString text = m.caption;
    text.replace(QLatin1Char('&'), QLatin1String("&&"));  // no mnemonics
    chain.push_back(&m);
    if (!m.items.empty()) {
      QMenu *sub = to->addMenu(text);
      sub->setProperty(OwnMenuProperty, true);
      sub->setAccessibleName(m.caption);
      sub->setEnabled(m.enabled);
      addItems(sub, m.items, chain);
    } else {
      QAction *a = to->addAction(text);
      // The key in the menu's shortcut column, kept out of the caption that screen readers read
      // as the item's name.
      // Only the dispatch runs it: with the menu closed its actions are out of Qt's reach, and
      // while it is open the dispatch keeps the keys for the menu itself.
      if (m.shortCut) {
        a->setShortcut(keySequenceOf(m.shortCut));
        a->setShortcutVisibleInContextMenu(true);
      }
      a->setEnabled(m.enabled);
      // Queued: the handler runs once the menu has closed and its mouse or key event is over.
      // A screen reader's press triggers the item with the menu still open: it closes first.
      connect(a, &QAction::triggered, this, [this, chain] {
        closeMenu();
        run(chain);
      }, Qt::QueuedConnection);
    }
    chain.pop_back();
  }
}

std::vector<const MenuItem *> PopupMenu::findShortCut(int shortCut) const {
  std::vector<const MenuItem *> chain;
  if (shortCut != 0)
    find(root, shortCut, chain);
  return chain;
}

void PopupMenu::run(const std::vector<const MenuItem *> &chain) {
  for (const MenuItem *m : chain)
    if (!m->enabled)
      return;
  if (!chain.empty() && chain.back()->onClick)
    chain.back()->onClick();
}

void PopupMenu::closeMenu() {
  // From the innermost open sub-menu out.
  while (QWidget *open = QApplication::activePopupWidget()) {
    if (!open->property(OwnMenuProperty).toBool())
      break;
    open->close();
  }
}

void PopupMenu::popup(const QPoint &globalPos) {
  if (qmenu)
    qmenu->popup(globalPos);
}

void PopupMenu::attachTo(QWidget *w) {
  w->setProperty(MenuProperty, QVariant::fromValue(static_cast<QObject *>(this)));
  w->setContextMenuPolicy(Qt::PreventContextMenu);
  if (auto *area = qobject_cast<QAbstractScrollArea *>(w))
    area->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
  attached.emplace_back(w);
}

PopupMenu *PopupMenu::of(const QWidget *w) {
  return qobject_cast<PopupMenu *>(w->property(MenuProperty).value<QObject *>());
}

std::vector<MenuItem> PopupMenu1Items(const MainCommands &c) {
  MenuItem fonts = command("Zmieczcionk2", "Zmień czcionkę", 0, true, {});
  fonts.items = {
      command("tekstu1", "tekstu", 0, true, c.Zmieczcionk1Click),
      command("listy1", "listy", 0, true, c.Zmienczcionklisty1Click),
      command("pltekstowych1", "pól tekstowych", 0, true, c.Zmieczcionkpltekstowych1Click),
      command("wywietlaczy1", "wyświetlaczy", 0, true, c.Zmieczcionkwywietlaczy1Click),
  };
  return {
      command("OtwrzplikMP31", "Otwórz plik MP3", 116, true, c.OtwrzplikMP31Click),
      separator("N1", true),
      command("Odtwarzaj1", "Odtwarzaj", 118, true, c.Odtwarzaj1Click),
      command("Zatrzymaj1", "Zatrzymaj", 119, true, c.Zatrzymaj1Click),
      separator("N4", true),
      fonts,
      command("Zmiekolorta1", "Zmień kolor tła", 0, true, c.Zmiekolorta1Click),
      separator("N2", false),
      command("Nowy1", "Nowy", 16462, false, c._NOWYClick),
      command("Zapisz1", "Zapisz", 16474, false, c._ZAPISZClick),
      command("Usu1", "Usuń", 16469, false, c._USUNClick),
      command("Zaznaczwszystko1", "Zaznacz wszystko", 16449, false, c.Zaznaczwszystko1Click),
      separator("N3", false),
      command("Pomoc1", "Pomoc", 112, false, c.Pomoc1Click),
  };
}

void PopupMenu::setKeyCommands(std::vector<std::pair<int, std::function<void()>>> commands) {
  keyCommands = std::move(commands);
}

const std::function<void()> *PopupMenu::keyCommand(int shortCut) const {
  for (const auto &[key, command] : keyCommands)
    if (key == shortCut)
      return &command;
  return nullptr;
}

int ShortCutOf(const QKeyEvent *e) {
  const int vk = virtualKey(e->key());
  if (vk == 0)
    return 0;
  const Qt::KeyboardModifiers mods = e->modifiers();
  return vk | (mods & Qt::ShiftModifier ? ShiftBit : 0) | (mods & Qt::ControlModifier ? CtrlBit : 0) |
         (mods & Qt::AltModifier ? AltBit : 0);
}

QString ShortCutText(int shortCut) {
  const QString key = keyName(shortCut & 0xFF);
  if (key.isEmpty())
    return {};
  QString text;
  if (shortCut & ShiftBit)
    text += QLatin1String("Shift+");
  if (shortCut & CtrlBit)
    text += QLatin1String("Ctrl+");
  if (shortCut & AltBit)
    text += QLatin1String("Alt+");
  return text + key;
}

bool ShortcutDispatch::captured() const {
  // Qt's own button state stays "held" when the release went to no window of ours (a dialog
  // that closed on the press), so it alone cannot tell.
  return QWidget::mouseGrabber() ||
         (leftPressedOn && leftPressedOn->isVisible() &&
          (QGuiApplication::mouseButtons() & Qt::LeftButton));
}

bool ShortcutDispatch::eventFilter(QObject *watched, QEvent *event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride &&
      type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
      type != QEvent::MouseButtonRelease)
    return false;
  if (!watched->isWidgetType())
    return false;
  auto *w = static_cast<QWidget *>(watched);

  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) {
    // The capture: a left press on a control, until its release. A press goes up the parents as
    // copies of itself: the first is the control's own.
    if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
      if (type == QEvent::MouseButtonRelease)
        leftPressedOn = nullptr;
      else if (!captured())
        leftPressedOn = w;
    }
    if (type != QEvent::MouseButtonRelease)
      return false;
  }
  if (QWidget *popup = QApplication::activePopupWidget()) {
    // In the open menu keys are the menu's own, never the shortcuts its items show.
    if (type == QEvent::ShortcutOverride && popup->property(OwnMenuProperty).toBool()) {
      event->accept();
      return true;
    }
    return false;
  }

  if (type == QEvent::MouseButtonRelease) {
    auto *me = static_cast<QMouseEvent *>(event);
    if (me->button() != Qt::RightButton || popupQueued)
      return false;
    // A grabbed release may come from outside the window: no menu there.
    const QPoint at = me->globalPosition().toPoint();
    QWidget *top = w->window();
    if (!top->rect().contains(top->mapFromGlobal(at)))
      return false;
    PopupMenu *menu = menuFor(w);
    if (!menu)
      return false;
    // The release propagates to parents as copies of itself: one menu for all of them,
    // opened once the widgets have had their release.
    popupQueued = true;
    QTimer::singleShot(0, this, [this, m = QPointer<PopupMenu>(menu), at] {
      popupQueued = false;
      if (m && !QApplication::activePopupWidget())
        m->popup(at);
    });
    return false;
  }

  // A drag or a click in progress: keys are ordinary input then.
  if (captured())
    return false;
  auto *ke = static_cast<QKeyEvent *>(event);
  if (opensMenu(ke)) {
    PopupMenu *menu = menuFor(w);
    if (!menu)
      return false;
    ke->accept();
    if (type == QEvent::KeyPress && !ke->isAutoRepeat())
      menu->popup(menuSpot(w));
    return true;
  }
  const int shortCut = ShortCutOf(ke);
  const auto chain = matchFor(w, shortCut);
  if (chain.empty()) {
    // Only where no menu item has the key: the items' shortcuts come first.
    PopupMenu *menu = shortCut ? menuFor(w) : nullptr;
    const std::function<void()> *command = menu ? menu->keyCommand(shortCut) : nullptr;
    if (!command)
      return false;
    ke->accept();
    if (type == QEvent::KeyPress && !ke->isAutoRepeat())
      (*command)();
    return true;
  }
  // Claiming the override keeps the widget's own shortcuts (undo, select all) and any
  // QShortcut away from our keys; the press then comes and is consumed below.
  ke->accept();
  if (type == QEvent::KeyPress)
    PopupMenu::run(chain);
  return true;
}
