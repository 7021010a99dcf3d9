// What a screen reader learns of the program's windows: each control's role, name, description,
// actions and text, read over the accessibility bus from the application down as Orca reads
// them; a "Press" sent over the bus does what a click does; the list tells its current row when
// it gains the focus; the question alerts when it opens.
//
// It runs on Xvfb with a private accessibility bus (with-a11y.sh) and skips where there is none.

#include "e2e_fixture.h"
#include "findwindow.h"
#include "info.h"
#include "wersje.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QHash>
#include <QMenu>
#include <QMetaEnum>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

using namespace e2e;

namespace {

const QByteArray TwoEntries = "Alfa" MARK "a1" MARK "a2" MARK "\r\n"
                              "Beta" MARK "b1" MARK "\r\n";

const QString AccessibleIface = QStringLiteral("org.a11y.atspi.Accessible");
const QString ActionIface = QStringLiteral("org.a11y.atspi.Action");
const QString TextIface = QStringLiteral("org.a11y.atspi.Text");
constexpr uint ScreenCoords = 0;
constexpr uint ShowingState = 25;

// An object on the accessibility bus.
struct Node {
  QString service;
  QString path;
  int depth = 0;  // below the application
  QRect extents;  // on the screen
};

// A screen reader's end of the accessibility bus.
class Reader {
public:
  // Why there is no bus to read, or empty once connected.
  QString connect()
  {
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    const QDBusMessage address = QDBusConnection::sessionBus().call(ask);
    if (address.type() != QDBusMessage::ReplyMessage)
      return QStringLiteral("no accessibility bus: ") + address.errorMessage();
    bus = QDBusConnection::connectToBus(address.arguments().value(0).toString(), QStringLiteral("reader"));
    return bus.isConnected() ? QString() : QStringLiteral("cannot reach the accessibility bus");
  }

  // This program's own root on the bus. The bus itself tells whose each connection is, so the
  // lookup never waits on another client: the registry is asked once, by registryKnowsProgram.
  Node application()
  {
    const QString daemon = QStringLiteral("org.freedesktop.DBus");
    const auto ask = [&](const QString &method, const QVariantList &args) {
      QDBusMessage message = QDBusMessage::createMethodCall(daemon, QStringLiteral("/org/freedesktop/DBus"),
                                                            daemon, method);
      message.setArguments(args);
      return bus.call(message);
    };
    const QDBusMessage names = ask(QStringLiteral("ListNames"), {});
    for (const QString &name : names.arguments().value(0).toStringList()) {
      if (!name.startsWith(QLatin1Char(':')) || name == bus.baseService())
        continue;
      const QDBusMessage pid = ask(QStringLiteral("GetConnectionUnixProcessID"), {name});
      if (pid.arguments().value(0).toLongLong() == QCoreApplication::applicationPid()) {
        Node app;
        app.service = name;
        app.path = QStringLiteral("/org/a11y/atspi/accessible/root");
        return app;
      }
    }
    lastError = QStringLiteral("no connection of this process on the accessibility bus");
    return {};
  }

  // The applications that the registry lists, as a screen reader finds them.
  QList<Node> registered()
  {
    Node registry;
    registry.service = QStringLiteral("org.a11y.atspi.Registry");
    registry.path = QStringLiteral("/org/a11y/atspi/accessible/root");
    return children(registry);
  }

  // Every object of the application's showing windows, parents before children.
  QList<Node> tree(const Node &app)
  {
    QList<Node> nodes;
    for (Node window : children(app)) {
      if (!showing(window))
        continue;
      window.depth = 1;
      nodes << window;
    }
    for (qsizetype i = 0; i < nodes.size(); ++i) {
      nodes[i].extents = extents(nodes[i]);
      for (Node child : children(nodes[i])) {
        child.depth = nodes[i].depth + 1;
        nodes << child;
      }
    }
    return nodes;
  }

  // What a screen reader says of an object.
  QString seen(const Node &node)
  {
    QString text = call(node, AccessibleIface, QStringLiteral("GetRoleName")).toString();
    text += QStringLiteral(" '%1'").arg(property(node, QStringLiteral("Name")));
    const QString description = property(node, QStringLiteral("Description"));
    if (!description.isEmpty())
      text += QStringLiteral(", described '%1'").arg(description);
    const QStringList actions = actionNames(node);
    if (!actions.isEmpty())
      text += QStringLiteral(", actions [%1]").arg(actions.join(", "));
    if (interfaces(node).contains(TextIface))
      text += QStringLiteral(", text '%1'").arg(call(node, TextIface, QStringLiteral("GetText"), {0, -1}).toString());
    return text;
  }

  // Asks for the action of this name, as a screen reader's "activate" does, without waiting for
  // the answer: the program may run a dialog before it answers, and this reader is in the program.
  QDBusPendingCall act(const Node &node, const QString &action)
  {
    const qsizetype index = actionNames(node).indexOf(action);
    if (index < 0)
      return QDBusPendingCall::fromError(QDBusError(QDBusError::InvalidArgs, QStringLiteral("no ") + action));
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, ActionIface,
                                                          QStringLiteral("DoAction"));
    message.setArguments({int(index)});
    return bus.asyncCall(message);
  }

  QString property(const Node &node, const QString &name)
  {
    const QVariant value = call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                {AccessibleIface, name});
    return value.value<QDBusVariant>().variant().toString();
  }

  // Asks the program for its focus events, as a screen reader does, and hands each focused object
  // to `focused`; true once asked.
  bool listenToFocus(QObject *receiver, const char *focused)
  {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    message.setArguments({QStringLiteral("focus:"), QStringList(), QString()});
    const QDBusMessage reply = bus.call(message, QDBus::BlockWithGui);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      lastError = QStringLiteral("RegisterEvent: ") + reply.errorMessage();
      return false;
    }
    return bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Focus"), QStringLiteral("Focus"),
                       receiver, focused);
  }

  // Asks no more for focus events.
  void stopListening()
  {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("DeregisterEvent"));
    message.setArguments({QStringLiteral("focus:")});
    bus.call(message, QDBus::BlockWithGui);
  }

  // The object that holds this one, as the bus tells it.
  Node parent(const Node &node)
  {
    const QVariant value = call(node, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                {AccessibleIface, QStringLiteral("Parent")});
    Node up;
    const auto reference = value.value<QDBusVariant>().variant().value<QDBusArgument>();
    QDBusObjectPath path;
    reference.beginStructure();
    reference >> up.service >> path;
    reference.endStructure();
    up.path = path.path();
    return up;
  }

  QList<Node> children(const Node &node)
  {
    QList<Node> nodes;
    const auto list = call(node, AccessibleIface, QStringLiteral("GetChildren")).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
      Node child;
      QDBusObjectPath path;
      list.beginStructure();
      list >> child.service >> path;
      list.endStructure();
      child.path = path.path();
      nodes << child;
    }
    list.endArray();
    return nodes;
  }

  QString lastError;

private:
  // The answer's first value; the local event loop lets the program answer its own bus.
  QVariant call(const Node &node, const QString &iface, const QString &method, const QVariantList &args = {})
  {
    QDBusMessage message = QDBusMessage::createMethodCall(node.service, node.path, iface, method);
    message.setArguments(args);
    const QDBusMessage reply = bus.call(message, QDBus::BlockWithGui);
    if (reply.type() != QDBusMessage::ReplyMessage) {
      lastError = QStringLiteral("%1 on %2: %3").arg(method, node.path, reply.errorMessage());
      return {};
    }
    return reply.arguments().value(0);
  }

  bool showing(const Node &node)
  {
    const auto states = call(node, AccessibleIface, QStringLiteral("GetState")).value<QDBusArgument>();
    QList<uint> words;
    states >> words;
    return !words.isEmpty() && (words.front() & (1u << ShowingState));
  }

  QRect extents(const Node &node)
  {
    const auto box = call(node, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"),
                          {ScreenCoords})
                         .value<QDBusArgument>();
    int x = 0, y = 0, w = 0, h = 0;
    box.beginStructure();
    box >> x >> y >> w >> h;
    box.endStructure();
    return QRect(x, y, w, h);
  }

  QStringList interfaces(const Node &node)
  {
    return call(node, AccessibleIface, QStringLiteral("GetInterfaces")).toStringList();
  }

  QStringList actionNames(const Node &node)
  {
    QStringList names;
    if (!interfaces(node).contains(ActionIface))
      return names;
    const auto actions = call(node, ActionIface, QStringLiteral("GetActions")).value<QDBusArgument>();
    actions.beginArray();
    while (!actions.atEnd()) {
      QString name, description, keys;
      actions.beginStructure();
      actions >> name >> description >> keys;
      actions.endStructure();
      names << name;
    }
    actions.endArray();
    return names;
  }

  QDBusConnection bus{QStringLiteral("none")};
};

// The window or control named "window" or "window/control".
QWidget *control(const QString &name)
{
  const QStringList parts = name.split(QLatin1Char('/'));
  QWidget *const windows[] = {Form1, Form2, Form3, Form4, Form5};
  for (QWidget *window : windows) {
    if (window && window->metaObject()->className() == parts.front())
      return parts.size() == 1 ? window : window->findChild<QWidget *>(parts.back());
  }
  return nullptr;
}

// The object that a screen reader finds where the widget lies, at its depth in its window.
Node nodeOf(const QList<Node> &tree, const QWidget *w, QString *why)
{
  int depth = 1;
  for (const QWidget *p = w; !p->isWindow(); p = p->parentWidget())
    ++depth;
  const QRect place(w->mapToGlobal(QPoint(0, 0)), w->size());
  QList<Node> found;
  for (const Node &node : tree) {
    if (node.depth == depth && node.extents == place)
      found << node;
  }
  if (found.size() != 1)
    *why = QStringLiteral("%1 objects at depth %2 over %3,%4 %5x%6")
               .arg(found.size())
               .arg(depth)
               .arg(place.x())
               .arg(place.y())
               .arg(place.width())
               .arg(place.height());
  return found.value(0);
}

// Stands in for the desktop: keeps the URLs it is asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  UrlCatcher()
  {
    for (const char *scheme : {"mailto", "http"})
      QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
  }
  ~UrlCatcher() override
  {
    for (const char *scheme : {"mailto", "http"})
      QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  }
  QStringList urls;
public slots:
  void open(const QUrl &url) { urls << url.toString(); }
};

// The objects that the program said took the focus, in order.
class FocusHeard : public QObject {
  Q_OBJECT
public:
  QList<Node> nodes;
public slots:
  void focused(const QDBusMessage &message)
  {
    Node node;
    node.service = message.service();
    node.path = message.path();
    nodes << node;
  }
};

// Opens the window as the program does and runs `whileOpen` inside its modal run; a dialog left
// open is closed then.
void withWindowUp(const QString &window, const std::function<void()> &whileOpen)
{
  if (window == QLatin1String("TForm1")) {
    whileOpen();
    return;
  }
  QDialog *dialog = qobject_cast<QDialog *>(control(window));
  QTimer::singleShot(0, dialog, [dialog, whileOpen] {
    if (QTest::qWaitForWindowExposed(dialog))
      whileOpen();
    if (dialog->isVisible())
      dialog->done(-1);
  });
  if (dialog == Form2)
    ShowMessageBox(QStringLiteral("Musisz podać jakąś nazwę!"));
  else if (dialog == Form3)
    AskYesNo(QStringLiteral("Skasować \"Alfa\"?"));
  else if (dialog == Form5)
    Form5->Run(QStringLiteral("Wcześniejsze wersje i usunięte wpisy"),
               {{QStringLiteral("2027-01-02 10:00:00  zmieniony: a0"), QStringLiteral("Alfa"), {QStringLiteral("a0")}}});
  else
    Form4->Run();
}

QString eventText(const QAccessibleEvent *e)
{
  const char *type = QMetaEnum::fromType<QAccessible::Event>().valueToKey(e->type());
  return QStringLiteral("%1 of %2").arg(QLatin1String(type), QLatin1String(e->object()->metaObject()->className()));
}

// The accessibility events sent while one lives; a screen reader's bridge hears none of them.
struct Events {
  static inline QStringList sent;
  static void record(QAccessibleEvent *e) { sent << eventText(e); }
  Events()
  {
    sent.clear();
    QAccessible::installUpdateHandler(record);
  }
  ~Events() { QAccessible::installUpdateHandler(nullptr); }
};

}  // namespace

class TestAccess : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();
  void init();
  void cleanup();

  void controlsAsRead_data();
  void controlsAsRead();
  void pressClicks_data();
  void pressClicks();
  void questionAlerts();
  void listTellsItsRowOnFocus();
  void menuAsRead();
  void registryKnowsProgram();
  void findWindowAsRead();

private:
  // Listens to the focus events as a screen reader does; true once the program sends them.
  bool listen(TForm1 &w, FocusHeard &heard)
  {
    listening = true;
    if (!reader.listenToFocus(&heard, SLOT(focused(QDBusMessage)))) {
      qWarning("%s", qPrintable(reader.lastError));
      return false;
    }
    // The program sends focus events once it has heard that someone listens.
    return QTest::qWaitFor([&] {
      (NameField(w)->hasFocus() ? static_cast<QWidget *>(Memo(w)) : NameField(w))->setFocus();
      return !heard.nodes.isEmpty();
    }, 10000);
  }
  // The name of the object that took the focus last.
  QString lastName(const FocusHeard &heard)
  {
    return heard.nodes.isEmpty() ? QString() : reader.property(heard.nodes.last(), QStringLiteral("Name"));
  }

  Reader reader;
  QString noBus;
  bool listening = false;
};

void TestAccess::initTestCase()
{
  InstallLook();
  // The bridge to the bus comes up from the event loop, where there is a bus.
  if (!QTest::qWaitFor([] { return QAccessible::isActive(); }, 3000))
    noBus = QStringLiteral("No accessibility bus: Qt serves no screen reader");
  else
    noBus = reader.connect();
  if (!noBus.isEmpty())
    qInfo("%s: the cases skip", qPrintable(noBus));
}

void TestAccess::init()
{
  if (!noBus.isEmpty())
    QSKIP(qPrintable(noBus));
}

void TestAccess::controlsAsRead_data()
{
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("seen");
  const QString press = QStringLiteral(", actions [Press]");
  const std::pair<const char *, const char *> buttons[] = {
      {"_NOWY", "Nowy"},     {"_ZAPISZ", "Zapisz"}, {"_USUN", "Usuń"},
      {"_KOPIUJ", "Kopiuj"}, {"_WYTNIJ", "Wytnij"}, {"_WKLEJ", "Wklej"},
      {"_ABOUT", "O programie"}, {"_MINI", "Minimalizuj"}, {"_CLOSE", "Zamknij"}};
  for (const auto &[name, spoken] : buttons)
    QTest::newRow(name) << QStringLiteral("TForm1/") + name
                        << QStringLiteral("push button '%1'").arg(QString::fromUtf8(spoken)) +
                               (name == QLatin1String("_ZAPISZ") ? ", described 'Ctrl+Z lub Ctrl+S'" : "") + press;
  const QString field = QStringLiteral(", actions [SetFocus]");
  QTest::newRow("main window") << "TForm1" << "frame 'Kwillo'";
  QTest::newRow("_SZUKAJ") << "TForm1/_SZUKAJ" << "text 'Szukaj'" + field + ", text 'SZUKAJ'";
  QTest::newRow("_LISTA") << "TForm1/_LISTA" << "list 'Wpisy'" + field;
  QTest::newRow("_NAZWA") << "TForm1/_NAZWA" << "text 'Nazwa wpisu'" + field + ", text 'Alfa'";
  QTest::newRow("_TRESC") << "TForm1/_TRESC" << QStringLiteral("text 'Treść'") + field + ", text 'a1\na2\n'";
  QTest::newRow("_LICZNIK") << "TForm1/_LICZNIK" << "label '000001 / 000002', text '000001 / 000002'";
  QTest::newRow("_CLOCK") << "TForm1/_CLOCK" << "label 'HH:MM:SS', text 'HH:MM:SS'";

  QTest::newRow("message") << "TForm2"
                           << QStringLiteral("dialog 'Wiadomość', described 'Musisz podać jakąś nazwę! "
                                             "Esc, T lub N – zamknij'");
  QTest::newRow("message's text") << "TForm2/Label1" << QStringLiteral("label 'Musisz podać jakąś nazwę!'");
  QTest::newRow("message's knob") << "TForm2/_OK" << "push button 'OK'" + press;

  QTest::newRow("question") << "TForm3"
                            << QStringLiteral("dialog 'Wiadomość', described 'Skasować \"Alfa\"? "
                                              "T – tak, N lub Esc – nie'");
  QTest::newRow("question's yes") << "TForm3/AnimatedImage1" << "push button 'Tak'" + press;
  QTest::newRow("question's no") << "TForm3/_OK" << "push button 'Nie'" + press;

  QTest::newRow("about box") << "TForm4" << QStringLiteral("dialog 'Informacje', described '%1'").arg(AboutText);
  QTest::newRow("about's knob") << "TForm4/_OK" << "push button 'OK'" + press;
  // As a person reads them, and reachable with Tab.
  QTest::newRow("mail link") << "TForm4/Label1" << "link 'kwillo@example.org', actions [Press, SetFocus]";
  QTest::newRow("web link") << "TForm4/Label2" << "link 'www.example.org/kwillo', actions [Press, SetFocus]";

  QTest::newRow("history") << "TForm5"
                           << QStringLiteral("dialog 'Wcześniejsze wersje', described 'Wcześniejsze wersje i "
                                             "usunięte wpisy. Strzałki – wybór, Enter – wstaw, Esc – zamknij'");
  QTest::newRow("history's list") << "TForm5/Lista" << QStringLiteral("list 'Wcześniejsze wersje'");
  QTest::newRow("history's choose") << "TForm5/_OK" << "push button 'Wstaw wybraną wersję'" + press;
  QTest::newRow("history's close") << "TForm5/_NIE" << "push button 'Zamknij'" + press;
}

// Each control of each window, found where it lies on the screen, as the reader hears it.
void TestAccess::controlsAsRead()
{
  QFETCH(QString, control);
  QFETCH(QString, seen);
  Program p(TwoEntries);
  QVERIFY(p.show());
  // The counter comes up to date on the timer's next tick.
  QTRY_COMPARE(Counter(p.w())->text(), QStringLiteral("000001 / 000002"));
  const Node app = reader.application();
  QVERIFY2(!app.path.isEmpty(), qPrintable(reader.lastError));

  QString heard, why;
  withWindowUp(control.section(QLatin1Char('/'), 0, 0), [&] {
    QWidget *w = ::control(control);
    if (!w) {
      why = QStringLiteral("no such control");
      return;
    }
    const Node node = nodeOf(reader.tree(app), w, &why);
    if (why.isEmpty())
      heard = reader.seen(node);
  });
  QVERIFY2(why.isEmpty(), qPrintable(why));
  QVERIFY2(reader.lastError.isEmpty(), qPrintable(std::exchange(reader.lastError, {})));
  // The clock's time is any time.
  heard.replace(QRegularExpression(QStringLiteral("'\\d\\d:\\d\\d:\\d\\d'")), QStringLiteral("'HH:MM:SS'"));
  QCOMPARE(heard, seen);
}

void TestAccess::pressClicks_data()
{
  QTest::addColumn<QString>("name");  // put into the name field first
  QTest::addColumn<QStringList>("presses");
  QTest::addColumn<QString>("after");
  const QString untouched = QStringLiteral("list [Alfa, Beta], name 'Alfa', opened [], main window normal");
  QTest::newRow("Delete, then no") << "Alfa" << QStringList{"TForm1/_USUN", "TForm3/_OK"} << untouched;
  QTest::newRow("Delete, then yes")
      << "Alfa" << QStringList{"TForm1/_USUN", "TForm3/AnimatedImage1"}
      << "list [Beta], name 'Alfa', opened [], main window normal";
  QTest::newRow("Save without a name, then OK")
      << "" << QStringList{"TForm1/_ZAPISZ", "TForm2/_OK"}
      << "list [Alfa, Beta], name '', opened [], main window normal";
  QTest::newRow("About, then OK") << "Alfa" << QStringList{"TForm1/_ABOUT", "TForm4/_OK"} << untouched;
  QTest::newRow("About, both links, then OK")
      << "Alfa" << QStringList{"TForm1/_ABOUT", "TForm4/Label1", "TForm4/Label2", "TForm4/_OK"}
      << QStringLiteral("list [Alfa, Beta], name 'Alfa', opened [%1, %2], main window normal")
             .arg(AboutMailLink, AboutWebLink);
  // The about box keeps the main window from input: from a screen reader's press too.
  QTest::newRow("New while the about box is open")
      << "Alfa" << QStringList{"TForm1/_ABOUT", "TForm4 TForm1/_NOWY", "TForm4/_OK"} << untouched;
  QTest::newRow("Minimise") << "Alfa" << QStringList{"TForm1/_MINI"}
                            << "list [Alfa, Beta], name 'Alfa', opened [], main window minimised";
}

// The presses, each sent over the bus once the window it is meant for (the control's own, or the
// one named before it) is the one in front, do what clicks would do.
void TestAccess::pressClicks()
{
  QFETCH(QString, name);
  QFETCH(QStringList, presses);
  QFETCH(QString, after);
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  NameField(w)->setText(name);
  UrlCatcher catcher;
  const Node app = reader.application();
  QVERIFY2(!app.path.isEmpty(), qPrintable(reader.lastError));

  QStringList failed;
  QList<std::pair<QString, QDBusPendingReply<bool>>> answers;
  const auto answered = [&] {
    return std::all_of(answers.cbegin(), answers.cend(), [](const auto &a) { return a.second.isFinished(); });
  };
  QElapsedTimer waited;
  waited.start();
  QTimer poll;
  poll.callOnTimeout([&] {
    if (presses.isEmpty())
      return;
    // A hang's bound, not a speed: the presses take a second or two, and under load with the
    // sanitizers far longer; ctest's own limit is 300 s.
    if (waited.elapsed() > 180000) {
      failed << QStringLiteral("never came to ") + presses.join(", ");
      presses.clear();
      if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        dialog->done(-1);
      return;
    }
    // A screen reader waits for each answer; one that comes only once a dialog has closed leaves
    // it hanging.
    if (!answered())
      return;
    const QString press = presses.front();
    QWidget *target = control(press.section(QLatin1Char(' '), -1));
    QWidget *front = press.contains(QLatin1Char(' ')) ? control(press.section(QLatin1Char(' '), 0, 0))
                                                      : target ? target->window() : nullptr;
    const QWidget *modal = QApplication::activeModalWidget();
    if (!target || !front || !front->isVisible() || (modal ? modal != front : front != Form1))
      return;
    presses.removeFirst();
    QString why;
    const Node node = nodeOf(reader.tree(app), target, &why);
    if (why.isEmpty())
      answers.append({press, reader.act(node, QStringLiteral("Press"))});
    else
      failed << press + ": " + why;
  });
  poll.start(10);
  QTRY_VERIFY_WITH_TIMEOUT(presses.isEmpty() && !QApplication::activeModalWidget() && answered(), 30000);
  for (auto &[press, answer] : answers) {
    if (answer.isError() || !answer.value())
      failed << press + ": " + (answer.isError() ? answer.error().message() : QStringLiteral("refused"));
  }
  QCOMPARE(failed, QStringList{});
  const auto seen = [&] {
    return QStringLiteral("list [%1], name '%2', opened [%3], main window %4")
        .arg(ListNames(w).join(", "), NameField(w)->text(), catcher.urls.join(", "),
             w.isMinimized() ? QStringLiteral("minimised") : QStringLiteral("normal"));
  };
  // The window manager minimises a moment later.
  QTRY_COMPARE(seen(), after);
}

// Tabbing into the list, a screen reader hears of the row the keys will move from.
void TestAccess::listTellsItsRowOnFocus()
{
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  FocusHeard heard;
  QVERIFY(listen(w, heard));
  const auto lastHeard = [&] { return lastName(heard); };
  ClickItem(w, QStringLiteral("Beta"));
  SearchField(w)->setFocus();
  QTRY_COMPARE(lastHeard(), QStringLiteral("Szukaj"));
  heard.nodes.clear();
  // With a screen reader listening, keys reach the program once it has let them through.
  QTest::keyClick(SearchField(w), Qt::Key_Tab);
  QTRY_COMPARE(QApplication::focusWidget(), List(w));
  QTRY_COMPARE(lastHeard(), QStringLiteral("Beta"));
  QStringList names;
  for (const Node &node : std::as_const(heard.nodes))
    names << reader.property(node, QStringLiteral("Name"));
  QCOMPARE(names, (QStringList{"Wpisy", "Beta"}));
}

// The popup menu opened from the keyboard: the reader hears the item the arrows move to, finds
// the menu above it and reads every item, the sub-menu's too; a "Press" on an item runs its
// command once the menu has closed.
void TestAccess::menuAsRead()
{
  Program p(TwoEntries);
  TForm1 &w = p.w();
  QVERIFY(p.show());
  FocusHeard heard;
  QVERIFY(listen(w, heard));
  const auto lastHeard = [&] { return lastName(heard); };

  QMenu *menu = Menu(w)->menu();
  Press(SearchField(w), Qt::Key_F10, Qt::ShiftModifier);
  QTRY_VERIFY(menu->isVisible());
  heard.nodes.clear();
  QTest::keyClick(menu, Qt::Key_Down);
  QTRY_COMPARE(lastHeard(), QStringLiteral("Otwórz plik MP3"));
  const Node menuNode = reader.parent(heard.nodes.last());
  // Keys come through the listening reader late: the file dialog's answer must not.
  reader.stopListening();
  listening = false;

  QStringList seen{reader.seen(menuNode)};
  QHash<QString, Node> items;
  for (const Node &item : reader.children(menuNode)) {
    seen << QStringLiteral("  ") + reader.seen(item);
    items.insert(reader.property(item, QStringLiteral("Name")), item);
    for (const Node &sub : reader.children(item)) {
      seen << QStringLiteral("    ") + reader.seen(sub);
      for (const Node &subItem : reader.children(sub))
        seen << QStringLiteral("      ") + reader.seen(subItem);
    }
  }
  QVERIFY2(reader.lastError.isEmpty(), qPrintable(std::exchange(reader.lastError, {})));
  const QString press = QStringLiteral(", actions [Press]");
  QCOMPARE(seen, (QStringList{"popup menu 'Menu'",
                              "  menu item 'Otwórz plik MP3'" + press,
                              "  separator ''",
                              "  menu item 'Odtwarzaj'" + press,
                              "  menu item 'Zatrzymaj'" + press,
                              "  separator ''",
                              "  menu item 'Zmień czcionkę', actions [ShowMenu]",
                              "    popup menu 'Zmień czcionkę'",
                              "      menu item 'tekstu'" + press,
                              "      menu item 'listy'" + press,
                              "      menu item 'pól tekstowych'" + press,
                              "      menu item 'wyświetlaczy'" + press,
                              "  menu item 'Zmień kolor tła'" + press}));

  // A press over the bus chooses the item: the menu closes, as after a click. Play, with no file
  // chosen, does nothing more.
  QDBusPendingReply<bool> answer = reader.act(items.value(QStringLiteral("Odtwarzaj")), QStringLiteral("Press"));
  QTRY_VERIFY(answer.isFinished() && !menu->isVisible());
  QVERIFY(!answer.isError() && answer.value());

  // Opened again, its first item opens the file dialog, the menu gone by then.
  Press(SearchField(w), Qt::Key_F10, Qt::ShiftModifier);
  QTRY_VERIFY(menu->isVisible());
  Dialogs dialogs;
  bool menuOpenThen = true;
  dialogs.whileOpen = [&](QDialog *) { menuOpenThen = menu->isVisible(); };
  answer = reader.act(items.value(QStringLiteral("Otwórz plik MP3")), QStringLiteral("Press"));
  QTRY_VERIFY(!dialogs.asked.isEmpty() && answer.isFinished() && !QApplication::activeModalWidget());
  QVERIFY(!answer.isError() && answer.value());
  QCOMPARE(dialogs.asked, QStringList{"file dialog: Otwórz plik MP3"});
  QVERIFY(!menuOpenThen);
}

void TestAccess::cleanup()
{
  // A listener makes keys reach the program only once it has let them through.
  if (listening)
    reader.stopListening();
  listening = false;
}

// The question tells screen readers that it needs an answer as it opens; the other windows do not.
void TestAccess::questionAlerts()
{
  Program p(TwoEntries);
  QVERIFY(p.show());
  QStringList alerts;
  for (const QString window : {"TForm2", "TForm3", "TForm4"}) {
    Events events;
    withWindowUp(window, [] {});
    alerts << window + ": " + Events::sent.filter(QStringLiteral("Alert")).join("; ");
  }
  QCOMPARE(alerts, (QStringList{"TForm2: ", "TForm3: Alert of TForm3", "TForm4: "}));
}

// A screen reader starts from the registry's list of applications: the program is on it, by name.
void TestAccess::registryKnowsProgram()
{
  Program p(TwoEntries);
  QVERIFY(p.show());
  const Node app = reader.application();
  QVERIFY2(!app.path.isEmpty(), qPrintable(reader.lastError));
  const QList<Node> listed = reader.registered();
  QVERIFY2(reader.lastError.isEmpty(), qPrintable(std::exchange(reader.lastError, {})));
  QVERIFY(std::any_of(listed.cbegin(), listed.cend(),
                      [&](const Node &n) { return n.service == app.service && n.path == app.path; }));
  QCOMPARE(reader.property(app, QStringLiteral("Name")), QCoreApplication::applicationName());
}


// The find window as a screen reader hears it: the field, the box, the count, the hits (each
// row "name: line") and the knobs.
void TestAccess::findWindowAsRead()
{
  Program p(TwoEntries);
  QVERIFY(p.show());
  PressInFocus(Qt::Key_F, Qt::ControlModifier);
  QVERIFY(QTest::qWaitForWindowExposed(FindForm));
  Type(FindForm->findChild<QLineEdit *>(QStringLiteral("_TEKST")), QStringLiteral("1"));
  QTRY_VERIFY_WITH_TIMEOUT(!FindForm->searching(), Patience);
  const Node app = reader.application();
  QVERIFY2(!app.path.isEmpty(), qPrintable(reader.lastError));
  const QList<Node> tree = reader.tree(app);

  // Its controls one level below it, the pictures (no name) left out; then the list's rows.
  QString why;
  const Node window = nodeOf(tree, FindForm, &why);
  QVERIFY2(why.isEmpty(), qPrintable(why));
  const Node list = nodeOf(tree, FindForm->findChild<QWidget *>(QStringLiteral("_WYNIKI")), &why);
  QStringList heard{reader.seen(window)};
  for (const Node &node : tree)
    if (node.depth == 2 && window.extents.contains(node.extents) && node.path != window.path &&
        !reader.property(node, QStringLiteral("Name")).isEmpty())
      heard << reader.seen(node);
  for (const Node &node : tree)
    if (node.depth == list.depth + 1 && list.extents.contains(node.extents.center()) &&
        !reader.property(node, QStringLiteral("Name")).isEmpty())
      heard << reader.property(node, QStringLiteral("Name"));
  QVERIFY2(reader.lastError.isEmpty(), qPrintable(std::exchange(reader.lastError, {})));
  const QString field = QStringLiteral(", actions [SetFocus]");
  QCOMPARE(heard, (QStringList{
                      QStringLiteral("dialog 'Znajdź'"),
                      QStringLiteral("text 'Szukany tekst', described 'Wpisy, których nazwa albo wiersz treści "
                                     "zawiera tekst; kilka słów: każde z nich'") + field + ", text '1'",
                      "check box 'bez ogonków', actions [Toggle, SetFocus]",
                      "label 'Znalezione wpisy: 2'",
                      "list 'Znalezione wpisy'" + field,
                      QStringLiteral("push button 'Pokaż wpis', actions [Press]"),
                      "push button 'Zamknij', actions [Press]",
                      "Alfa: a1",
                      "Beta: b1",
                  }));
}

QTEST_MAIN(TestAccess)
#include "tst_access.moc"
