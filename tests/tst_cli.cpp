// kwillo-cli's commands on small data files, through the real binary: what each prints, its
// exit code, its message and the data file afterwards.
#include "cli_fixture.h"
#include "tst_tmpfs.h"

#include "namelist.h"
#include "recordlist.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <QScopeGuard>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Stands in the after column for "no change"; commands() and edit() swap it for the bytes the test
// wrote before the run. It is compared by value, so no row may use these bytes as a real data
// file.
const QByteArray Same("<same>");  // the data file is as it was
// As a row's file it keeps commands() from writing a data file at all, which differs from an empty
// QByteArray, written as a file of no bytes. In the after column it is compared with what
// CliFolder::read() gives, so that must be these same bytes when the file is missing.
const QByteArray None("<none>");  // there is no data file

// Bytes as they stand, for what dataFile() cannot write (NUL, lone line ends).
QByteArray raw(const char *bytes, qsizetype size)
{
  // The size is passed because a NUL inside the literal would otherwise end the string there. In
  // these literals \xec is ě in Windows-1250, the mark that closes the name and then the lines of
  // the body.
  return QByteArray(bytes, size);
}

}  // namespace

// Qt Test calls the private slots in the order they are declared. A slot with a partner whose name
// ends in _data runs once for each row that partner adds, and QFETCH finds the columns by name and
// type, so a renamed column must change in both. Most tests make a folder of their own, start the
// built program as a separate process and judge it from outside: standard output, standard error,
// exit code and the bytes left in the data file. The program's messages are Polish and are
// compared as they stand.
class TestCli : public QObject {
  Q_OBJECT
private slots:
  void commands_data();
  void commands();
  void showThenAddGivesTheSameRecord();
  void exportThenImportGivesTheSameFile_data();
  void exportThenImportGivesTheSameFile();
  void exportRefusesAFolderInUse();
  void markdown();
  void import_data();
  void import();
  void helpAndVersion();
  void edit_data();
  void edit();
  void editFallsBackToEditorThenVi();
  void addAtATerminalSaysHowToEnd();
  void completion_data();
  void completion();
  void defaultDataFile_data();
  void defaultDataFile();
  void unreadableDataFile();
  void refusedWriteKeepsTheFile_data();
  void refusedWriteKeepsTheFile();
  void fileChangedMeanwhileIsMerged_data();
  void fileChangedMeanwhileIsMerged();
  void lockHeldElsewhereIsWaitedForThenTold();
};

// One row is one call of the program on one data file. The rows keep to three exit codes: 0 for
// done, 1 for a search without a hit or a request that was refused, 2 for a command line that is
// wrong in itself. A new command belongs here with at least one row for each of these that it can
// give.
void TestCli::commands_data()
{
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<QByteArray>("input");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("out");
  QTest::addColumn<QString>("message");  // a part of standard error; empty: none at all
  QTest::addColumn<QByteArray>("after");

  // The names are deliberately not in the list's order: the file has Bigos, Łódź, ala, Ala, while
  // list must print Ala, ala, Bigos, Łódź. A command that printed the file's order would fail. Ala
  // and ala differ in letter case alone, so the capital one coming first is tested too.
  const QByteArray four = dataFile(QStringLiteral("Bigosěkapustaěěmięsoěě\nŁódźěmiastoě\nalaěmała literaě\nAlaěduża literaě\n"));
  // Polish letters, typographic signs and U+0081, whose byte Windows-1250 leaves undefined but
  // which must still come back as itself. Capital Ě is here because it is an ordinary letter; the
  // small ě alone is the mark.
  const QString edge = QStringLiteral("ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż €„”‰ Ě ß \u0081");

  // list
  QTest::newRow("list") << four << QStringList{"list"} << QByteArray() << 0
                        << "Ala\nala\nBigos\nŁódź\n" << "" << Same;
  // The prefix is matched without regard to letter case, while show, further down, wants the name
  // exactly.
  QTest::newRow("list, a prefix in any letter case") << four << QStringList{"list", "AL"} << QByteArray() << 0
                                                     << "Ala\nala\n" << "" << Same;
  // Folding has to reach beyond ASCII: ł must find Ł and Ó must find ó.
  QTest::newRow("list, a Polish prefix") << four << QStringList{"list", "łÓ"} << QByteArray() << 0 << "Łódź\n"
                                         << "" << Same;
  // No hit is exit code 1 with nothing on either stream, so a script can test for it without
  // having to silence a message.
  QTest::newRow("list, a prefix of no name") << four << QStringList{"list", "x"} << QByteArray() << 1 << ""
                                             << "" << Same;
  // A named file that is not there is a typo, not an empty file.
  QTest::newRow("list, no data file") << None << QStringList{"list"} << QByteArray() << 1 << ""
                                      << "Nie ma pliku danych" << None;
  // An empty file is a valid list of no entries, hence 0, whereas a prefix that matches nothing
  // gives 1 and a missing file gives 1 with a message.
  QTest::newRow("list, an empty file") << QByteArray() << QStringList{"list"} << QByteArray() << 0 << "" << ""
                                       << Same;
  // A line without a mark is all name, so "b" is an entry with no body. The empty line is an entry
  // whose name is empty; it sorts first and prints as the blank line at the start of the output.
  QTest::newRow("list, an empty line and a line without a mark")
      << dataFile("b\n\naěx\n") << QStringList{"list"} << QByteArray() << 0 << "\na\nb\n" << "" << Same;
  // The bytes are b and the mark, CR, c and the mark, LF, a and the mark. A lone CR and a lone LF
  // each end a record, and the last record counts although nothing ends it.
  QTest::newRow("list, CR and LF line ends, no end at the last")
      << dataFile("bě").append('\r').append(dataFile("cě")).append('\n').append(dataFile("aě"))
      << QStringList{"list"} << QByteArray() << 0 << "a\nb\nc\n" << "" << Same;
  // What stands before the NUL is still printed, so the user sees the readable part, but the exit
  // code is 1 and the message says the file is damaged. The output is sorted although b comes
  // first in the file.
  QTest::newRow("list, a NUL hides the rest") << raw("b\xec\r\na\xec\r\n\0c\xec\r\n", 12) << QStringList{"list"}
                                              << QByteArray() << 1 << "a\nb\n" << "uszkodzony" << Same;
  // Nothing follows the NUL, so nothing is lost by stopping there, and the call is a plain
  // success.
  QTest::newRow("list, a NUL at the very end hides nothing")
      << raw("b\xec\r\n\0", 5) << QStringList{"list"} << QByteArray() << 0 << "b\n" << "" << Same;

  // show
  QTest::newRow("show") << four << QStringList{"show", "Bigos"} << QByteArray() << 0 << "kapusta\n\nmięso\n\n"
                        << "" << Same;
  QTest::newRow("show, letter case counts") << four << QStringList{"show", "bigos"} << QByteArray() << 1 << ""
                                            << "Nie ma wpisu o nazwie „bigos”" << Same;
  // The file may hold one name twice. The first in the file's order answers, and delete takes the
  // same one, so that what show prints is what delete removes.
  QTest::newRow("show, the first of two") << dataFile("aěfirstě\naěsecondě\n") << QStringList{"show", "a"}
                                          << QByteArray() << 0 << "first\n" << "" << Same;
  // The argument is not trimmed: "a " and "a" are two names, and trimming would print "without"
  // here.
  QTest::newRow("show, a blank at the end is the name's")
      << dataFile("aěwithoutě\na ěwith blankě\n") << QStringList{"show", "a "} << QByteArray() << 0
      << "with blank\n" << "" << Same;
  QTest::newRow("show, a line without a mark") << dataFile("bare\n") << QStringList{"show", "bare"}
                                               << QByteArray() << 0 << "" << "" << Same;
  // A line of the body is closed by its mark. In "aěoneětwo" the mark after "one" closes it and
  // nothing closes "two", so show prints "one" alone; find leaves the same piece out in a row
  // below.
  QTest::newRow("show, a piece after the last mark is no line")
      << dataFile("aěoneětwo\n") << QStringList{"show", "a"} << QByteArray() << 0 << "one\n" << "" << Same;
  QTest::newRow("show, the letters at the edge of Windows-1250")
      << dataFile("xě" + edge + "ě\n") << QStringList{"show", "x"} << QByteArray() << 0 << edge + "\n" << ""
      << Same;
  QTest::newRow("show, a Polish name") << four << QStringList{"show", "Łódź"} << QByteArray() << 0
                                       << "miasto\n" << "" << Same;
  // An empty word is still a word: it asks for the entry whose name is empty. That is not the same
  // as giving no name, which is a wrong call with exit code 2.
  QTest::newRow("show, the empty name") << dataFile("ěbodyě\n") << QStringList{"show", ""} << QByteArray() << 0
                                        << "body\n" << "" << Same;
  // The record's bytes do begin with "aěbody", so a lookup that compared the start of the line
  // instead of the name up to the first mark would wrongly find it.
  QTest::newRow("show, a name that holds the mark is no record's")
      << dataFile("aěbodyě\n") << QStringList{"show", "aěbody"} << QByteArray() << 1 << ""
      << "Nie ma wpisu o nazwie „aěbody”" << Same;
  const QByteArray frogs = dataFile("Żabaěyě\nkotě\nZABAěě\nzabaě\nzabkaě\n");
  // With no exact match, names equal once letter case and Polish marks are set aside are offered:
  // żaBa brings up ZABA, zaba and Żaba, but not zabka. The expected text runs over two lines, and
  // the second one must carry the program's name again.
  QTest::newRow("show, names but for case and Polish marks: in the list's order")
      << frogs << QStringList{"show", "żaBa"} << QByteArray() << 1 << ""
      << "Nie ma wpisu o nazwie „żaBa”.\nkwillo-cli: Czy chodziło o: „ZABA”, „zaba”, „Żaba”?\n" << Same;
  QTest::newRow("show, a name like one with its marks") << frogs << QStringList{"show", "zabką"} << QByteArray() << 1
                                                        << "" << "Czy chodziło o: „zabka”?" << Same;
  QTest::newRow("show, a name like none") << frogs << QStringList{"show", "pies"} << QByteArray() << 1 << ""
                                          << "Nie ma wpisu o nazwie „pies”.\n" << Same;
  // The entry b stands after the NUL, so for show it does not exist, even though its bytes are in
  // the file.
  QTest::newRow("show, a name after a NUL") << raw("a\xec\r\n\0b\xec\x78\xec\r\n", 11) << QStringList{"show", "b"}
                                            << QByteArray() << 1 << "" << "Nie ma wpisu" << Same;

  // find
  const QByteArray animals = dataFile("Żółwiěwolny żółwěnicě\nkotěżÓŁw tuěi tyleě\npiesěnicě\n");
  // The name comes first, then the body lines that match, each behind a tab. The line "nic" under
  // Żółwi stays out although that entry's name matches as well, so a hit in the name does not
  // bring the whole body with it.
  QTest::newRow("find, in the list's order") << animals << QStringList{"find", "ŻÓŁW"} << QByteArray() << 0
                                            << "kot\n\tżÓŁw tu\nŻółwi\n\twolny żółw\n" << "" << Same;
  // B comes before b, and the two entries called b keep the file's order, "two x" before "one x".
  // Each of the two gets its own heading; they are not joined under one.
  QTest::newRow("find, one name twice and names but for case: as list has them")
      << dataFile("bětwo xě\naěxě\nBěxě\nběone xě\n") << QStringList{"find", "x"} << QByteArray() << 0
      << "a\n\tx\nB\n\tx\nb\n\ttwo x\nb\n\tone x\n" << "" << Same;
  // A hit in the name alone prints the name with no line beneath it.
  QTest::newRow("find, in a name only") << animals << QStringList{"find", "ies"} << QByteArray() << 0 << "pies\n"
                                        << "" << Same;
  QTest::newRow("find, nothing") << animals << QStringList{"find", "koń"} << QByteArray() << 1 << "" << ""
                                 << Same;
  // In the file the mark is the end of a line, so "běc" would match the raw bytes of "aběcd". The
  // search must look at one line at a time.
  QTest::newRow("find, not across two lines") << dataFile("aěaběcdě\n") << QStringList{"find", "b\u011bc"}
                                              << QByteArray() << 1 << "" << "" << Same;
  // The small ě is allowed in the text sought, unlike in a name or body to be saved, because
  // letter case is ignored and it can still match a capital Ě.
  QTest::newRow("find, Ě is a letter") << dataFile("xěĚCHOě\n") << QStringList{"find", "ěcho"} << QByteArray()
                                       << 0 << "x\n\tĚCHO\n" << "" << Same;
  QTest::newRow("find, not after the last mark") << dataFile("aěoneětwo\n") << QStringList{"find", "two"}
                                                 << QByteArray() << 1 << "" << "" << Same;
  // No record can contain a letter the encoding lacks, so the search could not succeed; the user
  // gets the letter by name instead of an unexplained silence.
  QTest::newRow("find, a letter Windows-1250 lacks") << animals << QStringList{"find", "ñ"} << QByteArray() << 1
                                                     << "" << "„ñ” (U+00F1)" << Same;
  QTest::newRow("find --bez-ogonkow") << animals << QStringList{"find", "--bez-ogonkow", "zolw"} << QByteArray() << 0
                                     << "kot\n\tżÓŁw tu\nŻółwi\n\twolny żółw\n" << "" << Same;
  QTest::newRow("find, marks count by default") << animals << QStringList{"find", "zolw"} << QByteArray() << 1 << ""
                                                << "" << Same;
  // With this option the words are sought one by one and may lie in different parts of an entry:
  // KOT is in the name and "tu" in the body. The line "i tyle" holds neither word and is not
  // printed. The next row but one gives the same text without the option and finds nothing.
  QTest::newRow("find --kazde-slowo, name and body") << animals << QStringList{"find", "--kazde-slowo", "tu KOT"}
                                                     << QByteArray() << 0 << "kot\n\tżÓŁw tu\n" << "" << Same;
  QTest::newRow("find, words are one text by default") << animals << QStringList{"find", "tu kot"} << QByteArray()
                                                       << 1 << "" << "" << Same;

  // add
  const QByteArray one = dataFile("aě\n");
  // The line end that closes the input adds no line of its own, while the empty line in the middle
  // is kept: jeden, empty, dwa become "jedeněědwaě". The new record goes to the end of the file.
  QTest::newRow("add") << one << QStringList{"add", "Nowy"} << QByteArray("jeden\n\ndwa\n") << 0 << "" << ""
                       << dataFile("aě\nNowyějedeněědwaě\n");
  // CR LF counts as one line end, and a lone CR as one too. Three lines come out, the last of them
  // without any line end in the input.
  QTest::newRow("add, CR LF and CR in the input") << one << QStringList{"add", "Nowy"}
                                                  << QByteArray("a\r\nb\rc") << 0 << "" << ""
                                                  << dataFile("aě\nNowyěaěběcě\n");
  // No input means a body of no lines, "Nowyě". One empty line would be "Nowyěě", which is a
  // different record.
  QTest::newRow("add, no input") << one << QStringList{"add", "Nowy"} << QByteArray() << 0 << "" << ""
                                 << dataFile("aě\nNowyě\n");
  // The first line end closes "a" and the second closes an empty line, so the body has two lines.
  // Dropping more than the one closing line end would lose it.
  QTest::newRow("add, an empty last line") << one << QStringList{"add", "Nowy"} << QByteArray("a\n\n") << 0
                                           << "" << "" << dataFile("aě\nNowyěaěě\n");
  // The literal is in two pieces because a is a hexadecimal digit and would be read as part of the
  // escape \xbf. The byte order mark must not end up in the body, where it would also be a
  // character Windows-1250 lacks.
  QTest::newRow("add, a byte order mark") << one << QStringList{"add", "Nowy"} << QByteArray("\xef\xbb\xbf" "a\n")
                                          << 0 << "" << "" << dataFile("aě\nNowyěaě\n");
  QTest::newRow("add, a name taken but for letter case")
      << four << QStringList{"add", "BIGOS"} << QByteArray("x") << 1 << "" << "Wpis o tej nazwie już istnieje!"
      << Same;
  // The replaced record is not rewritten in its place: the old one goes and the new one is put at
  // the end, so Bigos ends up after a.
  QTest::newRow("add --replace") << dataFile("Bigosěoldě\naěě\n") << QStringList{"add", "--replace", "Bigos"}
                                 << QByteArray("new\n") << 0 << "" << "" << dataFile("aěě\nBigosěnewě\n");
  // --replace looks for exactly the same name. BIGOS replaces nothing here, and the refusal for
  // names that differ in letter case alone, seen two rows above, does not apply with this option.
  QTest::newRow("add --replace, other letter case adds beside")
      << dataFile("Bigosěoldě\n") << QStringList{"add", "--replace", "BIGOS"} << QByteArray("new\n") << 0 << ""
      << "" << dataFile("Bigosěoldě\nBIGOSěnewě\n");
  QTest::newRow("add --replace, a new name") << one << QStringList{"add", "b", "--replace"} << QByteArray("x")
                                             << 0 << "" << "" << dataFile("aě\nběxě\n");
  QTest::newRow("add, an empty name") << one << QStringList{"add", ""} << QByteArray("x") << 1 << ""
                                      << "Musisz podać jakąś nazwę!" << Same;
  QTest::newRow("add, the mark in the name") << one << QStringList{"add", "aěb"} << QByteArray("x") << 1 << ""
                                             << "Nie możesz używać znaku \"ě\"!" << Same;
  QTest::newRow("add, the mark in the body") << one << QStringList{"add", "b"} << QByteArray("zęby, ě\n") << 1
                                             << "" << "Nie możesz używać znaku \"ě\"!" << Same;
  // Just ñ is named; ú is in Windows-1250, and the colon and the full stop around the expected
  // text pin the list down to that one letter.
  QTest::newRow("add, a name Windows-1250 cannot hold")
      << one << QStringList{"add", "ñandú"} << QByteArray("x") << 1 << "" << ": „ñ” (U+00F1)." << Same;
  // A letter that occurs twice is reported once, in the order of first appearance. The emoji takes
  // two UTF-16 units in a QString, so it must be read as one code point, U+1F600, and not as two
  // halves.
  QTest::newRow("add, a body Windows-1250 cannot hold")
      << one << QStringList{"add", "b"} << QByteArray("uśmiech 😀 и 😀\n") << 1 << ""
      << "standardowe wejście: Tekst zawiera znaki, których nie można zapisać w pliku danych (Windows-1250): "
         "„😀” (U+1F600), „и” (U+0438)."
      << Same;
  // A line end cannot be shown between quotation marks, so it is given by its code alone. In a
  // name it would split the record in two.
  QTest::newRow("add, a line end in the name") << one << QStringList{"add", "a\nb"} << QByteArray("x") << 1 << ""
                                               << ": U+000A." << Same;
  // The length 3 carries the NUL into the input. Saved, it would make the program treat its own
  // data file as damaged from that point on.
  QTest::newRow("add, NUL in the body") << one << QStringList{"add", "b"} << QByteArray("a\0b", 3) << 1 << ""
                                        << ": U+0000." << Same;
  QTest::newRow("add, input that is not UTF-8") << one << QStringList{"add", "b"} << QByteArray("\xff\xfe") << 1
                                                << "" << "to nie jest tekst w UTF-8" << Same;
  QTest::newRow("add, the letters at the edge of Windows-1250")
      << one << QStringList{"add", edge} << (edge + "\n" + edge).toUtf8() << 0 << "" << ""
      << dataFile("aě\n" + edge + "ě" + edge + "ě" + edge + "ě\n");
  // Adding may start a new data file, whereas list in the same situation says that the file is not
  // there.
  QTest::newRow("add, no data file yet") << None << QStringList{"add", "a"} << QByteArray("x") << 0 << "" << ""
                                         << dataFile("aěxě\n");
  // Nothing is written to a damaged file, not even a new entry that has nothing to do with the
  // damage. Delete follows the same rule.
  QTest::newRow("add, a damaged data file") << raw("a\xec\r\n\0b\xec\r\n", 8) << QStringList{"add", "c"}
                                            << QByteArray("x") << 1 << "" << "uszkodzony" << Same;

  // delete
  QTest::newRow("delete") << dataFile("aě\nběxě\ncě\n") << QStringList{"delete", "b"} << QByteArray() << 0 << ""
                          << "" << dataFile("aě\ncě\n");
  QTest::newRow("delete, the first of two") << dataFile("aěoneě\naětwoě\n") << QStringList{"delete", "a"}
                                            << QByteArray() << 0 << "" << "" << dataFile("aětwoě\n");
  QTest::newRow("delete, letter case counts") << one << QStringList{"delete", "A"} << QByteArray() << 1 << ""
                                              << "Nie ma wpisu o nazwie „A”." << Same;
  // The file stays, with no bytes in it; the expected value is an empty QByteArray and not None.
  QTest::newRow("delete, the only entry") << one << QStringList{"delete", "a"} << QByteArray() << 0 << "" << ""
                                          << QByteArray();
  QTest::newRow("delete, a damaged data file") << raw("a\xec\r\n\0b\xec\r\n", 8) << QStringList{"delete", "a"}
                                               << QByteArray() << 1 << "" << "uszkodzony" << Same;

  // rename: one write, by Save's rules for the new name
  const QByteArray three = dataFile("aěoneě\nbětwoěě\ncě\n");
  // Like a replaced entry, the renamed one moves to the end, behind c. Its body goes along
  // unchanged, including the empty last line that the second mark stands for.
  QTest::newRow("rename") << three << QStringList{"rename", "b", "nowa"} << QByteArray() << 0 << "" << ""
                          << dataFile("aěoneě\ncě\nnowaětwoěě\n");
  // A new name that differs in letter case alone would count as taken, so the entry being renamed
  // has to be left out of that check.
  QTest::newRow("rename, another letter case of its own name") << three << QStringList{"rename", "b", "B"}
                                                               << QByteArray() << 0 << "" << ""
                                                               << dataFile("aěoneě\ncě\nBětwoěě\n");
  // This succeeds without moving the record to the end, as a true rename would.
  QTest::newRow("rename, to its own name") << three << QStringList{"rename", "b", "b"} << QByteArray() << 0 << ""
                                           << "" << Same;
  QTest::newRow("rename, a name another entry has") << three << QStringList{"rename", "b", "A"} << QByteArray() << 1
                                                    << "" << "„A”: Wpis o tej nazwie już istnieje!" << Same;
  QTest::newRow("rename, no such entry") << three << QStringList{"rename", "x", "y"} << QByteArray() << 1 << ""
                                         << "Nie ma wpisu o nazwie „x”." << Same;
  QTest::newRow("rename, letter case counts in the old name") << three << QStringList{"rename", "B", "y"}
                                                              << QByteArray() << 1 << "" << "Nie ma wpisu" << Same;
  QTest::newRow("rename, an empty name") << three << QStringList{"rename", "b", ""} << QByteArray() << 1 << ""
                                         << "Musisz podać jakąś nazwę!" << Same;
  QTest::newRow("rename, the mark in the name") << three << QStringList{"rename", "b", "xěy"} << QByteArray() << 1
                                                << "" << "Nie możesz używać znaku \"ě\"!" << Same;
  // A wrong number of words is a fault of the call itself, hence 2, and not the 1 of a rename that
  // was refused.
  QTest::newRow("rename, one word") << three << QStringList{"rename", "b"} << QByteArray() << 2 << ""
                                    << "Za mało argumentów" << Same;
  QTest::newRow("rename, three words") << three << QStringList{"rename", "a", "b", "c"} << QByteArray() << 2 << ""
                                       << "Za dużo argumentów" << Same;

  // calls that are wrong
  QTest::newRow("no command") << one << QStringList{} << QByteArray() << 2 << "" << "Brak polecenia" << Same;
  QTest::newRow("an unknown command") << one << QStringList{"frob"} << QByteArray() << 2 << ""
                                      << "Nieznane polecenie „frob”" << Same;
  QTest::newRow("an unknown option") << one << QStringList{"list", "--frob"} << QByteArray() << 2 << ""
                                     << "Nieznana opcja „--frob”" << Same;
  QTest::newRow("too many words") << one << QStringList{"show", "a", "b"} << QByteArray() << 2 << ""
                                  << "Za dużo argumentów" << Same;
  QTest::newRow("too few words") << one << QStringList{"delete"} << QByteArray() << 2 << ""
                                 << "Za mało argumentów" << Same;
  // Options belong to particular commands. One that exists but does not fit the command is refused
  // by name and not silently ignored, which matters most where the user expects it to change what
  // is written.
  QTest::newRow("--replace on delete") << one << QStringList{"delete", "--replace", "a"} << QByteArray() << 2
                                       << "" << "--replace" << Same;
  QTest::newRow("--markdown on import") << one << QStringList{"import", "--markdown", "x"} << QByteArray() << 2
                                        << "" << "--markdown" << Same;
  QTest::newRow("--bez-ogonkow on list") << one << QStringList{"list", "--bez-ogonkow"} << QByteArray() << 2
                                         << "" << "--bez-ogonkow" << Same;
  // An empty text is contained in every line, so it is turned down as a wrong call instead of
  // printing the whole file.
  QTest::newRow("find, an empty text") << one << QStringList{"find", ""} << QByteArray() << 2 << ""
                                       << "niepustego tekstu" << Same;
  // Without the "--" an entry whose name starts with a hyphen could not be reached, since the name
  // would be read as an option.
  QTest::newRow("-- ends the options") << dataFile("-xěbodyě\n") << QStringList{"show", "--", "-x"}
                                       << QByteArray() << 0 << "body\n" << "" << Same;
}

// Runs one row. Output is compared before the exit code, because a failed check ends the function
// and the text tells more about what went wrong than a number does.
void TestCli::commands()
{
  QFETCH(QByteArray, file);
  QFETCH(QStringList, arguments);
  QFETCH(QByteArray, input);
  QFETCH(int, exitCode);
  QFETCH(QString, out);
  QFETCH(QString, message);
  QFETCH(QByteArray, after);

  CliFolder folder;
  if (file != None)
    QVERIFY(folder.write(file));
  const CliRun run = folder.run(arguments, input);
  const QString err = QString::fromUtf8(run.err);
  QCOMPARE(QString::fromUtf8(run.out), out);
  // With no message expected, standard error must be entirely empty, so a stray warning from the
  // program or from Qt fails the row.
  if (message.isEmpty())
    QVERIFY2(err.isEmpty(), qPrintable(err));
  else
    QVERIFY2(err.contains(message), qPrintable(err));
  QCOMPARE(run.exitCode, exitCode);
  // Checked for failures as well as successes: the rows for refused calls rest on this comparison
  // to show that the file was left alone.
  QCOMPARE(folder.read(), after == Same ? file : after);
}

void TestCli::showThenAddGivesTheSameRecord()
{
  // What show prints, given to add --replace, is the same body: empty lines at its end too.
  CliFolder folder;
  // The entry x is the last record on purpose. add --replace puts the record at the end, so the
  // file can come back byte for byte only if x was there already. Its body has an empty line
  // inside, a line with leading blanks and two empty lines at the end.
  const QByteArray file = dataFile("aě\nxěĄŚĆ €ěě  wcięcieěěě\n");
  QVERIFY(folder.write(file));
  const CliRun shown = folder.run({QStringLiteral("show"), QStringLiteral("x")});
  QCOMPARE(shown.exitCode, 0);
  const CliRun added = folder.run({QStringLiteral("add"), QStringLiteral("--replace"), QStringLiteral("x")}, shown.out);
  QCOMPARE(added.exitCode, 0);
  QCOMPARE(folder.read(), file);
}

void TestCli::exportThenImportGivesTheSameFile_data()
{
  QTest::addColumn<QStringList>("exportTo");  // "<out>" stands for the folder or file
  QTest::addColumn<QString>("out");
  QTest::newRow("a .txt file an entry") << QStringList{"export", "<out>"} << QStringLiteral("eksport");
  QTest::newRow("one Markdown file") << QStringList{"export", "--markdown", "<out>"} << QStringLiteral("wpisy.md");
}

void TestCli::exportThenImportGivesTheSameFile()
{
  QFETCH(QStringList, exportTo);
  QFETCH(QString, out);
  // Names no file name can be, names whose file names collide (also but for letter case), bodies
  // whose last lines are empty or that look like the header of an exported file.
  const QString edge = QStringLiteral("ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż €„” \u0081");
  // Several of these aim at file systems: a/b and a_b become one name if the slash is turned into
  // an underscore, CON is reserved on Windows, a leading dot hides a file, a dot or blank at the
  // end is not kept on Windows, and 150 times ż is 300 bytes in UTF-8, more than the 255 many file
  // systems allow.
  const QList<std::pair<QString, QStringList>> entries = {
      {"a/b", {"jeden"}},
      {"a_b", {}},
      {"Abc", {""}},
      {"abc", {"", ""}},
      {"CON", {"x"}},
      {".ukryty", {"---", "title: \"nie nagłówek\"", "---"}},
      {"koniec. ", {"  wcięcie i blanki na końcu  "}},
      {"tab\tcudzysłów \" i ukośnik \\", {"a", "", "b", ""}},
      {edge, {edge, "Ěx"}},
      {QString(150, u'ż'), {"długa nazwa"}},
      // What Markdown would read otherwise: markup in names, fences, headings and blanks in bodies.
      {"# *nie* [link](x) `kod` _a_ <b> & ~ | \\", {"```", "````text", "# nie nagłówek", "    wcięty"}},
      {"  blanki wokół  ", {"", "", "po dwóch pustych", "", ""}},
      {"#", {"`"}},
  };
  QList<QByteArray> records;
  // The closing mark is added when there is at least one line, which keeps apart bodies that look
  // alike: no lines give "a_bě", one empty line gives "Abcěě" and two give "abcěěě".
  for (const auto &[name, lines] : entries)
    records.append(dataFile(name + "ě" + lines.join("ě") + (lines.isEmpty() ? "" : "ě")));
  // In the list's order, the order an import writes.
  const RecordList store(records);
  QByteArray file;
  // The records go through the program's own sort so that the final comparison can be of whole
  // files. Written in the order of the table above, the file would differ from the import even if
  // no entry had lost anything.
  for (const RecordList::Slot slot : NameList::sortNames(store).items)
    file.append(store.at(slot)).append("\r\n");
  CliFolder folder;
  QVERIFY(folder.write(file));

  // The bare name becomes a full path first and then takes the place of "<out>"; the other way
  // round the program would get a name relative to its working directory.
  out = folder.dir.filePath(out);
  exportTo.replaceInStrings(QStringLiteral("<out>"), out);
  const CliRun exported = folder.run(exportTo);
  QVERIFY2(exported.exitCode == 0, exported.err.constData());
  if (QFileInfo(out).isDir()) {
    // Hidden files are listed too, so that an export file with a leading dot is seen and reported
    // by the check below and does not merely make the count too small.
    const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden);
    // As many files as entries: two entries written to one file name would show up here as one
    // missing.
    QCOMPARE(files.size(), entries.size());
    QSet<QString> folded;
    for (const QString &name : files) {
      QVERIFY2(name.endsWith(QLatin1String(".txt")) && !name.startsWith(u'.'), qPrintable(name));
      // Names are compared with letter case folded, since on a file system that ignores it Abc.txt
      // and abc.txt would be the same file and one entry would overwrite the other.
      folded.insert(name.toCaseFolded());
    }
    QCOMPARE(folded.size(), files.size());
  }

  const QString back = folder.dir.filePath(QStringLiteral("back.DAT"));
  // Calls runCli() with a --file of its own so that the import starts from a data file that does
  // not exist yet. Reading back into the first one would fail on names already taken.
  const CliRun imported = runCli({QStringLiteral("--file"), back, QStringLiteral("import"), out});
  QVERIFY2(imported.exitCode == 0, imported.err.constData());
  QCOMPARE(folder.read(back), file);
}

void TestCli::exportRefusesAFolderInUse()
{
  CliFolder folder;
  QVERIFY(folder.write(dataFile("aěxě\n")));
  const QString out = folder.dir.filePath(QStringLiteral("eksport"));
  QVERIFY(QDir().mkpath(out));
  // The file has the name an export of entry a would be expected to use, so an export that went
  // ahead would be caught overwriting it.
  QVERIFY(folder.write("mine", out + QStringLiteral("/a.txt")));
  const CliRun run = folder.run({QStringLiteral("export"), out});
  QCOMPARE(run.exitCode, 1);
  QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral("nie jest pusty")), run.err.constData());
  QCOMPARE(folder.read(out + QStringLiteral("/a.txt")), QByteArray("mine"));
}

void TestCli::markdown()
{
  CliFolder folder;
  // In the list's order, not the file's.
  QVERIFY(folder.write(dataFile("Tytuł #1 *ważny*ěpierwszyěěwiersz z ```ě\nPustyě\n")));
  // Shows the whole format. Pusty has no lines and so no block. In the other heading # and * are
  // escaped to stay plain text. The fence has four backquotes because the body contains a run of
  // three, which would otherwise end the block too early.
  const QByteArray expected = "# Pusty\n\n# Tytuł \\#1 \\*ważny\\*\n\n````text\npierwszy\n\nwiersz z ```\n````\n\n";
  const QString md = folder.dir.filePath(QStringLiteral("wpisy.md"));
  const CliRun toFile = folder.run({QStringLiteral("export"), QStringLiteral("--markdown"), md});
  QCOMPARE(toFile.exitCode, 0);
  QCOMPARE(folder.read(md), expected);
  // A hyphen in place of the file name sends the text to standard output, where it must be the
  // same bytes as in the file.
  const CliRun toOutput = folder.run({QStringLiteral("export"), QStringLiteral("--markdown"), QStringLiteral("-")});
  QCOMPARE(toOutput.exitCode, 0);
  QCOMPARE(toOutput.out, expected);
}

using Files = QList<std::pair<QString, QByteArray>>;

// Rows that are refused expect the data file exactly as before, even when some of their files were
// fine: an import is saved as a whole or not at all.
void TestCli::import_data()
{
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<Files>("files");  // in a folder of their own
  QTest::addColumn<QStringList>("arguments");  // "<folder>" and "<files>" stand for them
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QByteArray>("after");

  const QByteArray one = dataFile("aěoldě\n");
  // Without a header the name is the file's name less its extension, which is recognised in any
  // letter case. The CR LF line ends vanish into marks.
  QTest::newRow("the name from the file name")
      << one << Files{{"Przepis na bigos.TXT", "kapusta\r\nmi\xc4\x99so\r\n"}} << QStringList{"import", "<files>"} << 0
      << "" << dataFile("aěoldě\nPrzepis na bigosěkapustaěmięsoě\n");
  QTest::newRow("the name from the header")
      << one << Files{{"x.txt", "---\ntitle: \"a/b \\\"c\\\" \\t\\x81 \\u0141\"\n---\nbody\n"}}
      << QStringList{"import", "<files>"} << 0 << "" << dataFile("aěoldě\na/b \"c\" \t\u0081 Łěbodyě\n");
  // A title without quotation marks is taken literally, with the blanks on both sides cut off.
  // Nothing follows the header, so the entry has no lines.
  QTest::newRow("a plain title") << one << Files{{"x.txt", "---\r\ntitle:  Plain  \r\n---\r\n"}}
                                 << QStringList{"import", "<files>"} << 0 << "" << dataFile("aěoldě\nPlaině\n");
  // Dashes alone do not make a header. With no title between them all three lines are body text,
  // and the name falls back to that of the file.
  QTest::newRow("no title, no header") << one << Files{{"x.txt", "---\nnot a title\n---\n"}}
                                       << QStringList{"import", "<files>"} << 0 << ""
                                       << dataFile("aěoldě\nxě---ěnot a titleě---ě\n");
  // Here there is a title, but its quotation mark is not closed. The file is refused, and not read
  // as plain body text as in the row above.
  QTest::newRow("a header that is broken") << one << Files{{"x.txt", "---\ntitle: \"open\n---\n"}}
                                           << QStringList{"import", "<files>"} << 1 << "nagłówek" << one;
  // From a folder come just the .txt files that are not hidden: c.md and .d.txt are passed over in
  // silence. The entries are saved as a2, then b, though the table gives them the other way round.
  QTest::newRow("the .txt files of a folder, in the list's order")
      << one << Files{{"b.txt", "2"}, {"a2.txt", "1"}, {"c.md", "no"}, {".d.txt", "no"}}
      << QStringList{"import", "<folder>"} << 0 << "" << dataFile("aěoldě\na2ě1ě\nbě2ě\n");
  // b.txt could be saved, yet it is not, because A.txt clashes with the entry a. Saving the good
  // half would leave the user to work out what was done.
  QTest::newRow("a name taken: nothing") << one << Files{{"b.txt", "x"}, {"A.txt", "y"}}
                                         << QStringList{"import", "<files>"} << 1
                                         << "Wpis o tej nazwie już istnieje!" << one;
  QTest::newRow("--replace") << one << Files{{"b.txt", "x"}, {"a.txt", "new"}}
                             << QStringList{"import", "--replace", "<files>"} << 0 << ""
                             << dataFile("aěnewě\nběxě\n");
  // Within one import b and B may both be new. The row needs a file system that tells letter case
  // apart, since otherwise the second file would overwrite the first before the program starts.
  QTest::newRow("two files of names that differ in letter case")
      << QByteArray() << Files{{"b.txt", "x"}, {"B.txt", "y"}} << QStringList{"import", "<folder>"} << 0 << ""
      << dataFile("Běyě\nběxě\n");
  // One name comes from the file name and the other from a header, so the clash shows only after
  // both files have been read. Neither file wins.
  QTest::newRow("two files of one name") << QByteArray()
                                         << Files{{"b.txt", "x"}, {"c.txt", "---\ntitle: b\n---\ny\n"}}
                                         << QStringList{"import", "<folder>"} << 1 << "daje już plik"
                                         << QByteArray();
  QTest::newRow("not UTF-8") << one << Files{{"b.txt", "\xb9"}} << QStringList{"import", "<files>"} << 1
                             << "to nie jest tekst w UTF-8" << one;
  QTest::newRow("a letter Windows-1250 lacks") << one << Files{{"b.txt", "\xc3\xb1"}}
                                               << QStringList{"import", "<files>"} << 1 << "„ñ” (U+00F1)" << one;
  // Undoes what the Markdown export does: \* in the heading becomes *, the fences go, and the
  // empty line inside the block is kept as a line of the body.
  QTest::newRow("a Markdown file: an entry a heading")
      << one << Files{{"wpisy.md", "# b \\*x\\*\n\n```text\njeden\n\n```\n\n# c\n\n"}}
      << QStringList{"import", "<files>"} << 0 << "" << dataFile("aěoldě\nb *x*ějedeněě\ncě\n");
  // Without a block the text under a heading is the body. Blank lines next to the headings are
  // dropped, those between paragraphs stay, and "#" followed by a tab is text because a heading
  // needs a blank after it.
  QTest::newRow("a Markdown file written by hand: text under a heading, CR LF")
      << one << Files{{"notatki.MD", "\r\n# b\r\n\r\npierwszy\r\n\r\ndrugi\r\n\r\n#\tnie nagłówek\r\n# c\r\n"}}
      << QStringList{"import", "<files>"} << 0 << ""
      << dataFile("aěoldě\nběpierwszyěědrugiěě#\tnie nagłówekě\ncě\n");
  QTest::newRow("a Markdown file, text before its first heading")
      << one << Files{{"wpisy.md", "wstęp\n# b\n"}} << QStringList{"import", "<files>"} << 1
      << "wpisy.md:1: tekst przed pierwszym nagłówkiem" << one;
  QTest::newRow("a Markdown file without a heading") << one << Files{{"wpisy.md", "tekst\n"}}
                                                     << QStringList{"import", "<files>"} << 1 << "tekst przed" << one;
  QTest::newRow("a Markdown file, a block without its end")
      << one << Files{{"wpisy.md", "# b\n\n````text\nx\n```\n"}} << QStringList{"import", "<files>"} << 1
      << "wpisy.md:3: blok kodu nie ma końca" << one;
  // Once an entry has a block, the block is the whole body. Text behind it has no place to go, and
  // the import stops instead of dropping it.
  QTest::newRow("a Markdown file, text after an entry's block")
      << one << Files{{"wpisy.md", "# b\n\n```\nx\n```\npo bloku\n"}} << QStringList{"import", "<files>"} << 1
      << "wpisy.md:6: tekst za blokiem" << one;
  QTest::newRow("a Markdown file, a name taken: nothing")
      << one << Files{{"wpisy.md", "# b\n# A\n"}} << QStringList{"import", "<files>"} << 1
      << "wpisy.md:2: Wpis o tej nazwie już istnieje!" << one;
  // A file name is never read as a place for the line number.
  QTest::newRow("a Markdown file whose name holds %2, text before its first heading")
      << one << Files{{"w%2.md", "wstęp\n# b\n"}} << QStringList{"import", "<files>"} << 1
      << "w%2.md:1: tekst przed pierwszym nagłówkiem" << one;
  // QString::arg() fills the lowest numbered place left, so a file name put in before the line
  // number would have its own %2 filled by a later call. The message must show the name with its
  // %2 untouched.
  QTest::newRow("a Markdown file whose name holds %2, a name taken")
      << one << Files{{"w%2.md", "# b\n# A\n"}} << QStringList{"import", "<files>"} << 1
      << "w%2.md:2: Wpis o tej nazwie już istnieje!" << one;
  QTest::newRow("a file that is not there") << one << Files{} << QStringList{"import", "nowhere.txt"} << 1
                                            << "nie ma takiego pliku" << one;
}

void TestCli::import()
{
  QFETCH(QByteArray, file);
  QFETCH(Files, files);
  QFETCH(QStringList, arguments);
  QFETCH(int, exitCode);
  QFETCH(QString, message);
  QFETCH(QByteArray, after);

  CliFolder folder;
  QVERIFY(folder.write(file));
  // The input files get a folder of their own so that a row importing "<folder>" does not meet the
  // data file or anything else the program puts beside it.
  const QString in = folder.dir.filePath(QStringLiteral("in"));
  QVERIFY(QDir().mkpath(in));
  QStringList paths;
  for (const auto &[name, bytes] : files) {
    paths.append(in + u'/' + name);
    QVERIFY(folder.write(bytes, paths.last()));
  }
  QStringList words;
  // A placeholder is exchanged as a whole word, not inside a string, because "<files>" has to grow
  // into as many arguments as the row has files, in the row's order, or into none.
  for (const QString &a : arguments)
    words += a == QLatin1String("<folder>") ? QStringList{in} : a == QLatin1String("<files>") ? paths : QStringList{a};
  const CliRun run = folder.run(words);
  const QString err = QString::fromUtf8(run.err);
  if (message.isEmpty())
    QVERIFY2(err.isEmpty(), qPrintable(err));
  else
    QVERIFY2(err.contains(message), qPrintable(err));
  QCOMPARE(run.exitCode, exitCode);
  QCOMPARE(folder.read(), after);
}

void TestCli::helpAndVersion()
{
  for (const QString &option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
    const CliRun help = runCli({option});
    QCOMPARE(help.exitCode, 0);
    const QString text = QString::fromUtf8(help.out);
    QVERIFY2(text.startsWith(QStringLiteral("Użycie: kwillo-cli")), qPrintable(text));
    // The two blanks in front tie the match to the indented list of commands; the bare word could
    // turn up anywhere in the running text.
    for (const char *command : {"list", "show", "find", "add", "edit", "rename", "delete", "export", "import", "--file"})
      QVERIFY2(text.contains(QLatin1String("  ") + QLatin1String(command)), command);
    // Within a terminal of 80 columns.
    for (const QString &line : text.split(u'\n'))
      QVERIFY2(line.size() < 80, qPrintable(line));
  }
  for (const QString &option : {QStringLiteral("--version"), QStringLiteral("-V")}) {
    const CliRun version = runCli({option});
    QCOMPARE(version.exitCode, 0);
    // The version comes from a macro of the build and is joined to the text as adjacent literals,
    // so the expected line follows a new version without a change here.
    QCOMPARE(version.out, QByteArray("kwillo-cli " KWILLO_VERSION "\n"));
  }
}

// Each row sets VISUAL and EDITOR to a small shell command that plays the part of the editor. The
// program adds the path of the file to edit as the last word of that command.
void TestCli::edit_data()
{
  // The editor is a shell command line: "<data>" stands for the data file.
  QTest::addColumn<QString>("visual");
  QTest::addColumn<QString>("editor");
  QTest::addColumn<QString>("name");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("message");
  QTest::addColumn<QByteArray>("after");
  QTest::addColumn<bool>("kept");  // the edited text is left in a file, and the message says where

  const QByteArray two = dataFile("aěoneětwoě\nbě\n");
  // With sh -c the first word after the script is $0 and the next is $1. A row supplies the text
  // as $0, the program appends the file as $1, and printf's %b turns backslash escapes in the text
  // into bytes.
  const QString write = QStringLiteral("sh -c 'printf \"%b\" \"$0\" > \"$1\"' ");
  QTest::newRow("an entry's body, saved as Save does") << write + "'jeden\ndwa\n\n'" << "" << "a" << 0 << ""
                                                       << dataFile("bě\naějedenědwaěě\n") << false;
  // The shell should receive two words, "two  words" with both blanks and "and 'more'" with its
  // quotation marks, and then the file as $2. The bar in the output shows where one word ends and
  // the next begins.
  QTest::newRow("its words split as a shell splits them")
      << "sh -c 'printf \"%s|%s\" \"$0\" \"$1\" > \"$2\"' \"two  words\" 'and '\\''more'\\'" << "" << "b" << 0 << ""
      << dataFile("aěoneětwoě\nbětwo  words|and 'more'ě\n") << false;
  QTest::newRow("EDITOR when VISUAL is empty") << "" << write + "x" << "b" << 0 << ""
                                               << dataFile("aěoneětwoě\nběxě\n") << false;
  QTest::newRow("a new name makes a new entry") << write + "'nowy\n'" << "" << "Nowy" << 0 << ""
                                                << dataFile("aěoneětwoě\nbě\nNowyěnowyě\n") << false;
  // The command true leaves the file as it was. That counts as success, but the user is told that
  // nothing was saved.
  QTest::newRow("an unchanged body writes nothing") << "true" << "" << "a" << 0 << "nic nie zapisano" << Same
                                                    << false;
  // The body is compared line by line: CR LF and the missing line end at the close still give the
  // lines one and two that the entry has already.
  QTest::newRow("only line ends changed writes nothing") << write + "'one\r\ntwo'" << "" << "a" << 0
                                                         << "nic nie zapisano" << Same << false;
  QTest::newRow("a new name left empty writes nothing") << "true" << "" << "c" << 0 << "nic nie zapisano" << Same
                                                        << false;
  // The word sh fills $0, so the file is $1. The editor did write something before it failed with
  // 3; that text must not be saved, but must not be lost either.
  QTest::newRow("an editor that fails: nothing saved, the text kept")
      << "sh -c 'printf x > \"$1\"; exit 3' sh" << "" << "a" << 1 << "z kodem 3" << Same << true;
  // The octal escapes 0304 and 0233 are the bytes C4 9B, which is ě in UTF-8. The refusal comes
  // after the editing is done, so the typed text is left in its file for the user to mend.
  QTest::newRow("the mark in the text: refused, the text kept") << write + "'z\\0304\\0233by'" << "" << "a" << 1
                                                                << "Nie możesz używać znaku \"ě\"!" << Same << true;
  QTest::newRow("a letter Windows-1250 lacks: refused, the text kept")
      << write + "'\\0303\\0261'" << "" << "a" << 1 << "„ñ” (U+00F1)" << Same << true;
  // The clash can be known before any typing, so no editor should start. If one did, it would
  // print "ran", which edit() looks for in standard error.
  QTest::newRow("a name taken but for case: refused before the editor starts")
      << "sh -c 'echo ran >&2'" << "" << "A" << 1 << "„A”: Wpis o tej nazwie już istnieje!" << Same << false;
  // The editor also rewrites the data file, where \354 is the mark in Windows-1250. The entry a is
  // no longer the one that was opened, so saving would throw away the other program's change.
  QTest::newRow("the entry saved elsewhere meanwhile: theirs stays, the text kept")
      << "sh -c 'printf x > \"$1\"; printf \"b\\354\\354\\r\\na\\354theirs\\354\\r\\n\" > <data>' sh" << "" << "a" << 1
      << "zmienił się w czasie edycji" << dataFile("běě\naětheirsě\n") << true;
  // The editor appends entry c while b is being edited. The replace() takes the old b out of the
  // expected bytes, which leaves a, c and then the new b: the edited record moves to the end,
  // behind the one added meanwhile.
  QTest::newRow("another entry saved elsewhere meanwhile: both kept")
      << "sh -c 'printf x > \"$1\"; printf \"c\\354\\r\\n\" >> <data>' sh" << "" << "b" << 0 << ""
      << dataFile("aěoneětwoě\nbě\ncě\nběxě\n").replace(dataFile("bě\ncě\nbě"), dataFile("cě\nbě")) << false;
  QTest::newRow("an editor that is not there") << "/nonexistent/editor" << "" << "a" << 1
                                               << "Nie można uruchomić edytora „/nonexistent/editor”" << Same << false;
  QTest::newRow("a quote left open") << "vi 'x" << "" << "a" << 1 << "niezamknięty cudzysłów" << Same << false;
}

void TestCli::edit()
{
  QFETCH(QString, visual);
  QFETCH(QString, editor);
  QFETCH(QString, name);
  QFETCH(int, exitCode);
  QFETCH(QString, message);
  QFETCH(QByteArray, after);
  QFETCH(bool, kept);

  CliFolder folder;
  const QByteArray file = dataFile("aěoneětwoě\nbě\n");
  QVERIFY(folder.write(file));
  // The program inherits the environment of this process, so the variables are set here before it
  // is started.
  qputenv("VISUAL", visual.replace(QLatin1String("<data>"), folder.data).toLocal8Bit());
  qputenv("EDITOR", editor.toLocal8Bit());
  // The text left behind goes where the test can find it, and with the test's folder.
  const QString temp = folder.dir.filePath(QStringLiteral("tmp"));
  QVERIFY(QDir().mkpath(temp));
  qputenv("TMPDIR", temp.toLocal8Bit());
  // A failed check returns from the middle of the function. The guard clears the variables on that
  // path too, so the next row or test does not inherit this row's editor or a temporary folder
  // that has been removed.
  const auto restore = qScopeGuard([] {
    qunsetenv("VISUAL");
    qunsetenv("EDITOR");
    qunsetenv("TMPDIR");
  });
  const CliRun run = folder.run({QStringLiteral("edit"), name});
  const QString err = QString::fromUtf8(run.err);
  QVERIFY2(message.isEmpty() ? err.isEmpty() : err.contains(message), qPrintable(err));
  // Meant for the row whose editor prints this word. Were it to run there, the refusal would have
  // come too late.
  QVERIFY2(!err.contains(QLatin1String("ran")), "the editor ran");
  QCOMPARE(run.exitCode, exitCode);
  QCOMPARE(folder.read(), after == Same ? file : after);
  // Searches below the temporary folder as well, since the file may lie in a folder of its own
  // there.
  QDirIterator left(temp, {QStringLiteral("*.txt")}, QDir::Files, QDirIterator::Subdirectories);
  QCOMPARE(left.hasNext(), kept);
  if (kept) {
    const QString path = left.next();
    // Keeping the text helps just as far as the user can find it, so the full path must be in the
    // message, and the file carries the name of the entry.
    QVERIFY2(err.contains(path), qPrintable(err));
    QCOMPARE(QFileInfo(path).fileName(), name + QStringLiteral(".txt"));
  } else {
    // When nothing is kept, the folder around the file has to go too, not just the file.
    QVERIFY2(QDir(temp).isEmpty(), "a temporary folder left behind");
  }
}

void TestCli::editFallsBackToEditorThenVi()
{
  // Without VISUAL and EDITOR: Debian's `editor` where the path has one, else `vi`; each here a
  // script that writes its own name into the file.
  CliFolder folder;
  const QString both = folder.dir.filePath(QStringLiteral("both"));
  const QString viOnly = folder.dir.filePath(QStringLiteral("vi-only"));
  for (const auto &[dir, programs] : {std::pair{both, QStringList{"editor", "vi"}}, std::pair{viOnly, QStringList{"vi"}}}) {
    QVERIFY(QDir().mkpath(dir));
    for (const QString &program : programs) {
      const QString path = dir + u'/' + program;
      // The script uses an absolute path for the shell and echo, which is built into it, so it
      // still works when PATH holds nothing but this folder.
      QVERIFY(folder.write("#!/bin/sh\necho " + program.toUtf8() + " > \"$1\"\n", path));
      QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
  }
  const QByteArray path = qgetenv("PATH");
  const auto restore = qScopeGuard([path] {
    qputenv("PATH", path);
    qunsetenv("VISUAL");
    qunsetenv("EDITOR");
  });
  // Both forms of "not set" are covered: VISUAL is there but empty, and EDITOR is not there at
  // all.
  qputenv("VISUAL", "");
  qunsetenv("EDITOR");
  for (const auto &[dir, used] : {std::pair{both, "editor"}, std::pair{viOnly, "vi"}}) {
    // PATH is replaced, not extended, so an editor installed on the machine cannot be picked up by
    // accident.
    qputenv("PATH", dir.toLocal8Bit());
    const CliRun run = folder.run({QStringLiteral("edit"), QStringLiteral("a")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    // The first round creates the entry a in a data file that did not exist, and the second edits
    // that same entry. The file therefore holds one record both times, and its body names the
    // program that ran.
    QCOMPARE(folder.read(), dataFile(QStringLiteral("aě%1ě\n").arg(QLatin1String(used))));
  }
}

void TestCli::addAtATerminalSaysHowToEnd()
{
#ifdef Q_OS_UNIX
  // Standard input a real terminal: the text typed there, then Ctrl+D at a line's start.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0)
    QSKIP("no pseudo-terminal to be had here");
  const auto closeMaster = qScopeGuard([master] { ::close(master); });
  // Access has to be granted and the other side unlocked before the child can open it by name.
  QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
  // ptsname() may return a static buffer that a later call overwrites, so the name is copied at
  // once and the copy is what the child uses.
  const QByteArray terminal = ::ptsname(master);
  CliFolder folder;
  QProcess process;
  // This runs in the child between fork and exec, where just simple system calls are allowed. It
  // puts the terminal in the place of the standard input that QProcess had set up, so the program
  // finds a terminal there and not a pipe.
  process.setChildProcessModifier([terminal] {
    const int fd = ::open(terminal.constData(), O_RDWR);
    ::dup2(fd, STDIN_FILENO);
  });
  process.start(QStringLiteral(KWILLO_CLI), {QStringLiteral("--file"), folder.data, QStringLiteral("add"), QStringLiteral("Nowy")});
  QVERIFY(process.waitForStarted());
  // Seven bytes: five letters, the line end and Ctrl+D. At the start of a line the terminal turns
  // Ctrl+D into the end of input; in the middle of one it would merely hand over what had been
  // typed so far.
  QVERIFY(::write(master, "jeden\n\x04", 7) == 7);
  QVERIFY(process.waitForFinished(60000));
  QCOMPARE(process.exitCode(), 0);
  const QString err = QString::fromUtf8(process.readAllStandardError());
  QVERIFY2(err.contains(QLatin1String("Ctrl+D")), qPrintable(err));
  QCOMPARE(folder.read(), dataFile("Nowyějedeně\n"));
#else
  QSKIP("needs a pseudo-terminal");
#endif
}

void TestCli::completion_data()
{
  // The words of the command line, the last the one being completed; "<data>" stands for the
  // data file. The answers are the words bash would offer, sorted.
  QTest::addColumn<QStringList>("words");
  QTest::addColumn<QStringList>("offered");
  // The full set of commands the completion offers. A new command has to be added here, or the
  // first two rows fail.
  const QStringList commands = {"add",    "delete", "diff",   "edit",    "export", "find", "history",
                                "import", "list",   "merge",  "rename", "restore", "show"};
  QTest::newRow("the commands") << QStringList{""} << commands;
  QTest::newRow("the commands after --file") << QStringList{"--file", "<data>", ""} << commands;
  QTest::newRow("a command begun") << QStringList{"--file", "<data>", "e"} << QStringList{"edit", "export"};
  QTest::newRow("the options") << QStringList{"--"} << QStringList{"--", "--file", "--help", "--version"};
  QTest::newRow("an option of add") << QStringList{"add", "--r"} << QStringList{"--replace"};
  QTest::newRow("an option of export") << QStringList{"export", "--m"} << QStringList{"--markdown"};
  QTest::newRow("the options of restore") << QStringList{"restore", "--a"} << QStringList{"--all", "--at"};
  // The answers must be ready to stand on a command line, so blanks and quotation marks come with
  // a backslash, while Łódź needs none.
  QTest::newRow("the names of the entries, quoted for the shell")
      << QStringList{"--file", "<data>", "show", ""} << QStringList{"Ala", "Przepis\\ na\\ bigos", "ala", "\\'x\\'", "Łódź"};
  // The data file is given here as one word with an equals sign, a second spelling the completion
  // has to understand in order to read the right names.
  QTest::newRow("a name begun, in any letter case") << QStringList{"--file=<data>", "edit", "ł"} << QStringList{"Łódź"};
  // The word begun holds a backslash of its own. It must be undone before it is compared with the
  // names and put back in the answer.
  QTest::newRow("a name begun with blanks") << QStringList{"--file", "<data>", "delete", "Przepis\\ n"}
                                            << QStringList{"Przepis\\ na\\ bigos"};
  // An opening quotation mark decides the style of the answer: the name is closed with the same
  // mark and its blanks need no backslash.
  QTest::newRow("a name begun in quotes") << QStringList{"--file", "<data>", "rename", "'Prz"}
                                          << QStringList{"'Przepis na bigos'"};
  QTest::newRow("the new name of rename too") << QStringList{"--file", "<data>", "rename", "x", "ala"}
                                              << QStringList{"Ala", "ala"};
  // show takes one name, so after it there is nothing left to offer; the new name of rename is
  // completed because it often resembles an old one.
  QTest::newRow("nothing after the name") << QStringList{"--file", "<data>", "show", "Ala", ""} << QStringList{};
  QTest::newRow("nothing for find") << QStringList{"--file", "<data>", "find", ""} << QStringList{};
  QTest::newRow("files for import") << QStringList{"--file", "<data>", "import", "<dir>/Vor"}
                                    << QStringList{"<data>"};
}

void TestCli::completion()
{
  QFETCH(QStringList, words);
  QFETCH(QStringList, offered);
  CliFolder folder;
  QVERIFY(folder.write(dataFile("alaě\nŁódźě\nPrzepis na bigosě\nAlaě\n'x'ě\n")));
  words.replaceInStrings(QStringLiteral("<data>"), folder.data);
  words.replaceInStrings(QStringLiteral("<dir>"), folder.dir.path());
  offered.replaceInStrings(QStringLiteral("<data>"), folder.data);
  // bash with the completion sourced, called as bash calls it, in a UTF-8 locale.
  QProcess bash;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  bash.setProcessEnvironment(environment);
  // The script after -c gets the completion file as $0 and the program and its words as the rest.
  // They fill COMP_WORDS, with the program at index 0, and COMP_CWORD points at the last: for the
  // program, show and an empty word, three in all, it is 2.
  bash.start(QStringLiteral("bash"),
             QStringList{QStringLiteral("--norc"), QStringLiteral("-c"),
                         QStringLiteral("source \"$0\" && COMP_WORDS=(\"$@\") && COMP_CWORD=$(($# - 1)) && "
                                        "_kwillo_cli; printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort"),
                         QStringLiteral(KWILLO_COMPLETION), QStringLiteral(KWILLO_CLI)} +
                 words);
  QVERIFY(bash.waitForFinished(60000));
  QCOMPARE(bash.exitCode(), 0);
  // When nothing is offered, printf still prints one empty line. Skipping empty parts turns that
  // into an empty list, as the rows without answers expect.
  QStringList got = QString::fromUtf8(bash.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  // Sorted by the UTF-8 bytes because sort ran with LC_ALL=C, which orders bytes too. The rows may
  // then list their answers in any order.
  std::sort(offered.begin(), offered.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
  QCOMPARE(got, offered);
}

void TestCli::defaultDataFile_data()
{
  QTest::addColumn<bool>("installed");
  QTest::newRow("a copy in a folder of its own: beside itself") << false;
  QTest::newRow("an installed copy: the user's data folder") << true;
}

void TestCli::defaultDataFile()
{
  QFETCH(bool, installed);
  // The program copied into a folder, as a user copies it or the package installs it.
  QTemporaryDir root;
  const QString programDir = root.filePath(QStringLiteral("lib/kwillo"));
  QVERIFY(QDir().mkpath(programDir));
  const QString program = programDir + QStringLiteral("/kwillo-cli");
  QVERIFY(QFile::copy(QStringLiteral(KWILLO_CLI), program));
  // An empty file beside the program is what tells an installed copy from one the user has put
  // somewhere; its content plays no part.
  if (installed) {
    QFile marker(programDir + QStringLiteral("/kwillo.installed"));
    QVERIFY(marker.open(QIODevice::WriteOnly));
  }
  const QString home = root.filePath(QStringLiteral("home/.local/share"));
  // Points the user's data folder into the temporary folder, so the test does not touch the real
  // one. The folder is not created here, so the installed copy has to make the whole path when it
  // first saves.
  qputenv("XDG_DATA_HOME", home.toLocal8Bit());

  const CliRun add = runCli({QStringLiteral("add"), QStringLiteral("a")}, "x", program);
  QCOMPARE(add.exitCode, 0);
  const QString data = installed ? home + QStringLiteral("/kwillo/Vorlyx.DAT") : programDir + QStringLiteral("/Vorlyx.DAT");
  CliFolder files;
  QCOMPARE(files.read(data), dataFile("aěxě\n"));
  // The data file must be in one place and not in both: an installed copy may not leave one beside
  // the program.
  QCOMPARE(QFileInfo::exists(programDir + QStringLiteral("/Vorlyx.DAT")), !installed);
  // A second call without --file has to arrive at the same file the first one wrote.
  const CliRun list = runCli({QStringLiteral("list")}, {}, program);
  QCOMPARE(list.out, QByteArray("a\n"));
}

void TestCli::unreadableDataFile()
{
  CliFolder folder;
  // The path exists but cannot be read as a file. This must not be taken for a missing file, which
  // add would simply create; so add is among the commands tried.
  QVERIFY(QDir().mkpath(folder.data));  // a folder where the file should be
  for (const QStringList &arguments : {QStringList{"list"}, QStringList{"show", "a"}, QStringList{"find", "a"},
                                       QStringList{"add", "a"}, QStringList{"delete", "a"}}) {
    const CliRun run = folder.run(arguments, "x");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral("Nie można odczytać pliku danych")), run.err.constData());
  }
  QVERIFY(QFileInfo(folder.data).isDir());
}

void TestCli::refusedWriteKeepsTheFile_data()
{
  QTest::addColumn<bool>("readOnly");  // else a full disk
  QTest::addColumn<QString>("why");
  QTest::newRow("read-only folder") << true << QStringLiteral("folder jest tylko do odczytu");
  QTest::newRow("full disk") << false << QStringLiteral("brak miejsca na dysku");
}

// Named in the terminal's words, ending with a full stop, and the file as it was.
void TestCli::refusedWriteKeepsTheFile()
{
  QFETCH(bool, readOnly);
  QFETCH(QString, why);
  CliFolder folder;
  // A file system of 64 KiB is mounted over the test folder, small enough to be filled for
  // certain. Where mounting is not possible the macro below skips the row.
  TmpfsMount mount(folder.dir.path(), 64 * 1024);
  MOUNT_OR_SKIP(mount);
  // 8 bytes for the entry a, then 30000 and a line end: 30010 bytes. The file must be written
  // before the folder becomes read-only.
  const QByteArray before = dataFile("aěoneě\n") + QByteArray(30000, 'x') + "\r\n";
  QVERIFY(folder.write(before));
  if (readOnly)
    QVERIFY(mount.makeReadOnly());
  // For the full disk the new body alone has 40000 bytes. Together with the 30010 already in the
  // file that is more than the 65536 there are, whichever way the file is written.
  const QByteArray body = readOnly ? QByteArray("x") : QByteArray(40000, 'y');
  for (const QStringList &arguments : {QStringList{"add", "b"}, QStringList{"delete", "a"}}) {
    // delete makes the file shorter and could still fit. The filler brings the space in use to
    // about 50000 bytes, which leaves some 15000 free, too few for a second copy of about 30000 to
    // be written before the old one is given up.
    if (!readOnly && arguments[0] == "delete")
      QVERIFY(folder.write(QByteArray(20000, 'z'), folder.dir.filePath("filler")));
    const CliRun run = folder.run(arguments, body);
    const QString err = QString::fromUtf8(run.err);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(err.contains(QStringLiteral("Nic nie zapisano")) && err.contains(why) && err.endsWith(".\n"),
             run.err.constData());
    // A save that emptied or cut the file before it noticed the failure would be caught here.
    QCOMPARE(folder.read(), before);
  }
}

void TestCli::fileChangedMeanwhileIsMerged_data()
{
  QTest::addColumn<QByteArray>("theirs");  // the data file another program wrote meanwhile
  QTest::addColumn<QByteArray>("after");   // empty: refused, theirs kept
  // Their new entry and ours do not touch each other, so both must be in the file, ours behind
  // theirs.
  QTest::newRow("another entry: merged") << dataFile("aě\ntheirsě\n") << dataFile("aě\ntheirsě\nběmineě\n");
  // Both sides made an entry b with different bodies. There is no right choice between them, so
  // the import gives up.
  QTest::newRow("the same entry: refused") << dataFile("aě\nběotherě\n") << QByteArray();
}

void TestCli::fileChangedMeanwhileIsMerged()
{
#ifdef Q_OS_UNIX
  QFETCH(QByteArray, theirs);
  QFETCH(QByteArray, after);
  // import reads the data file, then its files: one of them a FIFO, which holds it until this
  // test has written the data file anew, as another program would.
  CliFolder folder;
  QVERIFY(folder.write(dataFile("aě\n")));
  const QString fifo = folder.dir.filePath(QStringLiteral("b.txt"));
  QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
  QProcess process;
  process.start(QStringLiteral(KWILLO_CLI), {QStringLiteral("--file"), folder.data, QStringLiteral("import"), fifo});
  QVERIFY(process.waitForStarted());
  QFile pipe(fifo);
  // Opening a FIFO for writing blocks until a reader has it open. When this returns, the program
  // is past reading the data file and waits for the text, so the write that follows falls between
  // its reading and its saving.
  QVERIFY(pipe.open(QIODevice::WriteOnly));  // returns once the program has opened it
  QVERIFY(folder.write(theirs));
  pipe.write("mine\n");
  // The program reads the FIFO to its end, which comes when the last writer closes it. Without
  // this the wait below would run into its time limit.
  pipe.close();
  QVERIFY(process.waitForFinished(60000));
  const QString err = QString::fromUtf8(process.readAllStandardError());
  if (!after.isEmpty()) {
    QCOMPARE(err, QString());
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(folder.read(), after);
    return;
  }
  QCOMPARE(process.exitCode(), 1);
  // "okn" is the stem of the Polish word for window. A message that spoke of one would make no
  // sense in a terminal.
  QVERIFY2(err.contains(QStringLiteral("Wpis „b” zmienił w tym czasie inny program")) && err.endsWith(".\n") &&
               !err.contains(QStringLiteral("okn")),
           qPrintable(err));
  QCOMPARE(folder.read(), theirs);
#else
  QSKIP("needs a FIFO");
#endif
}

// Another save holding the lock: kwillo-cli waits a bounded time, then writes nothing and says
// so; once the lock is let go it saves.
void TestCli::lockHeldElsewhereIsWaitedForThenTold()
{
#ifdef Q_OS_UNIX
  CliFolder folder;
  const QByteArray before = dataFile("aěoneě\n");
  QVERIFY(folder.write(before));
  // The lock is taken on a file of its own beside the data file, named like it with .lock added.
  // The name must match the one the program uses, or the test would hold a lock nobody asks for.
  const int lock = ::open(QFile::encodeName(folder.data + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT, 0600);
  QVERIFY(lock >= 0);
  // flock() ties the lock to this open descriptor, so another process asking for it has to wait
  // until the descriptor is closed.
  QVERIFY(::flock(lock, LOCK_EX) == 0);
  const CliRun refused = folder.run({"add", "b"}, "x");
  QCOMPARE(refused.exitCode, 1);
  const QString err = QString::fromUtf8(refused.err);
  QVERIFY2(err.contains(QStringLiteral("zapisuje go właśnie inny program")) && err.endsWith(".\n"), refused.err.constData());
  QCOMPARE(folder.read(), before);
  ::close(lock);
  // Closing the descriptor gave up the lock. The lock file itself is still there, so this call
  // also shows that its mere presence does not block a save.
  const CliRun saved = folder.run({"add", "b"}, "x");
  QCOMPARE(saved.exitCode, 0);
  QCOMPARE(folder.read(), before + dataFile("běxě\n"));
#else
  QSKIP("needs flock");
#endif
}

// Runs the tests with a QCoreApplication, so no display is needed. The class is declared in this
// source file, which is why the generated .moc file has to be included below it.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
