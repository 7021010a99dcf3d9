// The real pointer on the real program: a file double-clicked in the F5 dialog, which closes on
// the second press and so never sees its release, leaves every shortcut working.
//
// Runs on Xvfb; the pointer is xdotool's.

#include "e2e_fixture.h"
#include "xdotool.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QScreen>

using namespace e2e;

namespace {

const QByteArray TwoEntries = "Alfa" MARK "a1" MARK "\r\n"
                              "Beta" MARK "b1" MARK "\r\n";

// Stands in for the desktop: keeps the URLs it is asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QStringList files;
public slots:
  void open(const QUrl &url) { files << QFileInfo(url.toLocalFile()).fileName(); }
};

// The play routine held running by hand: a start finds it busy and makes no thread, so no sound
// is needed.
struct HeldPlay {
  HeldPlay() { Player::request().Busy.store(1); }
  ~HeldPlay() { Player::request().Busy.store(0); }
};

// A double-click on the file's row of the dialog's list, with the real pointer.
bool doubleClickFile(QFileDialog *dialog, const QString &name)
{
  // The list or the detail view, whichever the dialog shows.
  QAbstractItemView *view = nullptr;
  for (auto *v : dialog->findChildren<QAbstractItemView *>())
    if (v->isVisible() && (v->objectName() == QLatin1String("listView") || v->objectName() == QLatin1String("treeView")))
      view = v;
  if (!view)
    return false;
  QModelIndex row;
  // The folder loads in the background.
  const bool listed = QTest::qWaitFor([&] {
    const QAbstractItemModel *m = view->model();
    for (int i = 0; i < m->rowCount(view->rootIndex()); ++i)
      if (m->index(i, 0, view->rootIndex()).data().toString() == name)
        row = m->index(i, 0, view->rootIndex());
    return row.isValid();
  }, Patience);
  if (!listed)
    return false;
  view->scrollTo(row);
  // The row laid out where it will be clicked, and the dialog in the screen's top left corner,
  // where it was moved: the window manager moves it a moment later, its frame or its inside.
  const bool placed = QTest::qWaitFor([&] {
    return view->indexAt(view->visualRect(row).center()) == row &&
           QRect(0, 0, 40, 40).contains(dialog->geometry().topLeft());
  }, Patience);
  if (!placed)
    return false;
  const QPoint at = view->viewport()->mapToGlobal(view->visualRect(row).center());
  // A hand's double-click: the second press held a moment, and the dialog gone before its release.
  if (!xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.2", "click", "1",
                "sleep", "0.05", "mousedown", "1", "sleep", "0.15", "mouseup", "1"}))
    return false;
  // The X server's events may come after xdotool has ended.
  return QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, Patience);
}

}  // namespace

class TestE2ePointer : public QObject {
  Q_OBJECT
private slots:
  void shortcutsAfterADoubleClickedFile();
};

// The keys typed after the double-click, each in the name field, and what each must have done.
void TestE2ePointer::shortcutsAfterADoubleClickedFile()
{
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  const QSize screen = w.screen()->geometry().size();
  const QPoint corner(screen.width() - w.width(), screen.height() - w.height());
  w.move(corner);
  QTRY_COMPARE_WITH_TIMEOUT(w.pos(), corner, Patience);
  const QString mp3 = QDir(p.dirPath()).filePath(QStringLiteral("muzyka.mp3"));
  {
    QFile f(mp3);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write("no MP3 here") > 0);
  }
  HeldPlay held;
  UrlCatcher desktop;
  Dialogs dialogs;
  bool clicked = false;
  dialogs.whileOpen = [&](QDialog *dialog) {
    if (auto *files = qobject_cast<QFileDialog *>(dialog)) {
      // On a desktop the dialog often lies beside the main window: the release then goes to
      // whatever is under the pointer, here the bare screen, and the program never hears of it.
      files->move(0, 0);
      files->setDirectory(p.dirPath());
      clicked = doubleClickFile(files, QStringLiteral("muzyka.mp3"));
    }
  };
  Press(SearchField(w), Qt::Key_F5);
  QVERIFY(clicked);
  QCOMPARE(w.mp3FileName(), mp3);
  QVERIFY(w.playRequested());
  // The window manager gives the main window the focus back; on a slow machine it may leave it
  // on nothing, so it is asked as a pager would ask (no pointer event, so Qt's button state stays).
  if (!QTest::qWaitFor([&] { return w.isActiveWindow(); }, 5000))
    QVERIFY(xdotool({"windowactivate", QString::number(w.winId())}));
  QTRY_VERIFY_WITH_TIMEOUT(w.isActiveWindow(), Patience);
  if (QGuiApplication::mouseButtons() == Qt::NoButton)
    qInfo("Qt saw the double-click's release: the case shows less than it could");

  struct Key {
    const char *typed;  // as xdotool names it
    std::function<QString()> effect;
    QString expected;
  };
  const auto playing = [&] { return w.playRequested() ? QStringLiteral("playing") : QStringLiteral("stopped"); };
  const Key keys[] = {
      {"F8", playing, "stopped"},
      {"F7", playing, "playing"},
      {"ctrl+u",
       [&] {
         return dialogs.asked.value(1) + QStringLiteral(", name '%1'").arg(NameField(w)->text()) +
                (QApplication::activeModalWidget() ? QStringLiteral(", still open") : QString());
       },
       QStringLiteral("question: Skasować \"Alfa\"?, name 'Alfa'")},
      {"ctrl+a", [&] { return QStringLiteral("memo selection '%1'").arg(Memo(w)->textCursor().selectedText()); },
       "memo selection 'a1\u2029'"},
      {"F1", [&] { return desktop.files.join(", "); }, "pomoc.htm"},
      {"ctrl+n", [&] { return QStringLiteral("name '%1'").arg(NameField(w)->text()); }, "name 'Nienazwany'"},
  };
  for (const Key &key : keys) {
    NameField(w)->setFocus(Qt::OtherFocusReason);
    QVERIFY(xdotool({"key", QLatin1String(key.typed)}));
    // Each changes what the one before left; the key's events may come after xdotool has ended.
    QTRY_COMPARE_WITH_TIMEOUT(key.effect(), key.expected, Patience);
  }
}

QTEST_MAIN(TestE2ePointer)
#include "tst_e2e_pointer.moc"
