// The about box and the help command: the box's controls, keys, knob, links and drag; the help
// page's URL from folders whose names a plain "file://" URL would break.

#include "e2e_fixture.h"
#include "fields.h"
#include "info.h"
#include "main.h"
#include "picturebutton.h"
#include "popupmenu.h"
#include "skinstyle.h"
#include "wiad.h"
#include "wiad_tn.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <functional>

using e2e::Knob;
using e2e::SearchField;

namespace {

// Stands in for the desktop: keeps the URLs it is asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  // The handlers belong to the process, not to this object: from here until the destructor,
  // QDesktopServices::openUrl() for these four schemes calls open() and starts no browser or mail
  // program.
  UrlCatcher()
  {
    // The slot is given by its name as text and looked up at run time, so renaming open() or
    // moving it out of the slots compiles and then catches nothing.
    for (const char *scheme : {"file", "mailto", "http", "https"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
  }
  ~UrlCatcher() override
  {
    for (const char *scheme : {"file", "mailto", "http", "https"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  QList<QUrl> urls;
public slots:
  void open(const QUrl &url) { urls.append(url); }
};

// Runs the box and, once it is up, does `then` inside its modal loop; a box that fails to close
// is ended with -1 rather than hanging the test.
int runWith(TForm4 &box, std::function<void()> then)
{
  // Queued before Run() but fired by the event loop that Run() starts, which is why the code can
  // act on an open box while Run() has not yet returned.
  QTimer::singleShot(0, &box, [&box, then] {
    // A failing check leaves just this lambda: then() is skipped, the box stays up and the guard
    // below ends it.
    QVERIFY(box.isVisible());
    then();
  });
  // Local to this call, so a box closed in time takes no late done(-1) at its next showing. The
  // five seconds also cover the waits made inside then().
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, &box, [&box] { box.done(-1); });
  guard.start(5000);
  return box.Run();
}

// Sends press and release straight to the widget, whatever has the focus. The text goes along
// because a handler may read the character instead of the key code.
void key(QWidget *w, Qt::Key key, const QString &text)
{
  QTest::sendKeyEvent(QTest::Click, w, key, text, Qt::NoModifier);
}

// Unlike QTest's click helpers, the button that changed and the buttons held are given apart, and
// the point may lie outside the widget, as in a release after sliding off.
void sendMouse(QWidget *w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = {})
{
  // The global position is worked out from where the widget is now. In a drag the box moves
  // between events, so the same local point gives another global one.
  QMouseEvent e(type, local, w->mapToGlobal(QPointF(local)), button, held, mods);
  QApplication::sendEvent(w, &e);
}

// Each half is cut to a whole number before subtracting: a 1920 x 1080 screen and the 400 x 320
// box give (960 - 200, 540 - 160) = (760, 380). For an odd box width on an even screen, halving
// the difference instead could be one pixel off.
QPoint centre(const QWidget &w)
{
  const QRect s = QGuiApplication::primaryScreen()->geometry();
  return {s.width() / 2 - w.width() / 2, s.height() / 2 - w.height() / 2};
}

}  // namespace

// QTest runs the private slots in the order declared; a slot with _data after its name fills the
// rows that its partner then runs through, one call a row.
class TestInfo : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void controls_data();
  void controls();
  void window();
  void keys_data();
  void keys();
  void okKnob();
  void links_data();
  void links();
  void linksFromTheKeyboard_data();
  void linksFromTheKeyboard();
  void linkFocusEndsWithTheShowing();
  void linksAsSpoken_data();
  void linksAsSpoken();
  void linksMatchThePicture();
  void drag_data();
  void drag();
  void releaseSnaps_data();
  void releaseSnaps();
  void aboutButtonShowsBox();
  void helpPageUrl_data();
  void helpPageUrl();
  void helpPageBesideProgram();
};

void TestInfo::initTestCase()
{
  QApplication::setStyle(new SkinStyle);
}

void TestInfo::controls_data()
{
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("place");
  QTest::newRow("Image1") << "Image1" << QRect(0, 0, 400, 320);
  QTest::newRow("_OK") << "_OK" << QRect(162, 272, 31, 31);
  QTest::newRow("Image8") << "Image8" << QRect(194, 281, 39, 20);
  QTest::newRow("Label1") << "Label1" << QRect(72, 116, 241, 25);
  QTest::newRow("Label2") << "Label2" << QRect(32, 192, 337, 25);
}

void TestInfo::controls()
{
  QFETCH(QString, name);
  QFETCH(QRect, place);
  TForm4 box;
  auto *w = box.findChild<QWidget *>(name);
  QVERIFY(w);
  QCOMPARE(w->geometry(), place);
}

void TestInfo::window()
{
  TForm4 box;
  QVERIFY(!box.isVisible());
  QCOMPARE(box.windowTitle(), QStringLiteral("Informacje"));
  QCOMPARE(box.size(), QSize(400, 320));
  QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
  // Back to the centre at every showing, wherever it was left.
  QPoint first, second;
  // Values are taken while the box is up and compared after it has closed: a failing QCOMPARE
  // inside the lambda would skip the Esc and leave the box to the guard.
  QWidget *modal = nullptr;
  runWith(box, [&] {
    first = box.pos();
    modal = QApplication::activeModalWidget();
    box.move(10, 20);
    key(&box, Qt::Key_Escape, "\x1b");
  });
  runWith(box, [&] {
    second = box.pos();
    key(&box, Qt::Key_Escape, "\x1b");
  });
  QCOMPARE(first, centre(box));
  QCOMPARE(second, centre(box));
  QCOMPARE(modal, &box);
  // Over the links the pointer is the up arrow; over the rest of the picture it is not.
  QCOMPARE(box.Label1->cursor().shape(), Qt::UpArrowCursor);
  QCOMPARE(box.Label2->cursor().shape(), Qt::UpArrowCursor);
  QCOMPARE(box.Image1->cursor().shape(), Qt::ArrowCursor);
}

void TestInfo::keys_data()
{
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("closes");
  QTest::newRow("Esc") << int(Qt::Key_Escape) << "\x1b" << true;
  QTest::newRow("Enter") << int(Qt::Key_Return) << "\r" << false;
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << "\r" << false;
  QTest::newRow("space") << int(Qt::Key_Space) << " " << false;
  QTest::newRow("t") << int(Qt::Key_T) << "t" << false;
  QTest::newRow("n") << int(Qt::Key_N) << "n" << false;
  QTest::newRow("F5") << int(Qt::Key_F5) << "" << false;
}

void TestInfo::keys()
{
  QFETCH(int, key);
  QFETCH(QString, text);
  QFETCH(bool, closes);
  TForm4 box;
  bool stayedOpen = false;
  const int result = runWith(box, [&] {
    ::key(&box, Qt::Key(key), text);
    stayedOpen = box.isVisible();
    // Keys that leave the box open need an Esc to end the modal loop; after the Esc row the box is
    // gone and gets no second one.
    if (stayedOpen)
      ::key(&box, Qt::Key_Escape, "\x1b");
  });
  QCOMPARE(stayedOpen, !closes);
  QVERIFY(result != -1);
  QVERIFY(!box.isVisible());
}

void TestInfo::okKnob()
{
  TForm4 box;
  int whilePressed = -1, atClose = -1;
  bool openAfterSlidingOff = false;
  // finished is emitted while the box is closing, so this reads the frame at that very moment: the
  // knob has to be up again before the box ends.
  QObject::connect(&box, &QDialog::finished, [&] { atClose = box._OK->GlyphNum(); });
  const int result = runWith(box, [&] {
    // Pressed and released off the knob: nothing.
    QTest::mousePress(box._OK, Qt::LeftButton);
    QTest::mouseRelease(box._OK, Qt::LeftButton, {}, QPoint(-20, 10));
    openAfterSlidingOff = box.isVisible();
    QTest::mousePress(box._OK, Qt::LeftButton);
    whilePressed = box._OK->GlyphNum();
    // With no point given QTest uses the widget's centre, so this release is on the knob and
    // closes the box with 1.
    QTest::mouseRelease(box._OK, Qt::LeftButton);
  });
  QVERIFY(openAfterSlidingOff);
  QCOMPARE(whilePressed, 1);
  QCOMPARE(atClose, 0);
  QCOMPARE(result, 1);
}

void TestInfo::links_data()
{
  QTest::addColumn<QString>("area");
  QTest::addColumn<QString>("link");
  QTest::newRow("mail") << "Label1" << AboutMailLink;
  QTest::newRow("web") << "Label2" << AboutWebLink;
}

void TestInfo::links()
{
  QFETCH(QString, area);
  QFETCH(QString, link);
  UrlCatcher desktop;
  TForm4 box;
  auto *label = box.findChild<QLabel *>(area);
  QVERIFY(label);
  QList<QUrl> afterClick, afterOthers;
  bool openAndModal = false;
  runWith(box, [&] {
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(20, 10));
    afterClick = desktop.urls;
    openAndModal = box.isVisible() && QApplication::activeModalWidget() == &box;
    // A right click, or a left press released off the link, opens nothing.
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(20, 10));
    sendMouse(label, QEvent::MouseButtonPress, QPoint(20, 10), Qt::LeftButton, Qt::LeftButton);
    // y = 60 is below the label's 25 rows; the event still goes to the label, as a widget keeps
    // the mouse while a button is held.
    sendMouse(label, QEvent::MouseButtonRelease, QPoint(20, 60), Qt::LeftButton, Qt::NoButton);
    afterOthers = desktop.urls;
    key(&box, Qt::Key_Escape, "\x1b");
  });
  QCOMPARE(afterClick, QList<QUrl>{QUrl(link)});
  QVERIFY(openAndModal);
  QCOMPARE(afterOthers, afterClick);
}

// Each row gives the keys and the one line that linksFromTheKeyboard() builds from the state
// afterwards: focus, opened URLs, open or closed, and ", framed" when the picture changed.
void TestInfo::linksFromTheKeyboard_data()
{
  QTest::addColumn<QList<int>>("keys");
  QTest::addColumn<QString>("after");
  const QString mail = QStringLiteral("opened [%1]").arg(AboutMailLink);
  const QString web = QStringLiteral("opened [%1]").arg(AboutWebLink);
  QTest::newRow("Enter at the opening") << QList<int>{Qt::Key_Return} << "focus on TForm4, opened [], open";
  QTest::newRow("Space at the opening") << QList<int>{Qt::Key_Space} << "focus on TForm4, opened [], open";
  QTest::newRow("Tab") << QList<int>{Qt::Key_Tab} << "focus on Label1, opened [], open, framed";
  QTest::newRow("Tab, Tab") << QList<int>{Qt::Key_Tab, Qt::Key_Tab} << "focus on Label2, opened [], open, framed";
  // The third Tab goes from Label2 back to Label1, so the box, which has the focus at first, is
  // not a stop in the round.
  QTest::newRow("round to the first")
      << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab} << "focus on Label1, opened [], open, framed";
  QTest::newRow("Shift+Tab") << QList<int>{Qt::Key_Backtab} << "focus on Label2, opened [], open, framed";
  QTest::newRow("Tab, Enter") << QList<int>{Qt::Key_Tab, Qt::Key_Return} << "focus on Label1, " + mail + ", open, framed";
  QTest::newRow("Tab, keypad Enter")
      << QList<int>{Qt::Key_Tab, Qt::Key_Enter} << "focus on Label1, " + mail + ", open, framed";
  QTest::newRow("Tab, Tab, Space")
      << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space} << "focus on Label2, " + web + ", open, framed";
  QTest::newRow("Tab, t") << QList<int>{Qt::Key_Tab, Qt::Key_T} << "focus on Label1, opened [], open, framed";
  // Closing takes the focus and its frame away, so this row ends with no focus and no ", framed".
  QTest::newRow("Tab, Esc") << QList<int>{Qt::Key_Tab, Qt::Key_Escape} << "focus on none, opened [], closed";
}

// Keys typed where the focus is, as the keyboard sends them, from the box's opening.
void TestInfo::linksFromTheKeyboard()
{
  QFETCH(QList<int>, keys);
  QFETCH(QString, after);
  UrlCatcher desktop;
  TForm4 box;
  QString seen;
  runWith(box, [&] {
    // Focus needs an active window. If it does not come, seen stays empty, the guard closes the
    // box and the comparison at the end fails.
    if (!QTest::qWaitForWindowActive(&box))
      return;
    const QImage atOpening = box.grab().toImage();
    for (int k : keys)
      QTest::sendKeyEvent(QTest::Click, box.windowHandle(), Qt::Key(k), e2e::KeyText(Qt::Key(k), {}), {});
    const QWidget *focus = QApplication::focusWidget();
    QStringList urls;
    for (const QUrl &url : std::as_const(desktop.urls))
      urls << url.toString();
    // A frame round the focused link is the only change to the picture, and only after Tab.
    const bool framed = box.grab().toImage() != atOpening;
    // The four values are filled in by one arg() call, which does not search the inserted text
    // again, so a percent code in a URL is not taken for a place marker.
    seen = QStringLiteral("focus on %1, opened [%2], %3%4")
               .arg(focus ? (focus == &box ? QStringLiteral("TForm4") : focus->objectName()) : QStringLiteral("none"),
                    urls.join(", "), box.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"),
                    framed ? QStringLiteral(", framed") : QString());
    if (box.isVisible())
      box.done(SkinDialog::Closed);
  });
  QCOMPARE(seen, after);
}

// A link left with the focus holds it no more at the next showing: Enter there opens nothing.
void TestInfo::linkFocusEndsWithTheShowing()
{
  UrlCatcher desktop;
  TForm4 box;
  // Given the window and not a widget, so Qt itself picks the receiver from the focus; sending to
  // the box would hide a link that still held it.
  const auto type = [&](Qt::Key k) { QTest::sendKeyEvent(QTest::Click, box.windowHandle(), k, e2e::KeyText(k, {}), {}); };
  runWith(box, [&] {
    if (QTest::qWaitForWindowActive(&box)) {
      type(Qt::Key_Tab);
      type(Qt::Key_Escape);
    }
  });
  QWidget *focusAgain = nullptr;
  runWith(box, [&] {
    if (QTest::qWaitForWindowActive(&box)) {
      focusAgain = QApplication::focusWidget();
      type(Qt::Key_Return);
    }
    box.done(SkinDialog::Closed);
  });
  QCOMPARE(focusAgain, &box);
  QCOMPARE(desktop.urls, QList<QUrl>{});
}

void TestInfo::linksAsSpoken_data()
{
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("spoken");
  // The scheme and the query are left out of the spoken form, and so is a path that is a lone
  // slash, while a real path such as /kwillo stays.
  QTest::newRow("mail with a subject") << AboutMailLink << "kwillo@example.org";
  QTest::newRow("web") << AboutWebLink << "www.example.org/kwillo";
  QTest::newRow("site alone") << "https://www.example.org/" << "www.example.org";
}

void TestInfo::linksAsSpoken()
{
  QFETCH(QString, address);
  QFETCH(QString, spoken);
  QCOMPARE(LinkArea::spokenAddress(QUrl(address)), spoken);
}

// The about picture shows kwillo@example.org and http://www.example.org/kwillo.
void TestInfo::linksMatchThePicture()
{
  const QUrl mail(AboutMailLink);
  QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
  QCOMPARE(mail.path(), QStringLiteral("kwillo@example.org"));
  QVERIFY(QUrlQuery(mail).queryItemValue(QStringLiteral("subject")).contains(QStringLiteral("Kwillo")));
  QCOMPARE(QUrl(AboutWebLink), QUrl(QStringLiteral("http://www.example.org/kwillo")));
}

void TestInfo::drag_data()
{
  QTest::addColumn<QString>("surface");
  QTest::addColumn<Qt::MouseButtons>("buttons");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<bool>("moves");
  const Qt::MouseButtons left(Qt::LeftButton);
  QTest::newRow("left") << "Image1" << left << Qt::KeyboardModifiers() << true;
  QTest::newRow("with Shift") << "Image1" << left << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
  QTest::newRow("with Ctrl") << "Image1" << left << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
  QTest::newRow("with Alt") << "Image1" << left << Qt::KeyboardModifiers(Qt::AltModifier) << false;
  // The press itself is reported as the left button in every row; what differs here is the set of
  // held buttons, which must be the left one alone for a drag.
  QTest::newRow("left and right") << "Image1" << (Qt::LeftButton | Qt::RightButton) << Qt::KeyboardModifiers()
                                  << false;
  QTest::newRow("right alone") << "Image1" << Qt::MouseButtons(Qt::RightButton) << Qt::KeyboardModifiers() << false;
  QTest::newRow("on a link") << "Label2" << left << Qt::KeyboardModifiers() << false;
  QTest::newRow("on the word picture") << "Image8" << left << Qt::KeyboardModifiers() << false;
}

void TestInfo::drag()
{
  QFETCH(QString, surface);
  QFETCH(Qt::MouseButtons, buttons);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(bool, moves);
  TForm4 box;
  auto *s = box.findChild<QWidget *>(surface);
  QVERIFY(s);
  QPoint afterFirst, afterSecond, origin;
  runWith(box, [&] {
    box.move(100, 100);
    const QPoint grab(5, 5);
    sendMouse(s, QEvent::MouseButtonPress, grab, Qt::LeftButton, buttons, modifiers);
    origin = box.DragOrigin();
    // The pointer was pressed at global (105, 105) and is now at (135, 125); less the kept (5, 5)
    // this puts the box at (130, 120). Image1 starts at the box's corner.
    sendMouse(s, QEvent::MouseMove, grab + QPoint(30, 20), Qt::NoButton, buttons, modifiers);
    afterFirst = box.pos();
    // The grabbed point stays under the pointer: a second step moves by its own distance.
    sendMouse(s, QEvent::MouseMove, grab + QPoint(-10, 5), Qt::NoButton, buttons, modifiers);
    // The second point, (-5, 10), is local to the box already moved, so it is global (125, 130),
    // and less (5, 5) the box goes to (120, 125).
    afterSecond = box.pos();
    key(&box, Qt::Key_Escape, "\x1b");
  });
  // Kept for a press on the picture, whatever the buttons and keys.
  if (surface == QLatin1String("Image1"))
    QCOMPARE(origin, QPoint(5, 5));
  QCOMPARE(afterFirst, moves ? QPoint(130, 120) : QPoint(100, 100));
  QCOMPARE(afterSecond, moves ? QPoint(120, 125) : QPoint(100, 100));
}

void TestInfo::releaseSnaps_data()
{
  QTest::addColumn<QPoint>("fromRightBottom");  // distance of the box's right and bottom edges
  QTest::addColumn<QPoint>("from");             // or of its left and top edges, when right is -1
  QTest::addColumn<QPoint>("gap");              // the same distances after the release
  QTest::addColumn<int>("button");
  // On a screen 1920 wide the 400-wide box starts at x = 1520 - 7 = 1513 and ends at 1520. The
  // lower edge, 100 away, stays, as each direction snaps for itself.
  QTest::newRow("right 7: flush") << QPoint(7, 100) << QPoint() << QPoint(0, 100) << int(Qt::LeftButton);
  QTest::newRow("right 8: stays") << QPoint(8, 100) << QPoint() << QPoint(8, 100) << int(Qt::LeftButton);
  QTest::newRow("bottom 7: flush") << QPoint(100, 7) << QPoint() << QPoint(100, 0) << int(Qt::LeftButton);
  QTest::newRow("left 7: flush") << QPoint(-1, -1) << QPoint(7, 100) << QPoint(0, 100) << int(Qt::LeftButton);
  QTest::newRow("top 8: stays") << QPoint(-1, -1) << QPoint(100, 8) << QPoint(100, 8) << int(Qt::LeftButton);
  // Negative distances put the box partly off the screen; it comes back by both edges, and the
  // right button does as well as the left.
  QTest::newRow("off the top left, right button") << QPoint(-1, -1) << QPoint(-40, -3) << QPoint(0, 0)
                                                  << int(Qt::RightButton);
}

void TestInfo::releaseSnaps()
{
  QFETCH(QPoint, fromRightBottom);
  QFETCH(QPoint, from);
  QFETCH(QPoint, gap);
  QFETCH(int, button);
  TForm4 box;
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  const bool fromFar = fromRightBottom.x() >= 0;
  const auto place = [&](QPoint d) {
    return fromFar ? QPoint(screen.width() - box.width() - d.x(), screen.height() - box.height() - d.y()) : d;
  };
  QPoint after;
  runWith(box, [&] {
    box.move(place(fromFar ? fromRightBottom : from));
    const auto b = Qt::MouseButton(button);
    sendMouse(box.Image1, QEvent::MouseButtonPress, QPoint(50, 50), b, b);
    sendMouse(box.Image1, QEvent::MouseButtonRelease, QPoint(50, 50), b, Qt::NoButton);
    after = box.pos();
    key(&box, Qt::Key_Escape, "\x1b");
  });
  QCOMPARE(after, place(gap));
}

// The about button runs the box modally and stays pressed until it closes.
void TestInfo::aboutButtonShowsBox()
{
  QTemporaryDir dir;
  TForm1 w(dir.path());
  Form4 = new TForm4;
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QWidget *modal = nullptr;
  int glyph = -1;
  // Must be queued before the click, which does not return until the box has closed.
  QTimer::singleShot(0, [&] {
    modal = QApplication::activeModalWidget();
    glyph = Knob(w, "_ABOUT")->GlyphNum();
    if (modal)
      key(modal, Qt::Key_Escape, "\x1b");
  });
  QTest::mouseClick(Knob(w, "_ABOUT"), Qt::LeftButton, {}, QPoint(14, 14));
  QCOMPARE(modal, Form4);
  QCOMPARE(glyph, 1);
  QCOMPARE(Knob(w, "_ABOUT")->GlyphNum(), 0);
  QVERIFY(!Form4->isVisible());
  delete Form4;
  Form4 = nullptr;
}

void TestInfo::helpPageUrl_data()
{
  QTest::addColumn<QString>("folder");
  QTest::newRow("plain") << "Kwillo";
  QTest::newRow("space") << "Moje programy";
  QTest::newRow("Polish letter") << QString::fromUtf8("Notatki ż");
  // Put into a URL as it stands, "#" would start the fragment and cut the path off after "C"; "?"
  // in the next row would start the query.
  QTest::newRow("hash") << "C# i inne";
  QTest::newRow("question mark") << "co?gdzie";
  // "%20" is part of the folder's name here and must come back as these three characters, not as a
  // space.
  QTest::newRow("all and percent") << QString::fromUtf8("a b/ż#1?x=2%20");
}

// F1 in a field of the main window asks the desktop to open pomoc.htm of the program's folder.
void TestInfo::helpPageUrl()
{
  QFETCH(QString, folder);
  QTemporaryDir dir;
  const QString programDir = dir.filePath(folder);
  QVERIFY(QDir().mkpath(programDir));
  UrlCatcher desktop;
  ShortcutDispatch dispatch;
  qApp->installEventFilter(&dispatch);
  TForm1 w(programDir);
  w.show();
  w.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&w));
  QTest::keyClick(SearchField(w), Qt::Key_F1);
  qApp->removeEventFilter(&dispatch);

  QCOMPARE(desktop.urls.size(), 1);
  const QUrl url = desktop.urls.front();
  QVERIFY(url.isLocalFile());
  QCOMPARE(url.toLocalFile(), programDir + "/pomoc.htm");
  QCOMPARE(url.fileName(), QStringLiteral("pomoc.htm"));
  QVERIFY(!url.hasQuery());
  QVERIFY(!url.hasFragment());
}

// The build leaves the page beside the program, and it names every command of the menu, each
// shortcut and the files the program keeps.
void TestInfo::helpPageBesideProgram()
{
  QFile file(QStringLiteral(KWILLO_BUILD_DIR "/pomoc.htm"));
  QVERIFY(file.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(file.readAll());
  text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
  QStringList wanted = {QStringLiteral("Vorlyx.DAT"), QStringLiteral("Vorlyx.INI")};
  // A std::function because the lambda calls itself for submenus and needs a name to capture; it
  // also adds to wanted, so both must outlive the calls.
  std::function<void(const std::vector<MenuItem> &)> collect = [&](const std::vector<MenuItem> &items) {
    for (const MenuItem &item : items) {
      // "-" marks a separator and 0 an item without a shortcut; neither has a text to look for.
      if (item.caption != QLatin1String("-"))
        wanted << item.caption;
      if (item.shortCut)
        wanted << ShortCutText(item.shortCut);
      collect(item.items);
    }
  };
  collect(PopupMenu1Items({}));
  for (const QString &word : wanted)
    QVERIFY2(text.contains(word, Qt::CaseInsensitive), qPrintable(word));
}

// Makes main() with a QApplication. The .moc below has to be included since the Q_OBJECT classes
// are declared in this source file and not in a header.
QTEST_MAIN(TestInfo)
#include "tst_info.moc"
