// The window system chosen before the application starts: X wherever a Wayland session offers
// it too, and whatever the user chose himself.
#include "windowsystem.h"

#include <QtTest>

// Each row sets up three environment variables and a command line, runs ChooseWindowSystem and
// looks at what QT_QPA_PLATFORM holds afterwards.
class TestWindowSystem : public QObject {
  Q_OBJECT
private slots:
  void choice_data();
  void choice();
};

void TestWindowSystem::choice_data()
{
  // "-" is a variable that is not set
  QTest::addColumn<QByteArray>("platform");
  QTest::addColumn<QByteArray>("wayland");
  QTest::addColumn<QByteArray>("display");
  QTest::addColumn<QByteArrayList>("args");
  QTest::addColumn<QByteArray>("chosen");
  const QByteArrayList none;
  // The one row that expects xcb: Wayland and X are both on offer and the user has named no
  // platform.
  QTest::newRow("Wayland with XWayland") << QByteArray("-") << QByteArray("wayland-0") << QByteArray(":0") << none << QByteArray("xcb");
  QTest::newRow("Wayland alone") << QByteArray("-") << QByteArray("wayland-0") << QByteArray("-") << none << QByteArray("-");
  // An empty DISPLAY counts as no X server, so the result matches the row above.
  QTest::newRow("Wayland, DISPLAY empty") << QByteArray("-") << QByteArray("wayland-0") << QByteArray("") << none << QByteArray("-");
  QTest::newRow("X alone") << QByteArray("-") << QByteArray("-") << QByteArray(":0") << none << QByteArray("-");
  QTest::newRow("user chose wayland") << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0") << none << QByteArray("wayland");
  QTest::newRow("user chose, empty") << QByteArray("") << QByteArray("wayland-0") << QByteArray(":0") << none << QByteArray("");
  QTest::newRow("-platform argument") << QByteArray("-") << QByteArray("wayland-0") << QByteArray(":0")
                                      << QByteArrayList{"kwillo", "-platform", "wayland"} << QByteArray("-");
}

void TestWindowSystem::choice()
{
  QFETCH(QByteArray, platform);
  QFETCH(QByteArray, wayland);
  QFETCH(QByteArray, display);
  QFETCH(QByteArrayList, args);
  QFETCH(QByteArray, chosen);
  // All three variables are written or removed for every row, because the process environment
  // outlives a row and the call under test may have changed QT_QPA_PLATFORM.
  const auto set = [](const char *name, const QByteArray &value) {
    if (value == "-")
      qunsetenv(name);
    else
      qputenv(name, value);
  };
  set("QT_QPA_PLATFORM", platform);
  set("WAYLAND_DISPLAY", wayland);
  set("DISPLAY", display);
  if (args.isEmpty())
    args << "kwillo";
  // These pointers reach into the byte arrays held by args, so args must stay unchanged until the
  // call returns.
  std::vector<char *> argv;
  for (QByteArray &a : args)
    argv.push_back(a.data());

  ChooseWindowSystem(int(argv.size()), argv.data());
  // qgetenv returns an empty array for an unset variable too, so a variable that must stay unset
  // is checked by its presence.
  if (chosen == "-")
    QVERIFY(!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"));
  else
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), chosen);
}

QTEST_APPLESS_MAIN(TestWindowSystem)
#include "tst_windowsystem.moc"
