#pragma once
// The program as its user meets it: the real windows on a folder of its own, built by the
// program's own start-up routine, and a user's hands: keys and clicks that travel the window
// system's path (so the shortcut dispatch and the modal blocking see them), and answers
// typed or clicked into the program's dialogs while they are on screen.

#include "clockpanel.h"
#include "dialogresult.h"
#include "entrystore.h"
#include "fields.h"
#include "namelistview.h"
#include "forms.h"
#include "main.h"
#include "picturebutton.h"
#include "popupmenu.h"
#include "skinstyle.h"
#include "wiad.h"
#include "wiad_tn.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace e2e {

// Separator byte of the data file's records ("ě" in Windows-1250).
#define MARK "\xEC"

// How long a test waits for what is bound to happen (the window active, the 2 ms timer bringing
// the counter up to date): the wait ends as soon as it happens, so only a broken build waits
// this long, never a busy machine.
constexpr int Patience = 60000;
constexpr int TimerWait = Patience;

const QString Discard = QStringLiteral("Do tekstu wprowadzono zmiany. Kontynuować?");

// TForm1's controls and parts, found as a user's tools find them: by the component names the
// window gives them (the store by its type).
template <typename T = QWidget>
T *Control(const QWidget &window, const char *name)
{
  T *found = window.findChild<T *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
  if (!found)
    qFatal("the window has no %s named %s", T::staticMetaObject.className(), name);
  return found;
}

inline NameListView *List(const QWidget &w) { return Control<NameListView>(w, "_LISTA"); }
inline MemoEdit *Memo(const QWidget &w) { return Control<MemoEdit>(w, "_TRESC"); }
inline KeyEdit *NameField(const QWidget &w) { return Control<KeyEdit>(w, "_NAZWA"); }
inline KeyEdit *SearchField(const QWidget &w) { return Control<KeyEdit>(w, "_SZUKAJ"); }
inline QLabel *Counter(const QWidget &w) { return Control<QLabel>(w, "_LICZNIK"); }
inline ClockPanel *Clock(const QWidget &w) { return Control<ClockPanel>(w, "_CLOCK"); }
inline QLabel *IndexLabel(const QWidget &w) { return Control<QLabel>(w, "Index"); }
inline QLabel *ModeLabel(const QWidget &w) { return Control<QLabel>(w, "mode"); }
// _NOWY, _ZAPISZ, _USUN, _KOPIUJ, _WYTNIJ, _WKLEJ, _ABOUT, _MINI, _CLOSE.
inline PictureButton *Knob(const QWidget &w, const char *name) { return Control<PictureButton>(w, name); }
inline QTimer *Timer1(const QWidget &w) { return Control<QTimer>(w, "Timer1"); }
inline PopupMenu *Menu(const QWidget &w) { return Control<PopupMenu>(w, "PopupMenu1"); }
inline EntryStore *Store(const QWidget &w)
{
  auto *store = w.findChild<EntryStore *>(QString(), Qt::FindDirectChildrenOnly);
  if (!store)
    qFatal("the window has no entry store");
  return store;
}
// The window as the store sees it: the name field's and the memo's text.
inline EntryView &View(TForm1 &w) { return w; }
inline const EntryView &View(const TForm1 &w) { return w; }

// The data file made a symlink to a file of this name beside it, in the same folder.
struct LinkedTo {
  QString target;
};

// A program folder with a data file (or none), and the windows started on it.
class Program {
public:
  explicit Program(const QByteArray &data, bool withFile = true,
                   Player::ThreadStarter startThread = Player::StartThread)
  {
    if (withFile)
      writeFile(data);
    forms = std::make_unique<Forms>(dir.path(), std::move(startThread));
    window = &forms->main();
  }
  Program(const QByteArray &data, const LinkedTo &link)
  {
    const QString target = dir.filePath(link.target);
    QFile f(target);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !QFile::link(target, filePath()))
      qFatal("cannot make the test's linked data file");
    f.close();
    forms = std::make_unique<Forms>(dir.path(), Player::StartThread);
    window = &forms->main();
  }

  TForm1 &w() { return *window; }
  QString dirPath() const { return dir.path(); }
  QString filePath() const { return dir.filePath(QStringLiteral("Vorlyx.DAT")); }
  QByteArray fileBytes() const
  {
    QFile f(filePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
  }
  void writeFile(const QByteArray &data) const
  {
    QFile f(filePath());
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
      qFatal("cannot write the test's data file");
  }
  // Shown and active, as after start: the search field has the focus.
  bool show()
  {
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window, Patience);
  }

private:
  QTemporaryDir dir;
  std::unique_ptr<Forms> forms;
  TForm1 *window = nullptr;
};

// The text a key press carries on a desktop keyboard: control characters for Ctrl+letter,
// none for function keys.
inline QString KeyText(Qt::Key key, Qt::KeyboardModifiers mods)
{
  if (key >= Qt::Key_A && key <= Qt::Key_Z) {
    if (mods & Qt::ControlModifier)
      return QString(QChar(key - Qt::Key_A + 1));
    return QString(QChar(mods & Qt::ShiftModifier ? key : key + ('a' - 'A')));
  }
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return QString(QChar(key));
  switch (key) {
  case Qt::Key_Return:
  case Qt::Key_Enter: return QStringLiteral("\r");
  case Qt::Key_Backspace: return QStringLiteral("\b");
  case Qt::Key_Escape: return QStringLiteral("\x1b");
  case Qt::Key_Tab: return QStringLiteral("\t");
  case Qt::Key_Space: return QStringLiteral(" ");
  case Qt::Key_Delete: return QStringLiteral("\x7f");
  default: return {};
  }
}

// A key typed into whatever window has the keyboard focus, as the keyboard would send it.
inline void PressInFocus(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
  QTest::sendKeyEvent(QTest::Click, QGuiApplication::focusWindow(), key, KeyText(key, mods), mods);
}

// A key typed while `field` has the focus.
inline void Press(QWidget *field, Qt::Key key, Qt::KeyboardModifiers mods = {})
{
  if (QApplication::focusWidget() != field)
    field->setFocus(Qt::OtherFocusReason);
  QTest::sendKeyEvent(QTest::Click, field->window()->windowHandle(), key, KeyText(key, mods), mods);
}

// Text typed while `field` has the focus, one key per character; "\n" is Enter, "\t" Tab,
// "\b" Backspace.
inline void Type(QWidget *field, const QString &text)
{
  if (QApplication::focusWidget() != field)
    field->setFocus(Qt::OtherFocusReason);
  QWindow *window = field->window()->windowHandle();
  for (const QChar c : text) {
    if (c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\b')) {
      const Qt::Key key = c == QLatin1Char('\n') ? Qt::Key_Return
                          : c == QLatin1Char('\t') ? Qt::Key_Tab
                                                    : Qt::Key_Backspace;
      QTest::sendKeyEvent(QTest::Click, window, key, KeyText(key, {}), {});
      continue;
    }
    const bool capital = c.isUpper();
    const int key = c.toUpper().unicode();
    QTest::sendKeyEvent(QTest::Click, window, Qt::Key(key), QString(c),
                        capital ? Qt::ShiftModifier : Qt::NoModifier);
  }
}

// Empties a one-line field with the keys a user would use.
inline void EmptyField(QLineEdit *field)
{
  Press(field, Qt::Key_End);
  Press(field, Qt::Key_Home, Qt::ShiftModifier);
  Press(field, Qt::Key_Delete);
}

// A mouse click through the window, at a point of `target` (its centre by default).
inline void Click(QWidget *target, Qt::MouseButton button = Qt::LeftButton, QPoint at = {})
{
  if (at.isNull())
    at = target->rect().center();
  QWidget *top = target->window();
  QTest::mouseClick(top->windowHandle(), button, {}, target->mapTo(top, at));
}

// Where a list item is drawn, in the list's viewport.
inline QPoint ItemCentre(const TForm1 &w, int row)
{
  return List(w)->visualRect(List(w)->model()->index(row, 0)).center();
}

inline int RowOf(const TForm1 &w, const QString &name)
{
  const QAbstractItemModel *m = List(w)->model();
  for (int row = 0; row < m->rowCount(); ++row)
    if (m->index(row, 0).data().toString() == name)
      return row;
  return -1;
}

inline void ClickItem(TForm1 &w, const QString &name, Qt::MouseButton button = Qt::LeftButton)
{
  const int row = RowOf(w, name);
  if (row < 0)
    qFatal("no list item %s", qPrintable(name));
  Click(List(w)->viewport(), button, ItemCentre(w, row));
}

inline QString SelectedName(const TForm1 &w)
{
  const QModelIndexList rows = List(w)->selectionModel()->selectedRows();
  return rows.isEmpty() ? QString() : rows.front().data().toString();
}

inline QStringList ListNames(const TForm1 &w)
{
  QStringList names;
  const QAbstractItemModel *m = List(w)->model();
  for (int row = 0; row < m->rowCount(); ++row)
    names << m->index(row, 0).data().toString();
  return names;
}

// Answers the dialogs while they are on screen, as a user would, and writes each one down:
// - the program's question and message get the next reply (a typed "n" when none is left):
//   "question: <text>", "message: <text>";
// - the file dialog gets the next of `fileNames` typed into its name field and Return, or Esc
//   when none is left: "file dialog: <title>";
// - the standard error box gets OK: "error: <title>: <text>".
class Dialogs : public QObject {
public:
  enum Reply { TypeT, TypeN, TypeEsc, KnobYes, KnobNo, KnobOk };

  explicit Dialogs(QList<Reply> replies = {}, QStringList fileNames = {})
      : replies(std::move(replies)), fileNames(std::move(fileNames))
  {
    connect(&poll, &QTimer::timeout, this, &Dialogs::look);
    poll.start(5);
  }

  QStringList asked;
  // Runs while each dialog is open, before it is answered.
  std::function<void(QDialog *)> whileOpen;

private:
  void look()
  {
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!busy && !dialog && refocus) {
      // The file dialog hands the activation back only once its own loop has ended.
      refocus = false;
      if (QGuiApplication::platformName() == QLatin1String("offscreen") && Form1)
        Form1->activateWindow();
    }
    if (busy || !dialog || !dialog->isVisible())
      return;
    busy = true;
    if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
      answerFileDialog(files);
      refocus = true;
    } else if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
      answerErrorBox(box);
    } else {
      answerOwnDialog(dialog);
    }
    // A desktop's window manager gives the focus back to the main window; offscreen has none.
    if (QGuiApplication::platformName() == QLatin1String("offscreen") && Form1 &&
        !Form1->isActiveWindow())
      Form1->activateWindow();
    busy = false;
  }

  void answerFileDialog(QFileDialog *dialog)
  {
    asked << QStringLiteral("file dialog: ") + dialog->windowTitle();
    if (!QTest::qWaitForWindowActive(dialog, Patience))
      asked << QStringLiteral("(it never became the active window)");
    if (whileOpen)
      whileOpen(dialog);
    if (!dialog->isVisible())
      return;
    if (fileNames.isEmpty()) {
      QTest::keyClick(dialog, Qt::Key_Escape);
    } else {
      // Offscreen, the dialog takes a typed name and Return, not accept() after selectFile().
      auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
      if (!edit) {
        asked << QStringLiteral("(no file name field)");
        dialog->reject();
        return;
      }
      // The dialog selects the remembered file once its folder has loaded, in the background;
      // a name typed before that would lose to it.
      auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
      if (view && !edit->text().isEmpty() && QFileInfo::exists(dialog->directory().filePath(edit->text())))
        if (!QTest::qWaitFor([view] { return view->selectionModel()->hasSelection(); }, Patience))
          asked << QStringLiteral("(the remembered file was never selected)");
      // Typing goes where the user clicked: the name field, which must hold the focus for the
      // typed name to replace the selected file.
      dialog->activateWindow();
      edit->setFocus(Qt::MouseFocusReason);
      if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }, Patience))
        asked << QStringLiteral("(the name field never got the focus)");
      edit->setText(fileNames.takeFirst());
      QTest::keyClick(edit, Qt::Key_Return);
    }
    if (dialog->isVisible()) {
      asked << QStringLiteral("(the reply did not close it)");
      dialog->reject();
    }
  }

  void answerErrorBox(QMessageBox *box)
  {
    const bool standard = box->icon() == QMessageBox::Critical &&
                          box->standardButtons() == QMessageBox::Ok;
    asked << QStringLiteral("error: %1: %2").arg(box->windowTitle(), box->text()) +
                 (standard ? QString() : QStringLiteral(" (not the standard error box)"));
    if (whileOpen)
      whileOpen(box);
    if (box->isVisible())
      box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->done(QMessageBox::Ok);
  }

  void answerOwnDialog(QDialog *dialog)
  {
    const bool question = dialog == Form3;
    const QLabel *label = question ? Form3->Label1 : Form2 ? Form2->Label1 : nullptr;
    asked << (question ? QStringLiteral("question: ") : QStringLiteral("message: ")) +
                 (label ? label->text() : QString());
    // The window manager activates it a moment after it is shown.
    if (!QTest::qWaitForWindowActive(dialog, Patience))
      asked << QStringLiteral("(it never became the active window)");
    if (whileOpen)
      whileOpen(dialog);
    if (dialog->isVisible())
      reply(dialog, replies.isEmpty() ? TypeN : replies.takeFirst());
    if (dialog->isVisible()) {
      asked << QStringLiteral("(the reply did not close it)");
      dialog->done(ResultClosed);
    }
  }

  void reply(QDialog *dialog, Reply r)
  {
    QWindow *window = dialog->windowHandle();
    PictureButton *knob = nullptr;
    switch (r) {
    case TypeT: QTest::keyClick(window, Qt::Key_T); return;
    case TypeN: QTest::keyClick(window, Qt::Key_N); return;
    case TypeEsc: QTest::keyClick(window, Qt::Key_Escape); return;
    case KnobYes: knob = dialog == Form3 ? Form3->AnimatedImage1 : nullptr; break;
    case KnobNo: knob = dialog == Form3 ? Form3->_OK : nullptr; break;
    case KnobOk: knob = dialog == Form2 ? Form2->_OK : nullptr; break;
    }
    if (!knob) {
      asked << QStringLiteral("(no such knob here)");
      return;
    }
    QTest::mouseClick(window, Qt::LeftButton, {}, knob->geometry().center());
  }

  QList<Reply> replies;
  QStringList fileNames;
  QTimer poll;
  bool busy = false;
  bool refocus = false;
};

}  // namespace e2e
