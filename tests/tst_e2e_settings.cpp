// The settings file on the real window: what a restore brings back, when a save runs, and
// what the font and colour commands change and keep. The offscreen screen is 800 x 800.

#include "settings_fixture.h"

#include "clockpanel.h"
#include "cp1250.h"
#include "fontdialog.h"

#include <QColorDialog>
#include <QDir>
#include <QFontInfo>

using namespace e2e;

namespace {

// Each body is "text " plus the entry's name, so a test can work out the memo's content from the
// name shown. Indexes 0 to 4 exist; restoredSelection uses 3 as a hit and 9 as a miss.
const QByteArray FiveEntries = "a" MARK "text a" MARK "\r\n"
                               "b" MARK "text b" MARK "\r\n"
                               "c" MARK "text c" MARK "\r\n"
                               "d" MARK "text d" MARK "\r\n"
                               "e" MARK "text e" MARK "\r\n";
// Half of what the window leaves free: (800 - 630) / 2 = 85 across and (800 - 410) / 2 = 195 down.
// It holds just for the screen size that initTestCase checks.
const QPoint Centred(85, 195);  // 630 x 410 on 800 x 800
// The background of fields whose colour no setting has changed, #98afa9 as restoredLook_data
// spells it.
const QColor Design(152, 175, 169);

// Opens the [TForm1] section and puts the keys in it. Each key must bring its own line end, and a
// test may append a further section to the result. The unnamed namespace keeps it apart from the
// program's main, which QTEST_MAIN defines.
QByteArray main(const QByteArray &keys)
{
  return "[TForm1]\r\n" + keys;
}

// The background as the palette holds it, not as pixels. Labels and the clock panel paint theirs
// with the Window role, the edit fields, memo and list with Base; asking for the wrong role would
// return a colour the commands never set.
QColor face(const QWidget *w)
{
  const bool panel = qobject_cast<const QLabel *>(w) || qobject_cast<const ClockPanel *>(w);
  return w->palette().color(panel ? QPalette::Window : QPalette::Base);
}

// The text colour, with the same split as face(): WindowText for labels and the clock panel, Text
// for the others.
QColor ink(const QWidget *w)
{
  const bool panel = qobject_cast<const QLabel *>(w) || qobject_cast<const ClockPanel *>(w);
  return w->palette().color(panel ? QPalette::WindowText : QPalette::Text);
}

// Finds a control by its object name, which is also the prefix of its keys in the settings file.
// It gives null for an unknown name, and the callers use the result unchecked, so pass names that
// exist.
QWidget *field(TForm1 &w, const QString &name)
{
  return w.findChild<QWidget *>(name);
}

// The first four have their look stored in the settings file; the last two are the displays, whose
// look lasts for one run. A test that checks what a command left alone goes through all six.
const QStringList SixFields = {"_NAZWA", "_SZUKAJ", "_TRESC", "_LISTA", "_LICZNIK", "_CLOCK"};

// Calls the handler by its name, so that a data row can choose the command. The name must be that
// of a slot without arguments, written without brackets. The call returns after the command's
// dialog has closed, so the dialog must be answered from a Modals callback set up beforehand.
void runCommand(TForm1 &w, const QString &handler)
{
  QMetaObject::invokeMethod(&w, handler.toLatin1().constData());
}

// A file in the program's folder that is no MP3: a play of it ends at once with its error.
QString writeMusic(Program &p, const QString &name)
{
  // The path is absolute, because the tests compare it with the name the window reports and write
  // it to the settings file.
  const QString path = QDir(p.dirPath()).filePath(name);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write("no sound here\n") < 0)
    qFatal("cannot write the test's music file");
  return path;
}

// A path as the settings file holds it.
QByteArray Cp1250Path(const QString &path)
{
  QByteArray bytes;
  // The conversion fails when a character has no place in Windows-1250. Since the temporary folder
  // is part of the path, this can happen even when the file's own name is harmless; the test then
  // stops instead of comparing half a path.
  if (!UnicodeToCp1250(path, bytes))
    qFatal("the test's path is not Windows-1250");
  return bytes;
}

}  // namespace

// Each test makes its own window and settings file, so the tests do not depend on one another
// through them. QColorDialog's custom colours are the exception: they are static and outlive a
// test, so a test that reads a slot must first have the program load it. A slot ending in _data
// supplies the rows for the test of the same name.
class TestE2eSettings : public QObject {
  Q_OBJECT
private slots:
  void initTestCase();

  void restoredPosition_data();
  void restoredPosition();
  void restoredSelection_data();
  void restoredSelection();
  void restoredLook_data();
  void restoredLook();
  void restoredMusic_data();
  void restoredMusic();
  void noEntriesNoConversion();
  void unstorableMusicRefused_data();
  void unstorableMusicRefused();

  void closeRefusedStillSaves();
  void handAddedLinesSurvive();
  void sessionEndOnlySaves();
  void unwritableFileReportedTwice();
  void minimisedWritesShowCmd2();
  void savedOnceOnly();
  void neverShownNeverSaves();

  void fontCommands_data();
  void fontCommands();
  void fontCommandCancelled_data();
  void fontCommandCancelled();
  void fontCommandKeepsPitch();
  void displayFontsNotKept();

  void colourCommand();
  void colourCommandCancelled();
  void badCustomColour();

private:
  // A member, so that the folder exists until the last test has run and is removed with the test
  // object.
  QTemporaryDir config;
};

void TestE2eSettings::initTestCase()
{
  // Qt's colour dialog keeps custom colours in the user's Qt configuration.
  QVERIFY(config.isValid());
  // Set before any test opens a dialog, so that the custom colours the tests choose land in the
  // temporary folder and not in the configuration of whoever runs them.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
  InstallLook();
  // The expected positions are worked out for this size. On another screen the run stops here with
  // a clear reason instead of failing row by row.
  QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(800, 800));
}

void TestE2eSettings::restoredPosition_data()
{
  QTest::addColumn<QByteArray>("ini");
  QTest::addColumn<QPoint>("pos");
  QTest::newRow("no file: centred") << QByteArray() << Centred;
  QTest::newRow("a larger screen's place, not centred")
      << main("Flags=0\r\nShowCmd=1\r\nMinMaxPos=-1,-1,0,0\r\nNormPos=197,179,827,589\r\n") << QPoint(197, 179);
  // Two numbers are enough: the size stays 630 x 410. The window then reaches to 330, 210, so a
  // part of it can still be seen and it is not moved.
  QTest::newRow("partly off the screen stays") << main("NormPos=-300,-200\r\n") << QPoint(-300, -200);
  // Each coordinate goes to the nearest value that shows the window whole: 5000 becomes 800 - 630
  // = 170, and -5000 becomes 0.
  QTest::newRow("wholly off every screen: brought back") << main("NormPos=5000,-5000\r\n") << QPoint(170, 0);
}

void TestE2eSettings::restoredPosition()
{
  QFETCH(QByteArray, ini);
  QFETCH(QPoint, pos);
  Program p(FiveEntries);
  // No bytes means no file at all, which is a different start from an empty file.
  if (!ini.isEmpty())
    WriteIni(p, ini);
  Modals modals;
  QVERIFY(p.show());
  QCOMPARE(p.w().pos(), pos);
  QCOMPARE(modals.seen, QStringList());
  p.w().close();
  // The position is written back as left, top, right, bottom, not as a width and height. Centred
  // gives 85,195,715,605. Since it is the position just restored, another start would put the
  // window in the same place.
  QCOMPARE(IniValue(p, "NormPos"), QStringLiteral("%1,%2,%3,%4").arg(pos.x()).arg(pos.y()).arg(pos.x() + 630).arg(pos.y() + 410).toLatin1());
}

void TestE2eSettings::restoredSelection_data()
{
  QTest::addColumn<QByteArray>("index");
  QTest::addColumn<QString>("selected");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QStringList>("boxes");
  QTest::addColumn<QByteArray>("minMaxPos");  // the maximised position is set only after a good restore
  // The index counts from 0, so 3 is "d".
  QTest::newRow("3: the fourth name") << QByteArray("3") << "d" << "d" << QStringList() << QByteArray("-1,-1,0,0");
  QTest::newRow("-1: no selection, the first shown") << QByteArray("-1") << "" << "a" << QStringList()
                                                     << QByteArray("-1,-1,0,0");
  // An index past the end acts like -1: nothing is selected in the list, but the fields show the
  // first entry and no message appears.
  QTest::newRow("beyond the list") << QByteArray("9") << "" << "a" << QStringList() << QByteArray("-1,-1,0,0");
  // Text that is no number gives one message and the first entry is selected. The restore does not
  // reach the maximised position, so that is saved as -1,-1,-1,-1 instead of -1,-1,0,0.
  QTest::newRow("abc") << QByteArray("abc") << "a" << "a"
                       << QStringList{"Kwillo: 'abc' is not a valid integer value."} << QByteArray("-1,-1,-1,-1");
}

void TestE2eSettings::restoredSelection()
{
  QFETCH(QByteArray, index);
  QFETCH(QString, selected);
  QFETCH(QString, shown);
  QFETCH(QStringList, boxes);
  QFETCH(QByteArray, minMaxPos);
  Program p(FiveEntries);
  WriteIni(p, main("Index_Caption=" + index + "\r\n"));
  Modals modals;
  QVERIFY(p.show());
  QCOMPARE(modals.seen, boxes);
  QCOMPARE(SelectedName(p.w()), selected);
  QCOMPARE(NameField(p.w())->text(), shown);
  // The memo must follow the name shown, not the selection: for index 9 nothing is selected, yet
  // it holds "text a".
  QCOMPARE(Memo(p.w())->toPlainText(), "text " + shown + "\n");
  p.w().close();
  QCOMPARE(IniValue(p, "MinMaxPos"), minMaxPos);
}

// The look column names what restoredLook reads from the window, and expected is that reading with
// its parts joined by spaces. The last two columns are a key and the bytes it must have after the
// window is closed, which shows whether a value survives the round trip.
void TestE2eSettings::restoredLook_data()
{
  QTest::addColumn<QByteArray>("keys");
  QTest::addColumn<QString>("look");
  QTest::addColumn<QString>("expected");
  QTest::addColumn<QByteArray>("key");
  QTest::addColumn<QByteArray>("written");
  // A negative height gives the letters' size in pixels, so -16 becomes 16.
  QTest::newRow("height in pixels") << QByteArray("_TRESC_FontHeight=-16\r\n") << "_TRESC pixels" << "16"
                                    << QByteArray("_TRESC_FontHeight") << QByteArray("-16");
  // The expected "1" means true: the memo's real size equals the application font's. Giving the
  // size as 0 is also written back as a height of 0.
  QTest::newRow("height 0: the desktop's default size") << QByteArray("_TRESC_FontSize=0\r\n") << "_TRESC default size"
                                                      << "1" << QByteArray("_TRESC_FontHeight") << QByteArray("0");
  // The two keys agree: a size of -12 points is 12 x 96 / 72 = 16 as a height, the sign turned.
  // The height must come back as 16, not as -16.
  QTest::newRow("positive height: a cell height") << QByteArray("_TRESC_FontHeight=16\r\n_TRESC_FontSize=-12\r\n")
                                                  << "_TRESC pixels" << "16" << QByteArray("_TRESC_FontHeight")
                                                  << QByteArray("16");
  // The name field is bold by default, so "0 1" shows that the stored style replaces the default
  // one instead of adding to it.
  QTest::newRow("font style") << QByteArray("_NAZWA_FontStyle=[fsItalic]\r\n") << "_NAZWA bold italic" << "0 1"
                              << QByteArray("_NAZWA_FontStyle") << QByteArray("[fsItalic]");
  // The lowest byte of a stored colour is red, so 255 is #ff0000 and not blue.
  QTest::newRow("font colour") << QByteArray("_LISTA_FontColor=255\r\n") << "_LISTA ink" << "#ff0000"
                               << QByteArray("_LISTA_FontColor") << QByteArray("255");
  // A system colour is shown by its colour, and only on its own control.
  QTest::newRow("system colour shown, kept") << QByteArray("_TRESC_Color=-2147483643\r\n") << "_TRESC face, _NAZWA face"
                                             << "#ffffff #98afa9" << QByteArray("_TRESC_Color") << QByteArray("-2147483643");
  QTest::newRow("font name") << QByteArray("_TRESC_FontName=Courier New\r\n") << "_TRESC family" << "Courier New"
                             << QByteArray("_TRESC_FontName") << QByteArray("Courier New");
  // The spaces around the text are dropped and the letter is made a capital. The selection stays
  // on "a" although an entry "d" exists, which shows that setting the text did not search.
  QTest::newRow("search text: no search runs") << QByteArray("_SZUKAJ_Text=  d \r\n") << "_SZUKAJ text, selected"
                                               << "D a" << QByteArray("_SZUKAJ_Text") << QByteArray("D");
  // The mode is read back as it stood even though nothing can be played, and it is saved so again.
  QTest::newRow("play without its file stays play") << QByteArray("mode_Caption=play\r\nOpenMP3_FileName=/nowhere/x.mp3\r\n")
                                                     << "mode" << "play" << QByteArray("mode_Caption") << QByteArray("play");
  QTest::newRow("music file kept") << QByteArray("OpenMP3_FileName=/nowhere/x.mp3\r\n") << "mode" << "stop"
                                   << QByteArray("OpenMP3_FileName") << QByteArray("/nowhere/x.mp3");

  // Windows-1250 in the file; what an earlier build wrote in UTF-8 comes back once, saved anew.
  QTest::newRow("search text in Windows-1250") << QByteArray("_SZUKAJ_Text=\xA3\xF3" "d\x9F\r\n")
                                               << "_SZUKAJ text, selected" << "ŁÓDŹ a" << QByteArray("_SZUKAJ_Text")
                                               << QByteArray("\xA3\xD3" "D\x8F");
  // The capitals are made from the decoded text, so the two bytes of each Polish letter become one
  // byte of Windows-1250. The literal is split before the D because a \x escape takes in every
  // hexadecimal digit that follows, and D is one.
  QTest::newRow("search text in earlier UTF-8") << QByteArray("_SZUKAJ_Text=łódź ż\r\n") << "_SZUKAJ text, selected"
                                                << "ŁÓDŹ Ż a" << QByteArray("_SZUKAJ_Text")
                                                << QByteArray("\xA3\xD3" "D\x8F \xAF");
  // No split is needed here: the w after \xB3 is not a hexadecimal digit and ends the escape.
  QTest::newRow("music name in Windows-1250") << QByteArray("OpenMP3_FileName=/nowhere/\xBF\xF3\xB3w.mp3\r\n")
                                              << "music name" << "/nowhere/żółw.mp3" << QByteArray("OpenMP3_FileName")
                                              << QByteArray("/nowhere/\xBF\xF3\xB3w.mp3");
  QTest::newRow("music name in earlier UTF-8") << QByteArray("OpenMP3_FileName=/nowhere/żółw.mp3\r\n") << "music name"
                                               << "/nowhere/żółw.mp3" << QByteArray("OpenMP3_FileName")
                                               << QByteArray("/nowhere/\xBF\xF3\xB3w.mp3");
  // The quotes are taken off on reading and not put back on saving; the space inside the name
  // stays.
  QTest::newRow("quoted music name") << QByteArray("OpenMP3_FileName=\"/nowhere/moja muzyka.mp3\"\r\n") << "music name"
                                     << "/nowhere/moja muzyka.mp3" << QByteArray("OpenMP3_FileName")
                                     << QByteArray("/nowhere/moja muzyka.mp3");
}

void TestE2eSettings::restoredLook()
{
  QFETCH(QByteArray, keys);
  QFETCH(QString, look);
  QFETCH(QString, expected);
  QFETCH(QByteArray, key);
  QFETCH(QByteArray, written);
  Program p(FiveEntries);
  WriteIni(p, main(keys));
  Modals modals;
  QVERIFY(p.show());
  TForm1 &w = p.w();
  QStringList got;
  // The look text must match one of these branches exactly. With a misspelt one nothing is
  // collected, and the comparison below fails against the empty text.
  if (look == "_TRESC pixels")
    got << QString::number(Memo(w)->font().pixelSize());
  else if (look == "_TRESC default size")
    got << QString::number(QFontInfo(Memo(w)->font()).pixelSize() == QFontInfo(QApplication::font()).pixelSize());
  else if (look == "_TRESC face, _NAZWA face")
    got << face(Memo(w)).name() << face(NameField(w)).name();
  else if (look.endsWith(" bold italic")) {
    // The control's name is the part before the first space, "_NAZWA" in "_NAZWA bold italic".
    const QFont f = field(w, look.section(' ', 0, 0))->font();
    got << QString::number(f.bold()) << QString::number(f.italic());
  } else if (look == "_LISTA ink")
    got << ink(List(w)).name();
  else if (look == "_TRESC family")
    got << Memo(w)->font().family();
  else if (look == "_SZUKAJ text, selected")
    got << SearchField(w)->text() << SelectedName(w);
  else if (look == "mode")
    got << ModeLabel(w)->text();
  else if (look == "music name")
    got << w.openMP3().fileName();
  QCOMPARE(got.join(' '), expected);
  // The settings are written on closing, so the key can be read back only after this. The window's
  // state was read before it.
  w.close();
  QCOMPARE(IniValue(p, key), written);
  QCOMPARE(modals.seen, QStringList());
}

// The first three columns separate what is stored, whether a play starts, and what the mode label
// says afterwards. The path is the same file in each row and just its form in the settings file
// differs.
void TestE2eSettings::restoredMusic_data()
{
  QTest::addColumn<QByteArray>("mode");
  QTest::addColumn<bool>("plays");
  QTest::addColumn<QString>("modeAfter");
  QTest::addColumn<QString>("form");  // of the path in the file
  QTest::newRow("play") << QByteArray("play") << true << "play" << "Windows-1250";
  // The comparison is by case: "Play" starts nothing and the label falls back to "stop".
  QTest::newRow("Play is not play") << QByteArray("Play") << false << "stop" << "Windows-1250";
  QTest::newRow("stop") << QByteArray("stop") << false << "stop" << "Windows-1250";
  QTest::newRow("play, path in earlier UTF-8") << QByteArray("play") << true << "play" << "UTF-8";
  QTest::newRow("play, quoted path") << QByteArray("play") << true << "play" << "quoted";
}

// A stored music file that is there is taken up at start, and played again only when the mode
// says exactly "play". The file is no MP3, so the play ends at once with its error, told once.
void TestE2eSettings::restoredMusic()
{
  QFETCH(QByteArray, mode);
  QFETCH(bool, plays);
  QFETCH(QString, modeAfter);
  QFETCH(QString, form);
  Program p(FiveEntries);
  // The space and the ż make the forms differ: ż is one byte in Windows-1250 and two in UTF-8, and
  // the space gives the quotes something to hold together.
  const QString music = writeMusic(p, QStringLiteral("muzyka ż.mp3"));
  // Single quotes here; restoredLook_data has a path in double quotes.
  const QByteArray stored = form == "UTF-8" ? music.toUtf8()
                            : form == "quoted" ? "'" + Cp1250Path(music) + "'"
                                               : Cp1250Path(music);
  WriteIni(p, main("mode_Caption=" + mode + "\r\nOpenMP3_FileName=" + stored + "\r\n"));
  Modals modals;
  // The play's error box may be active before the window is: shown is enough here.
  p.w().show();
  QVERIFY(QTest::qWaitForWindowExposed(&p.w()));
  TForm1 &w = p.w();
  QCOMPARE(w.mp3FileName(), music);
  const QStringList told = {QStringLiteral("Error: File not exist or MP3 Header Error")};
  // The error comes some time after the window is shown, so it is waited for. The rows that play
  // nothing go straight to the fixed wait below.
  if (plays)
    QTRY_COMPARE_WITH_TIMEOUT(modals.seen, told, Patience);
  QTest::qWait(100);  // no second report follows
  QCOMPARE(modals.seen, plays ? told : QStringList());
  // After the error no play is requested any more, yet the label keeps "play": a failed play does
  // not change the stored mode.
  QVERIFY(!w.playRequested());
  QCOMPARE(ModeLabel(w)->text(), modeAfter);
}

void TestE2eSettings::unstorableMusicRefused_data()
{
  QTest::addColumn<QString>("name");  // in the program's folder
  QTest::addColumn<bool>("exists");
  // Null and empty differ here. QString() means the file is accepted; "" means it is refused
  // without the message about characters, because no such file exists.
  QTest::addColumn<QString>("named");  // the characters the message names; null: taken, no message

  QTest::newRow("Polish letters are taken") << "żółw Ąę.mp3" << true << QString();
  // Named as kwillo-cli names them, as many as fit the dialog's line: here one, without its number.
  QTest::newRow("Latin letters outside") << "niño ø.mp3" << true << "„ñ”…";
  // The three dots say that further characters could not be stored either.
  QTest::newRow("Cyrillic: the first named") << "Музыка.mp3" << true << "„М”…";
  // The same letter twice counts as one character, so it is named once and no dots follow.
  QTest::newRow("one only") << "ММ.mp3" << true << "„М”";
  // The e and the accent are two characters, and the accent alone has no place in Windows-1250.
  // They are not joined into é first, although that letter has one. The message sets the accent on
  // a dotted circle so that it can be seen.
  QTest::newRow("decomposed accent") << QString::fromUtf8("cafe\u0301.mp3") << true
                                     << QString::fromUtf8("„◌\u0301”");
  // One character made of two QChar units. It must be named whole, not as one half of the pair.
  QTest::newRow("beyond 16 bits") << QString::fromUtf8("\U0001F3B5.mp3") << true
                                  << QString::fromUtf8("„\U0001F3B5”");
  // A zero-width space would leave nothing to see between the quotes, so its code is given
  // instead.
  QTest::newRow("invisible") << QString::fromUtf8("a\u200Bb.mp3") << true << "U+200B";
  QTest::newRow("typed name of nothing: no message") << "Музыка.mp3" << false << "";
}

// A music file whose path the settings file cannot hold is refused in the F5 dialog with a
// message, and neither the music nor the remembered name changes, so the next start is right.
void TestE2eSettings::unstorableMusicRefused()
{
  QFETCH(QString, name);
  QFETCH(bool, exists);
  QFETCH(QString, named);
  Program p(FiveEntries);
  const QString before = writeMusic(p, QStringLiteral("muzyka ż.mp3"));
  WriteIni(p, main("OpenMP3_FileName=" + Cp1250Path(before) + "\r\n"));
  QVERIFY(p.show());
  TForm1 &w = p.w();
  QCOMPARE(w.mp3FileName(), before);
  // For a name that is not to exist just the path is built, as if it had been typed into the
  // dialog.
  const QString chosen = exists ? writeMusic(p, name) : QDir(p.dirPath()).filePath(name);

  Dialogs dialogs({Dialogs::KnobOk}, {chosen});
  // Stays true when the message dialog does not open, so the rows without a message pass this
  // check.
  bool fits = true;
  // The text is measured while the dialog is open, with the label's own font, because the label's
  // text and width belong to that moment.
  dialogs.whileOpen = [&fits](QDialog *d) {
    if (d == Form2)
      fits = QFontMetrics(Form2->Label1->font()).horizontalAdvance(Form2->Label1->text()) <= Form2->Label1->width();
  };
  Press(SearchField(w), Qt::Key_F5);
  const QString fileDialog = QStringLiteral("file dialog: Otwórz plik MP3");
  // Must test for null and not for empty: the row with the missing file has an empty text and
  // belongs to the refused ones below.
  if (named.isNull()) {
    // Taken and played; not an MP3, so the play's error follows.
    QCOMPARE(w.mp3FileName(), chosen);
    QCOMPARE(w.openMP3().fileName(), chosen);
    // Two entries: the file dialog and then the play's error, which arrives later and is therefore
    // waited for.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.asked.size(), 2, 5000);
    QCOMPARE(dialogs.asked.front(), fileDialog);
    QVERIFY2(dialogs.asked.back().startsWith("error: Error: "), qPrintable(dialogs.asked.back()));
    return;
  }
  QStringList told{fileDialog};
  if (!named.isEmpty())
    told << "message: Ścieżka pliku zawiera znaki nie do zapisania: " + named;
  QCOMPARE(dialogs.asked, told);
  QVERIFY2(fits, "the message is wider than its line");
  // Both the name used for playing and the one the file dialog would offer next must still be the
  // old one.
  QCOMPARE(w.mp3FileName(), before);
  QCOMPARE(w.openMP3().fileName(), before);
  QCOMPARE(ModeLabel(w)->text(), QStringLiteral("stop"));
  w.close();
  // Closing writes the settings, so this shows that the refused path did not reach the file
  // either.
  QCOMPARE(IniValue(p, "OpenMP3_FileName"), Cp1250Path(before));
}

// The same "abc" that brings up a message in restoredSelection is harmless without entries: the
// index is not converted, and its label shows the text as it was stored.
void TestE2eSettings::noEntriesNoConversion()
{
  Program p({}, false);
  WriteIni(p, main("Index_Caption=abc\r\n"));
  Modals modals;
  QVERIFY(p.show());
  QCOMPARE(modals.seen, QStringList());
  QCOMPARE(IndexLabel(p.w())->text(), QStringLiteral("abc"));
}

void TestE2eSettings::closeRefusedStillSaves()
{
  Program p(FiveEntries);
  QVERIFY(p.show());
  // An unsaved change in the memo makes closing ask whether to discard it.
  Type(Memo(p.w()), "x");
  Dialogs dialogs({Dialogs::TypeN, Dialogs::TypeN});
  p.w().close();
  QVERIFY(p.w().isVisible());
  QCOMPARE(IniValue(p, "ShowCmd"), QByteArray("1"));
  // With the first file removed, whatever is found later must come from the second refused close:
  // a refusal does not use up the save.
  QVERIFY(QFile::remove(IniPath(p)));
  p.w().move(120, 60);
  p.w().close();
  QVERIFY(p.w().isVisible());
  // The right and bottom edges follow the move: 120 + 630 = 750 and 60 + 410 = 470.
  QCOMPARE(IniValue(p, "NormPos"), QByteArray("120,60,750,470"));
  // One question for each close, and nothing else was asked.
  QCOMPARE(dialogs.asked, QStringList(2, "question: " + Discard));
}

void TestE2eSettings::handAddedLinesSurvive()
{
  Program p(FiveEntries);
  WriteIni(p, "; notes\r\n[Mine]\r\nx=1\r\n[TForm1]\r\nmykey=2\r\nIndex_Caption=1\r\n");
  QVERIFY(p.show());
  p.w().close();
  const QByteArray bytes = IniBytes(p);
  // Lines already there keep their place and order, Index_Caption among them. Keys the file did
  // not have are added after the section's last line, beginning with Flags.
  QVERIFY2(bytes.startsWith("; notes\r\n[Mine]\r\nx=1\r\n[TForm1]\r\nmykey=2\r\nIndex_Caption=1\r\nFlags=0\r\n"),
           bytes.constData());
}

void TestE2eSettings::sessionEndOnlySaves()
{
  Program p(FiveEntries);
  QVERIFY(p.show());
  // With this change a normal close would ask its question. At the end of a session it must not,
  // as a dialog could hold the session up.
  Type(Memo(p.w()), "x");
  Dialogs dialogs;
  p.w().StorCommitData();
  // Leaves time for a question or a close that might be posted for later, so that the checks below
  // would see it.
  QTest::qWait(50);
  QCOMPARE(IniValue(p, "Flags"), QByteArray("0"));
  QVERIFY(p.w().isVisible());
  QCOMPARE(dialogs.asked, QStringList());
  QVERIFY(p.w().saved());
}

void TestE2eSettings::unwritableFileReportedTwice()
{
  // Declared outside the block so that it outlives the program and still records the message shown
  // while the window is destroyed.
  Modals modals;
  {
    Program p(FiveEntries);
    // A folder where the file should be: nothing can replace it.
    QVERIFY(QDir().mkdir(IniPath(p)));
    QVERIFY(p.show());
    p.w().close();
    QVERIFY(!p.w().isVisible());
    // The window closes in spite of the failed save, but it does not count as saved. That is what
    // makes the destruction try again.
    QVERIFY(!p.w().saved());
    const QString message = "Kwillo: Unable to write to " + QDir::toNativeSeparators(IniPath(p)) + ".";
    QCOMPARE(modals.seen, QStringList{message});
    modals.seen.clear();
    // Destroyed with the program: the save is tried once more.
  }
  // The list was cleared after the close, so this one message belongs to the second try.
  QCOMPARE(modals.seen.size(), 1);
  // Just the beginning is compared, since the program that knew the full path is gone by now.
  QVERIFY(modals.seen[0].startsWith("Kwillo: Unable to write to "));
}

void TestE2eSettings::minimisedWritesShowCmd2()
{
  Program p(FiveEntries);
  QVERIFY(p.show());
  Click(Knob(p.w(), "_MINI"));
  // The window system reports the new state later than the click, so it is waited for before
  // closing.
  QTRY_VERIFY(p.w().isMinimized());
  p.w().close();
  QCOMPARE(IniValue(p, "ShowCmd"), QByteArray("2"));
  // The place of the normal window, not of the minimised one. Otherwise the next start would
  // restore a wrong position.
  QCOMPARE(IniValue(p, "NormPos"), QByteArray("85,195,715,605"));
}

void TestE2eSettings::savedOnceOnly()
{
  // The folder is made here and not by a Program, because it must outlive both windows: the file
  // is looked for after each has been destroyed.
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  {
    TForm1 w(dir.path());
    Form1 = &w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.close();
    // Removing the file makes a second save visible: if the destruction wrote again, the file
    // would be back.
    QVERIFY(QFile::remove(path));
  }
  QVERIFY2(!QFile::exists(path), "a save that succeeded ran again at the end");
  {
    // Destroyed without a close request: the save runs then.
    TForm1 w(dir.path());
    // The global pointer must name the window that is alive, so it is set again for the second
    // one.
    Form1 = &w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Hiding is not a close request and saves nothing; the file may appear only when the window is
    // destroyed at the end of the block.
    w.hide();
    QVERIFY(!QFile::exists(path));
  }
  // The window it pointed to no longer exists.
  Form1 = nullptr;
  QVERIFY(QFile::exists(path));
}

void TestE2eSettings::neverShownNeverSaves()
{
  // A close request alone is not enough for a save: a window that was never shown has no place
  // worth storing, and it leaves no file.
  Program p(FiveEntries);
  p.w().close();
  QVERIFY(!QFile::exists(IniPath(p)));
}

// --- font commands

void TestE2eSettings::fontCommands_data()
{
  // The first target is the field whose font the dialog must open on; seedPoints and seedBold
  // describe that font. kept says whether the new font goes into the settings file.
  QTest::addColumn<QString>("handler");
  QTest::addColumn<QStringList>("targets");
  QTest::addColumn<int>("seedPoints");
  QTest::addColumn<bool>("seedBold");
  QTest::addColumn<bool>("kept");
  QTest::newRow("tekstu") << "Zmieczcionk1Click" << QStringList{"_TRESC"} << 8 << false << true;
  QTest::newRow("listy") << "Zmienczcionklisty1Click" << QStringList{"_LISTA"} << 8 << false << true;
  // The search field's font differs (20 points): the dialog opens on the name field's.
  QTest::newRow("pól tekstowych") << "Zmieczcionkpltekstowych1Click" << QStringList{"_NAZWA", "_SZUKAJ"} << 9 << true
                                  << true;
  QTest::newRow("wyświetlaczy") << "Zmieczcionkwywietlaczy1Click" << QStringList{"_LICZNIK", "_CLOCK"} << 9 << false
                                << false;
}

void TestE2eSettings::fontCommands()
{
  QFETCH(QString, handler);
  QFETCH(QStringList, targets);
  QFETCH(int, seedPoints);
  QFETCH(bool, seedBold);
  QFETCH(bool, kept);
  Program p(FiveEntries);
  // Makes the two text fields differ, so that opening the dialog on the search field's font would
  // show 20 points instead of 9.
  WriteIni(p, main("_SZUKAJ_FontSize=20\r\n"));
  QVERIFY(p.show());
  TForm1 &w = p.w();
  QHash<QString, QFont> fontsBefore;
  // Taken after the restore and before the command, to prove that fields outside the targets keep
  // exactly their font.
  for (const QString &name : SixFields)
    fontsBefore[name] = field(w, name)->font();

  QFont seed;
  QColor seedColour;
  bool colourChoiceShown = false;
  Modals modals([&](QWidget *modal) {
    auto *dialog = qobject_cast<FontColorDialog *>(modal);
    if (!dialog)
      return;
    // What the dialog opened with must be read before the lines below change it.
    seed = dialog->currentFont();
    seedColour = dialog->color();
    colourChoiceShown = dialog->findChild<QWidget *>("fontColor")->isVisible();
    // The family is kept and the size, weight and slant are replaced. This is why the file later
    // holds Arial with the new size.
    QFont f(seed.family(), 15);
    f.setBold(false);
    f.setItalic(true);
    dialog->setCurrentFont(f);
    dialog->setColor(QColor(255, 0, 0));
    dialog->accept();
  });
  runCommand(w, handler);
  QCOMPARE(modals.seen, QStringList{"FontColorDialog"});
  QCOMPARE(seed.pointSize(), seedPoints);
  QCOMPARE(seed.bold(), seedBold);
  QCOMPARE(seedColour, QColor(Qt::black));
  QVERIFY(colourChoiceShown);

  for (const QString &name : SixFields) {
    const QFont f = field(w, name)->font();
    if (targets.contains(name)) {
      QCOMPARE(f.pixelSize(), 20);  // 15 points at 96 pixels per inch
      QVERIFY(f.italic());
      QVERIFY(!f.bold());
      QCOMPARE(ink(field(w, name)), QColor(255, 0, 0));
    } else {
      QCOMPARE(f, fontsBefore[name]);
    }
  }
  w.close();
  const QString stored = targets.front() + "_Font";
  // The height is stored negative because it is the letters' size: 15 x 96 / 72 = 20 pixels. For
  // the displays the key must be absent altogether.
  QCOMPARE(IniValue(p, (stored + "Height").toLatin1()), kept ? QByteArray("-20") : QByteArray("<missing>"));
  if (kept) {
    QCOMPARE(IniValue(p, (stored + "Size").toLatin1()), QByteArray("15"));
    QCOMPARE(IniValue(p, (stored + "Style").toLatin1()), QByteArray("[fsItalic]"));
    QCOMPARE(IniValue(p, (stored + "Color").toLatin1()), QByteArray("255"));
    QCOMPARE(IniValue(p, (stored + "Name").toLatin1()), QByteArray("Arial"));
    // With two targets this is the second field: each one has its own keys, and both must be
    // written.
    QCOMPARE(IniValue(p, (targets.back() + "_FontHeight").toLatin1()), QByteArray("-20"));
  }
}

void TestE2eSettings::fontCommandCancelled_data()
{
  QTest::addColumn<QString>("handler");
  QTest::newRow("tekstu") << "Zmieczcionk1Click";
  QTest::newRow("listy") << "Zmienczcionklisty1Click";
  QTest::newRow("pól tekstowych") << "Zmieczcionkpltekstowych1Click";
  QTest::newRow("wyświetlaczy") << "Zmieczcionkwywietlaczy1Click";
  QTest::newRow("kolor tła") << "Zmiekolorta1Click";
}

void TestE2eSettings::fontCommandCancelled()
{
  QFETCH(QString, handler);
  Program p(FiveEntries);
  QVERIFY(p.show());
  TForm1 &w = p.w();
  // Puts the whole visible look into one list: the font, background and text colour of all six
  // fields, then the custom colours. Comparing two such lists shows any change, wherever it is.
  const auto look = [&w] {
    QStringList l;
    for (const QString &name : SixFields) {
      const QWidget *f = field(w, name);
      l << f->font().toString() << face(f).name() << ink(f).name();
    }
    return l << w.customColors();
  };
  const QStringList before = look();
  // Chooses something different before refusing, so that a command which took over the dialog's
  // choice in spite of the refusal would be noticed.
  Modals modals([](QWidget *modal) {
    if (auto *d = qobject_cast<QFontDialog *>(modal)) {
      d->setCurrentFont(QFont("Courier New", 30));
      d->reject();
    } else if (auto *c = qobject_cast<QColorDialog *>(modal)) {
      c->setCurrentColor(Qt::red);
      c->reject();
    }
  });
  runCommand(w, handler);
  QCOMPARE(modals.seen.size(), 1);
  QCOMPARE(look(), before);
}

// The pitch is a setting that the font dialog does not offer. A new size, 12 points or 16 pixels,
// must be stored without resetting the pitch to a default.
void TestE2eSettings::fontCommandKeepsPitch()
{
  Program p(FiveEntries);
  WriteIni(p, main("_TRESC_FontPitch=fpFixed\r\n"));
  QVERIFY(p.show());
  Modals modals([](QWidget *modal) {
    auto *d = qobject_cast<QFontDialog *>(modal);
    QFont f = d->currentFont();
    f.setPointSize(12);
    d->setCurrentFont(f);
    d->accept();
  });
  p.w().Zmieczcionk1Click();
  QCOMPARE(Memo(p.w())->font().pixelSize(), 16);
  p.w().close();
  QCOMPARE(IniValue(p, "_TRESC_FontPitch"), QByteArray("fpFixed"));
  QCOMPARE(IniValue(p, "_TRESC_FontSize"), QByteArray("12"));
}

void TestE2eSettings::displayFontsNotKept()
{
  // Carries the first program's settings file over to the second, which starts in a folder of its
  // own.
  QByteArray saved;
  {
    Program p(FiveEntries);
    QVERIFY(p.show());
    Modals modals([](QWidget *modal) {
      auto *d = qobject_cast<FontColorDialog *>(modal);
      QFont f = d->currentFont();
      f.setPointSize(20);
      d->setCurrentFont(f);
      d->setColor(Qt::blue);
      d->accept();
    });
    p.w().Zmieczcionkwywietlaczy1Click();
    // 20 points are 20 x 96 / 72 = 26.67 pixels, rounded to 27.
    QCOMPARE(Clock(p.w())->font().pixelSize(), 27);
    p.w().close();
    saved = IniBytes(p);
  }
  Program again(FiveEntries);
  WriteIni(again, saved);
  QVERIFY(again.show());
  // The casts give both pointers one type, which the list in braces needs.
  for (QWidget *display : {static_cast<QWidget *>(Counter(again.w())), static_cast<QWidget *>(Clock(again.w()))}) {
    // The default of 9 points again: 9 x 96 / 72 = 12 pixels, although the first run ended with
    // 27.
    QCOMPARE(display->font().pixelSize(), 12);
    QCOMPARE(ink(display), QColor(Qt::black));
  }
}

// --- background colour command

void TestE2eSettings::colourCommand()
{
  QByteArray saved;
  const QColor chosen(10, 20, 30);
  {
    Program p(FiveEntries);
    // The memo gets a colour of its own so that the dialog's first colour shows where it came
    // from. The custom colours are a section of their own, and "mine" is a line there that names
    // no slot.
    WriteIni(p, main("_TRESC_Color=255\r\n") + "[TForm1.Color1_CustomColors]\r\nCount=2\r\nItem0=ColorB=00FF00\r\nItem1=mine\r\n");
    QVERIFY(p.show());
    QColor seed;
    QList<QColor> customShown;
    Modals modals([&](QWidget *modal) {
      auto *d = qobject_cast<QColorDialog *>(modal);
      seed = d->currentColor();
      for (int i = 0; i < 16; ++i)
        customShown << QColorDialog::customColor(i);
      // Slot 3 counts from 0 and is therefore stored as ColorD.
      QColorDialog::setCustomColor(3, QColor(0, 0, 255));
      d->setCurrentColor(chosen);
      d->accept();
    });
    p.w().Zmiekolorta1Click();
    QCOMPARE(modals.seen, QStringList{"QColorDialog"});
    QCOMPARE(seed, QColor(255, 0, 0));
    // ColorB is the second slot. Green looks the same in either byte order; the blue of ColorD
    // below shows that red is stored last.
    QCOMPARE(customShown[1], QColor(0, 255, 0));
    QCOMPARE(customShown[0], QColor(Qt::white));
    for (const QString &name : SixFields)
      QCOMPARE(face(field(p.w(), name)), chosen);
    // The old lines stay first, in their order, even "mine". The slots they do not name follow
    // from A to P, with FFFFFFFF for one that holds no colour. Blue is stored as FF0000.
    QStringList expected = {"ColorB=00FF00", "mine", "ColorA=FFFFFFFF", "ColorC=FFFFFFFF", "ColorD=FF0000"};
    for (char slot = 'E'; slot <= 'P'; ++slot)
      expected << QStringLiteral("Color%1=FFFFFFFF").arg(QChar(slot));
    QCOMPARE(p.w().customColors(), expected);
    p.w().close();
    saved = IniBytes(p);
    // 17 lines: the 2 that were there and the 15 slots other than B.
    QVERIFY(saved.contains("[TForm1.Color1_CustomColors]\r\nCount=17\r\nItem0=ColorB=00FF00\r\nItem1=mine\r\n"));
    QCOMPARE(saved.count("Count="), 1);
    // Red is in the lowest byte, then green, then blue: 10 + 5120 + 1966080 = 1971210.
    QCOMPARE(IniValue(p, "_TRESC_Color"), QByteArray::number(10 + 20 * 256 + 30 * 65536));
  }
  // A restart: the four stored fields keep the colour, the displays have their design colour,
  // and the next opening shows the custom colours kept.
  Program again(FiveEntries);
  WriteIni(again, saved);
  QVERIFY(again.show());
  for (const QString &name : SixFields)
    QCOMPARE(face(field(again.w(), name)), name == "_LICZNIK" || name == "_CLOCK" ? Design : chosen);
  QColor slotD;
  Modals modals([&](QWidget *modal) {
    slotD = QColorDialog::customColor(3);
    qobject_cast<QDialog *>(modal)->reject();
  });
  // The slots are static and would still hold blue from the first half. Yellow makes sure that the
  // blue found later was loaded from the settings by the command.
  QColorDialog::setCustomColor(3, Qt::yellow);  // as another program might leave it
  again.w().Zmiekolorta1Click();
  QCOMPARE(slotD, QColor(0, 0, 255));
}

void TestE2eSettings::colourCommandCancelled()
{
  Program p(FiveEntries);
  QVERIFY(p.show());
  Modals modals([](QWidget *modal) {
    // The slot changes at once in Qt, even though the dialog is then refused. The program must not
    // take it over, neither in its list nor as a section in the file.
    QColorDialog::setCustomColor(0, Qt::red);
    qobject_cast<QDialog *>(modal)->reject();
  });
  p.w().Zmiekolorta1Click();
  QCOMPARE(p.w().customColors(), QStringList());
  p.w().close();
  QVERIFY(!IniBytes(p).contains("CustomColors"));
}

void TestE2eSettings::badCustomColour()
{
  Program p(FiveEntries);
  // ColorA can be read, ColorC cannot, since G is not a hexadecimal digit.
  WriteIni(p, "[TForm1.Color1_CustomColors]\r\nCount=2\r\nItem0=ColorA=FF\r\nItem1=ColorC=12G\r\n");
  QVERIFY(p.show());
  Modals modals;
  for (int twice = 0; twice < 2; ++twice)
    p.w().Zmiekolorta1Click();
  // The message comes each time the command runs, and it is all that opens: no colour dialog is in
  // the list.
  QCOMPARE(modals.seen, QStringList(2, "Kwillo: '$12G' is not a valid integer value."));
  QCOMPARE(face(Memo(p.w())), Design);
  // The stored lines stay as they were, without the other slots added, because the command ended
  // before a colour could be accepted.
  QCOMPARE(p.w().customColors(), (QStringList{"ColorA=FF", "ColorC=12G"}));
}

QTEST_MAIN(TestE2eSettings)
#include "tst_e2e_settings.moc"
