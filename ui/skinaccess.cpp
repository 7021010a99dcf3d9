#include "skinaccess.h"

#include "clockpanel.h"
#include "picturebutton.h"
#include "wiad.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QTimer>

namespace {

// What a modal dialog keeps from the mouse it keeps from a screen reader's press too: only one
// command of the main window runs at a time.
bool mayPress(const QWidget *w)
{
  const QWidget *modal = QApplication::activeModalWidget();
  return w->isVisible() && w->isEnabled() && (!modal || modal == w->window());
}

// A control that acts on a click. "Press" clicks it once the screen reader's call is answered:
// the command may run a modal dialog, and the caller would wait for its end.
template <typename Control>
class PressAccessible : public QAccessibleWidget {
public:
  PressAccessible(Control *control, QAccessible::Role role) : QAccessibleWidget(control, role) {}

  QStringList actionNames() const override
  {
    QStringList names = QAccessibleWidget::actionNames();
    if (widget()->isEnabled())
      names.prepend(pressAction());
    return names;
  }

  void doAction(const QString &action) override
  {
    if (action != pressAction()) {
      QAccessibleWidget::doAction(action);
      return;
    }
    auto *control = static_cast<Control *>(widget());
    QTimer::singleShot(0, control, [control] {
      if (mayPress(control))
        control->click();
    });
  }
};

// A display panel: static text named by what it shows, which it also gives as read-only text.
// Its changes are not announced.
template <typename Panel>
class DisplayAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
  explicit DisplayAccessible(Panel *panel) : QAccessibleWidget(panel, QAccessible::StaticText) {}

  QString text(QAccessible::Text t) const override
  {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
      return panel()->shownText();
    return QAccessibleWidget::text(t);
  }

  void *interface_cast(QAccessible::InterfaceType t) override
  {
    if (t == QAccessible::TextInterface)
      return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(int startOffset, int endOffset) const override
  {
    const QString shown = panel()->shownText();
    const qsizetype start = qBound(qsizetype(0), qsizetype(startOffset), shown.size());
    const qsizetype end = qBound(start, qsizetype(endOffset), shown.size());
    return shown.mid(start, end - start);
  }
  int characterCount() const override { return int(panel()->shownText().size()); }

  QRect characterRect(int offset) const override
  {
    if (offset < 0 || offset >= characterCount())
      return {};
    const QRect r = panel()->characterRect(offset);
    return QRect(panel()->mapToGlobal(r.topLeft()), r.size());
  }
  int offsetAtPoint(const QPoint &point) const override
  {
    for (int i = 0; i < characterCount(); ++i) {
      if (characterRect(i).contains(point))
        return i;
    }
    return -1;
  }

  QString attributes(int offset, int *startOffset, int *endOffset) const override
  {
    const bool inside = offset >= 0 && offset < characterCount();
    *startOffset = inside ? 0 : -1;
    *endOffset = inside ? characterCount() : -1;
    return {};
  }

  // Nothing to select, no caret, nothing to scroll.
  void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  void scrollToSubstring(int, int) override {}

private:
  Panel *panel() const { return static_cast<Panel *>(widget()); }
};

template <typename T>
T *ofClass(const QString &className, QObject *object)
{
  return className == QLatin1String(T::staticMetaObject.className()) ? qobject_cast<T *>(object) : nullptr;
}

// A window made straight from QWidget, as the main window is: Qt's own factory would make it a
// filler, which screen readers do not take for a window. Popups are not such windows: a menu
// (QMenu is made straight from QWidget too) keeps Qt's menu interface and its items.
QWidget *plainWindow(const QString &className, QObject *object)
{
  auto *w = qobject_cast<QWidget *>(object);
  const QMetaObject *meta = w ? w->metaObject() : nullptr;
  return meta && w->isWindow() && w->windowType() != Qt::Popup && className == QLatin1String(meta->className())
                 && meta->superClass() == &QWidget::staticMetaObject
             ? w
             : nullptr;
}

QAccessibleInterface *skinFactory(const QString &className, QObject *object)
{
  if (QWidget *window = plainWindow(className, object))
    return new QAccessibleWidget(window, QAccessible::Window);
  if (auto *button = ofClass<PictureButton>(className, object))
    return new PressAccessible<PictureButton>(button, QAccessible::Button);
  if (auto *link = ofClass<LinkArea>(className, object))
    return new PressAccessible<LinkArea>(link, QAccessible::Link);
  if (auto *clock = ofClass<ClockPanel>(className, object))
    return new DisplayAccessible<ClockPanel>(clock);
  if (auto *counter = ofClass<CounterPanel>(className, object))
    return new DisplayAccessible<CounterPanel>(counter);
  return nullptr;
}

}  // namespace

void InstallSkinAccess()
{
  static const bool installed = [] {
    QAccessible::installFactory(skinFactory);
    return true;
  }();
  Q_UNUSED(installed);
}
