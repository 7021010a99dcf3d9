// The settings file of a first run on a real 1024 x 768 X screen, closed with the close button,
// byte for byte; and the next run opening where the first was left.

#include "settings_fixture.h"

#include <QScreen>

using namespace e2e;

namespace {

const QByteArray Entries = "Pierwszy" MARK "tekst" MARK "\r\n"
                           "Drugi" MARK "tekst" MARK "\r\n";

const QByteArray FirstRunFile =
    "[TForm1]\r\n"
    "Flags=0\r\n"
    "ShowCmd=1\r\n"
    "MinMaxPos=-1,-1,0,0\r\n"
    "NormPos=197,179,827,589\r\n"
    "Index_Caption=0\r\n"
    "mode_Caption=stop\r\n"
    "OpenMP3_FileName=\r\n"
    "_SZUKAJ_Text=SZUKAJ\r\n"
    "_TRESC_FontColor=0\r\n"
    "_TRESC_FontHeight=-11\r\n"
    "_TRESC_FontName=Arial\r\n"
    "_TRESC_FontPitch=fpDefault\r\n"
    "_TRESC_FontSize=8\r\n"
    "_TRESC_FontStyle=[]\r\n"
    "_LISTA_FontColor=0\r\n"
    "_LISTA_FontHeight=-11\r\n"
    "_LISTA_FontName=Arial\r\n"
    "_LISTA_FontPitch=fpDefault\r\n"
    "_LISTA_FontSize=8\r\n"
    "_LISTA_FontStyle=[]\r\n"
    "_NAZWA_FontColor=0\r\n"
    "_NAZWA_FontHeight=-12\r\n"
    "_NAZWA_FontName=Arial\r\n"
    "_NAZWA_FontPitch=fpDefault\r\n"
    "_NAZWA_FontSize=9\r\n"
    "_NAZWA_FontStyle=[fsBold]\r\n"
    "_SZUKAJ_FontColor=0\r\n"
    "_SZUKAJ_FontHeight=-12\r\n"
    "_SZUKAJ_FontName=Arial\r\n"
    "_SZUKAJ_FontPitch=fpDefault\r\n"
    "_SZUKAJ_FontSize=9\r\n"
    "_SZUKAJ_FontStyle=[fsBold]\r\n"
    "_LISTA_Color=11120536\r\n"
    "_NAZWA_Color=11120536\r\n"
    "_SZUKAJ_Color=11120536\r\n"
    "_TRESC_Color=11120536\r\n";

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
  Click(p.w()._CLOSE);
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
  Click(p.w()._CLOSE);
  QTRY_VERIFY(!p.w().isVisible());
  QCOMPARE(IniValue(p, "NormPos"), QByteArray("300,200,930,610"));
}

QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
