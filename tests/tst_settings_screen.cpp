// The settings file of a first run on a real 1024 x 768 X screen, closed with the close button,
// byte for byte; and the next run opening where the first was left.

#include "settings_fixture.h"
#include "firstrun_ini.h"

#include <QScreen>

using namespace e2e;

namespace {

const QByteArray Entries = "Pierwszy" MARK "tekst" MARK "\r\n"
                           "Drugi" MARK "tekst" MARK "\r\n";

}  // namespace

class TestSettingsScreen : public QObject {
  Q_OBJECT
private slots:
  void initTestCase()
  {
    InstallLook();
    QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(1024, 768));
  }

  void firstRunClosedWithTheCloseButton();
  void nextRunWhereItWasLeft();
};

void TestSettingsScreen::firstRunClosedWithTheCloseButton()
{
  Program p(Entries);
  QVERIFY(p.show());
  QTest::qWait(300);  // the window manager places it
  QTRY_COMPARE(p.w().pos(), QPoint(197, 179));
  Modals modals;
  Click(Knob(p.w(), "_CLOSE"));
  QTRY_VERIFY(!p.w().isVisible());
  QCOMPARE(modals.seen, QStringList());
  QCOMPARE(IniBytes(p), FirstRunFile);
}

void TestSettingsScreen::nextRunWhereItWasLeft()
{
  Program p(Entries);
  WriteIni(p, QByteArray(FirstRunFile).replace("NormPos=197,179,827,589", "NormPos=300,200,930,610"));
  QVERIFY(p.show());
  QTest::qWait(300);
  QTRY_COMPARE(p.w().pos(), QPoint(300, 200));
  Click(Knob(p.w(), "_CLOSE"));
  QTRY_VERIFY(!p.w().isVisible());
  QCOMPARE(IniValue(p, "NormPos"), QByteArray("300,200,930,610"));
}

QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
