/*
 * Builds the Polish sentences that the command-line program prints, as QString values; nothing
 * here writes to the terminal or keeps state. Callers pass a result to Tell, or, as MergeFile
 * does, add a line break and write it out themselves. A name given as QByteArray is in the data
 * file's Windows-1250 bytes and is decoded with Cp1250ToUnicode before it goes through Quoted,
 * while a name given as QString is already Unicode. Sentences with several values fill them in
 * through a single arg call. SaveRefusal is the one with real choices: it turns the outcome of a
 * failed save into a reason and advice.
 */
#include "messages.h"

#include "cp1250.h"
#include "datafile.h"
#include "saveroad.h"

#include <cerrno>
#include <cstring>

namespace Message {

// --- the command line

const char Help[] =
    "Użycie: kwillo-cli [--file PLIK] POLECENIE [ARGUMENTY]\n"
    "\n"
    "Wpisy programu Kwillo z wiersza poleceń: ten sam plik danych co okno\n"
    "programu i te same zasady zapisu. Tekst w terminalu, na wejściu i w plikach\n"
    "eksportu jest w UTF-8; plik danych pozostaje w kodowaniu Windows-1250.\n"
    "\n"
    "Polecenia:\n"
    "  list [POCZĄTEK]           nazwy wpisów w kolejności listy okna;\n"
    "                            z POCZĄTKIEM tylko te, które się od niego\n"
    "                            zaczynają (wielkość liter bez znaczenia)\n"
    "  show NAZWA                treść wpisu o dokładnie tej nazwie\n"
    "  find TEKST                wpisy, których nazwa albo wiersz treści\n"
    "                            zawiera TEKST (wielkość liter bez znaczenia):\n"
    "                            nazwa, a pod nią każdy taki wiersz po znaku\n"
    "                            tabulacji\n"
    "  find --bez-ogonkow TEKST  też bez znaków liter: „zolw” znajduje „żółw”\n"
    "  find --kazde-slowo TEKST  wpisy, które mają każde słowo TEKSTU,\n"
    "                            w dowolnym miejscu nazwy albo treści (opcje\n"
    "                            łączą się)\n"
    "  add [--replace] NAZWA     zapisuje wpis o treści ze standardowego wejścia;\n"
    "                            nazwy zajętej (bez względu na wielkość liter)\n"
    "                            nie przyjmuje, chyba że z --replace: wtedy\n"
    "                            zastępuje wpis o dokładnie tej nazwie\n"
    "  edit NAZWA                treść wpisu w edytorze ($VISUAL, $EDITOR);\n"
    "                            zapisuje ją, gdy edytor zakończy pracę bez błędu\n"
    "  rename STARA NOWA         zmienia nazwę wpisu\n"
    "  delete NAZWA              usuwa wpis o dokładnie tej nazwie\n"
    "  export FOLDER             każdy wpis do osobnego pliku .txt w nowym albo\n"
    "                            pustym folderze, z nazwą wpisu w nagłówku pliku\n"
    "  export --markdown PLIK    wszystkie wpisy do jednego pliku Markdown, każdy\n"
    "                            pod swoim nagłówkiem (\"-\": na standardowe\n"
    "                            wyjście)\n"
    "  import [--replace] FOLDER|PLIK...\n"
    "                            wpisy z plików (z folderu: z jego plików .txt;\n"
    "                            plik .md jak z export --markdown); nazwa\n"
    "                            z nagłówka pliku albo z nazwy pliku, treść\n"
    "                            z tekstu; nazwy zajętej nie przyjmuje, chyba że\n"
    "                            z --replace. Gdy choć jeden plik zostanie\n"
    "                            odrzucony, nie zapisuje niczego.\n"
    "  history                   wersje pliku danych zachowane w historii,\n"
    "                            od najnowszej: identyfikator WERSJI, czas,\n"
    "                            liczba wpisów, rozmiar\n"
    "  history NAZWA             wersje, w których ten wpis zmieniono albo\n"
    "                            usunięto, z pierwszym wierszem jego\n"
    "                            wcześniejszej treści\n"
    "  show --at WERSJA NAZWA    treść wpisu taka, jaka była w tej wersji\n"
    "  restore [--replace] NAZWA [--at WERSJA]\n"
    "                            przywraca wpis taki, jaki był w tej wersji\n"
    "                            (bez --at: jego najnowszą wcześniejszą treść);\n"
    "                            gdy wpis ma teraz inną treść, tylko\n"
    "                            z --replace\n"
    "  restore --all --at WERSJA cały plik danych taki, jaki był w tej wersji;\n"
    "                            plik, który zastępuje, zostaje w historii\n"
    "  diff KOPIA [PLIK2]        wpisy tylko w pliku danych (albo PLIKU2):\n"
    "                            \"- NAZWA\", tylko w KOPII: \"+ NAZWA\", i te\n"
    "                            o innej treści: \"* NAZWA\"; w kolejności listy\n"
    "  merge [--theirs|--ours] KOPIA\n"
    "                            dołącza wpisy tylko z KOPII (np. kopii\n"
    "                            konfliktowej programu synchronizującego); wpis\n"
    "                            o innej treści dodaje jako „NAZWA (konflikt\n"
    "                            RRRR-MM-DD)”, z --theirs bierze treść z KOPII,\n"
    "                            z --ours zostawia swoją. Jeden zapis; KOPIĘ\n"
    "                            usuń sam\n"
    "\n"
    "Opcje:\n"
    "  --file PLIK               ten plik danych zamiast Vorlyx.DAT obok programu\n"
    "                            (w kopii zainstalowanej:\n"
    "                            ~/.local/share/kwillo/Vorlyx.DAT)\n"
    "  -h, --help                ta pomoc\n"
    "  -V, --version             wersja programu\n"
    "  --                        koniec opcji: dalej już tylko nazwy i teksty\n"
    "\n"
    "Kod wyjścia: 0 wykonano; 1 nie znaleziono, odmowa albo błąd pliku;\n"
    "2 błędne wywołanie.\n";

QString HelpHint()
{
  return QStringLiteral("Pomoc: kwillo-cli --help");
}

// `number` is the index in argv, which main starts at 1 after the program's own name, so it
// matches the way a user counts the arguments.
QString ArgumentNotUtf8(int number)
{
  return QStringLiteral("Argument nr %1 nie jest tekstem w UTF-8.").arg(number);
}

QString OutOfMemory()
{
  // main asks for this after catching bad_alloc; a QStringLiteral lives in the program's constant
  // data, so making the string takes no further memory from the heap.
  return QStringLiteral("Za mało pamięci.");
}

QString UnknownOption(const QString &option)
{
  return QStringLiteral("Nieznana opcja „%1”.").arg(option);
}

QString UnknownCommand(const QString &command)
{
  return QStringLiteral("Nieznane polecenie „%1”.").arg(command);
}

QString NoCommand()
{
  return QStringLiteral("Brak polecenia.");
}

QString FileOptionNeedsPath()
{
  return QStringLiteral("Opcja --file wymaga ścieżki pliku danych.");
}

// The hint names `history` because the identifier to pass is the first column VersionLine prints
// there.
QString AtOptionNeedsVersion()
{
  return QStringLiteral("Opcja --at wymaga identyfikatora wersji (kwillo-cli history).");
}

QString TooFewArguments(const QString &command)
{
  return QStringLiteral("Za mało argumentów polecenia %1.").arg(command);
}

QString TooManyArguments(const QString &command)
{
  return QStringLiteral("Za dużo argumentów polecenia %1.").arg(command);
}

// The commands named here repeat what Help says about --replace; when another command learns the
// option, both texts have to change.
QString ReplaceOnlyForAddImportRestore()
{
  return QStringLiteral("Opcja --replace jest tylko dla poleceń add, import i restore.");
}

QString AtOnlyForShowRestore()
{
  return QStringLiteral("Opcja --at jest tylko dla poleceń show i restore.");
}

QString AllOnlyForRestore()
{
  return QStringLiteral("Opcja --all jest tylko dla polecenia restore.");
}

QString MarkdownOnlyForExport()
{
  return QStringLiteral("Opcja --markdown jest tylko dla polecenia export.");
}

QString FindRulesOnlyForFind()
{
  return QStringLiteral("Opcje --bez-ogonkow i --kazde-slowo są tylko dla polecenia find.");
}

QString TheirsOursOnlyForMerge()
{
  return QStringLiteral("Opcje --theirs i --ours są tylko dla polecenia merge.");
}

// MergeFile takes a single MergeChoice, so the two options together have no value to stand for
// them; giving neither leaves the marked copies that Help describes.
QString TheirsWithOurs()
{
  return QStringLiteral("Opcji --theirs i --ours nie można użyć razem.");
}

// For one entry, Help lets a missing --at mean that entry's latest earlier text; a whole file has
// no such default, so the version must be named.
QString RestoreAllNeedsAt()
{
  return QStringLiteral("Polecenie restore --all wymaga --at WERSJA.");
}

// Restoring the whole file is a replacement already, so --replace would add nothing; Help promises
// that the replaced file stays in the history.
QString RestoreAllWithReplace()
{
  return QStringLiteral("Polecenie restore --all zastępuje cały plik: bez --replace.");
}

// An empty text is contained in any string, so a search for it would match the whole file.
QString FindNeedsText()
{
  return QStringLiteral("Polecenie find wymaga niepustego tekstu.");
}

// --- names and sources

QString Quoted(const QString &name)
{
  // Expects decoded text: bytes from the data file go through Cp1250ToUnicode first, or letters
  // such as „ż” would come out wrong.
  return QStringLiteral("„%1”").arg(name);
}

QString About(const QString &source, const QString &text)
{
  // Joined with + and not arg, so a percent sign followed by a digit in either part is left as it
  // is.
  return source + QStringLiteral(": ") + text;
}

// Lower case and without a full stop, because it is a fragment that can stand before the colon in
// About, where a file's name would otherwise be.
QString StandardInput()
{
  return QStringLiteral("standardowe wejście");
}

QString NoName()
{
  return QStringLiteral("bez nazwy");
}

// --- text and the terminal

QString Unstorable(const QString &what, const QString &characters)
{
  // `characters` is placed before the closing full stop and printed as given, so the caller does
  // any listing or separating.
  const QString message =
      QStringLiteral("Tekst zawiera znaki, których nie można zapisać w pliku danych (Windows-1250): %1.").arg(characters);
  // With an empty `what` the sentence stands alone; with „a.txt” it becomes "a.txt: Tekst zawiera
  // znaki…". Without this test an unnamed source would leave a bare colon in front.
  return what.isEmpty() ? message : About(what, message);
}

QString NotUtf8(const QString &what)
{
  return QStringLiteral("%1: to nie jest tekst w UTF-8.").arg(what);
}

QString CannotWriteOutput()
{
  return QStringLiteral("Nie można pisać na standardowe wyjście.");
}

QString CannotReadInput()
{
  return QStringLiteral("Nie można czytać standardowego wejścia.");
}

// `error` goes in front of a full stop that is already in the sentence, so it should come without
// one; the overload above serves when there is no reason to give.
QString CannotReadInput(const QString &error)
{
  return QStringLiteral("Nie można czytać standardowego wejścia: %1.").arg(error);
}

QString TypeBodyHint(const QString &name)
{
  // The hint says "at the start of a line" because a terminal takes Ctrl+D as the end of input
  // there; in the middle of a line it merely hands over what has been typed so far.
  return QStringLiteral("Wpisz treść wpisu %1; zakończ ją klawiszami Ctrl+D na początku wiersza.").arg(Quoted(name));
}

// --- the data file

QString NoDataFile(const QString &path)
{
  return QStringLiteral("Nie ma pliku danych %1.").arg(path);
}

QString DataFileUnreadable(const QString &path)
{
  return QStringLiteral("Nie można odczytać pliku danych %1.").arg(path);
}

// The form for a caller that knows the reason; readWhole in merge.cpp has just a status and uses
// the shorter one.
QString DataFileUnreadable(const QString &path, int systemError)
{
  // A `systemError` of 0 means that no system call failed and the path is not a regular file.
  // Otherwise strerror supplies the reason in the encoding of the locale, hence fromLocal8Bit,
  // which also copies the text out of strerror's own storage.
  return QStringLiteral("Nie można odczytać pliku danych %1: %2.")
      .arg(path, systemError ? QString::fromLocal8Bit(std::strerror(systemError))
                             : QStringLiteral("to nie jest zwykły plik"));
}

QString DataFileTooLarge(const QString &path)
{
  // The shift by 20 turns bytes into MiB and drops any remainder: a limit of 67108864 bytes would
  // show as 64. A limit that is not a whole number of MiB would therefore be shown too low.
  return QStringLiteral("Plik danych %1 ma ponad %2 MiB; program takich plików nie wczytuje.")
      .arg(path, QString::number(MaxDataFileSize >> 20));
}

QString DataFileTooManyLines(const QString &path)
{
  return QStringLiteral("Plik danych %1 ma ponad %2 wierszy; program takich plików nie wczytuje.")
      .arg(path, QString::number(MaxDataFileLines));
}

QString DataFileCutAtNul(const QString &path)
{
  return QStringLiteral("Plik danych %1 jest uszkodzony: bajt NUL ukrywa dalszą część pliku.").arg(path);
}

// Reading and writing part ways at a NUL byte: a reader can still use the entries before it and is
// told the rest was skipped, while a writer must stop, since writing back what was read would drop
// everything behind the byte.
QString DataFileCutAtNul(const QString &path, qint64 at, bool forWriting)
{
  // The two texts share their placeholders, %1 for the path and %2 for the position, so one arg
  // call after the choice serves both; a change to the numbering in one must be made in the other.
  return (forWriting ? QStringLiteral("Plik danych %1 jest uszkodzony: bajt NUL na pozycji %2 ukrywa dalszą część "
                                      "pliku. Nic nie zapisano, aby nie stracić tego, co jest za nim.")
                     : QStringLiteral("Plik danych %1 jest uszkodzony: bajt NUL na pozycji %2 ukrywa dalszą część "
                                      "pliku; wpisy za nim pominięto."))
      .arg(path, QString::number(at));
}

QString NoSuchEntry(const QByteArray &name)
{
  return QStringLiteral("Nie ma wpisu o nazwie %1.").arg(Quoted(Cp1250ToUnicode(name)));
}

// Expects at least one name; an empty list would leave nothing between the colon and the question
// mark.
QString DidYouMean(const QList<QByteArray> &names)
{
  QStringList quoted;
  // Quoting each name before joining keeps names that contain a comma apart from the separator.
  for (const QByteArray &name : names)
    quoted.append(Quoted(Cp1250ToUnicode(name)));
  return QStringLiteral("Czy chodziło o: %1?").arg(quoted.join(QStringLiteral(", ")));
}

// To be called for a save that failed. Written and Merged have no text of their own and would
// reach the last line, which says that nothing was saved.
QString SaveRefusal(const SaveOutcome &outcome, const QString &path)
{
  // Left without a full stop because most cases continue it with a colon and a reason; the final
  // return adds the stop itself.
  const QString nothing = QStringLiteral("Nic nie zapisano; plik danych %1 pozostał taki, jaki był").arg(path);
  // Called just for CannotCreate and WriteError, the two results whose text gives a system reason.
  // A used-up quota (EDQUOT) reads the same as a full disk, since both mean there is no room, and
  // an error number not listed, 0 included, becomes a general system error.
  const auto why = [&]() {
    switch (outcome.systemError) {
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("brak miejsca na dysku");
    case EROFS:
      return QStringLiteral("folder jest tylko do odczytu");
    case EACCES:
    case EPERM:
      return QStringLiteral("brak uprawnień do zapisu w folderze pliku");
    default:
      return QStringLiteral("błąd systemu");
    }
  };
  // There is no default label, so a compiler that warns about unhandled enum values can point here
  // when DataFileWrite gains a new one.
  switch (outcome.result) {
  case DataFileWrite::Written:
  case DataFileWrite::Merged:
    break;
  case DataFileWrite::Conflict:
    // Both values go into one arg call, which fills the places in a single pass. With two chained
    // calls an entry named „Rabat %2” would have its own %2 replaced by the sentence about the
    // file.
    return QStringLiteral("Wpis „%1” zmienił w tym czasie inny program. %2: jest w nim tamta wersja. "
                          "Sprawdź ją (kwillo-cli show) i uruchom polecenie ponownie.")
        .arg(Cp1250ToUnicode(outcome.conflictName), nothing);
  case DataFileWrite::Changed:
    // `nothing` is not used here: it says the file stayed as it was, which would confuse beside
    // the news that another program has changed it. Unlike Conflict, this result names no entry.
    return QStringLiteral("Plik danych %1 zmienił się, odkąd został odczytany (zapisał go inny program). "
                          "Nic nie zapisano, aby nie zniszczyć tamtych zmian; uruchom polecenie ponownie.")
        .arg(path);
  case DataFileWrite::LockedOut:
    return QStringLiteral("%1: zapisuje go właśnie inny program. Uruchom polecenie ponownie za chwilę.").arg(nothing);
  case DataFileWrite::BeingWritten:
    return QStringLiteral("%1: inny program wciąż go zapisuje. Uruchom polecenie ponownie, gdy skończy.").arg(nothing);
  // Both results get the same text, as the user can do the same about either: look at what the
  // other program left in the file.
  case DataFileWrite::Unreadable:
  case DataFileWrite::UnreadableAtStart:
    return QStringLiteral("%1: inny program zmienił go w tym czasie tak, że nie da się go odczytać.").arg(nothing);
  case DataFileWrite::CannotCreate:
    return QStringLiteral("%1: nie można utworzyć nowego pliku (%2).").arg(nothing, why());
  case DataFileWrite::WriteError:
    return QStringLiteral("%1: błąd zapisu (%2).").arg(nothing, why());
  }
  // Reached by the results that break out of the switch, and by a value outside the enum, so that
  // the function returns a string on every path.
  return nothing + QLatin1Char('.');
}

// --- add, import, edit, rename

QString NothingSaved()
{
  // A sentence of its own, to follow messages that give a reason but do not say what became of the
  // data; TextUnchanged, ChangedWhileEditing and CannotReadEditedFile already include it.
  return QStringLiteral("Nic nie zapisano.");
}

QString NothingImported()
{
  return QStringLiteral("Nic nie zaimportowano.");
}

// `otherFile` is the one that gave the name first and `file` the later one that is refused;
// swapping them would send the user to the wrong file.
QString NameGivenByFile(const QString &file, const QByteArray &name, const QString &otherFile)
{
  return QStringLiteral("%1: wpis o nazwie %2 daje już plik %3.").arg(file, Quoted(Cp1250ToUnicode(name)), otherFile);
}

// Goes with SplitShellWords returning false: `variable` is the name of the setting and `value` the
// command in it, shown whole so that the open quote can be found.
QString EditorQuoteOpen(const QString &variable, const QString &value)
{
  return QStringLiteral("Zmienna %1 (%2) ma niezamknięty cudzysłów.").arg(variable, value);
}

QString EditorNotStarted(const QString &editor, const QString &error)
{
  return QStringLiteral("Nie można uruchomić edytora %1: %2.").arg(Quoted(editor), error);
}

// Kept apart from EditorFailed because a process ended by a signal has no exit code to show.
QString EditorInterrupted(const QString &editor)
{
  return QStringLiteral("Edytor %1 zakończył pracę przerwany.").arg(Quoted(editor));
}

QString EditorFailed(const QString &editor, int code)
{
  // The code is made a string first: arg with a string and an int takes the int as a field width,
  // which would leave %2 unfilled.
  return QStringLiteral("Edytor %1 zakończył pracę z kodem %2.").arg(Quoted(editor), QString::number(code));
}

QString CannotCreateTemporaryFile(const QString &file, const QString &error)
{
  return QStringLiteral("Nie można utworzyć pliku tymczasowego %1: %2.").arg(file, error);
}

QString TextKeptIn(const QString &file)
{
  // Says where the user's typing still is, so it belongs after a failure that leaves the temporary
  // file in place; telling it once that file is removed would mislead.
  return QStringLiteral("Twój tekst pozostał w pliku %1.").arg(file);
}

QString CannotReadEditedFile(const QString &file, const QString &error)
{
  return QStringLiteral("Nie można odczytać pliku %1: %2. Nic nie zapisano.").arg(file, error);
}

QString TextUnchanged()
{
  return QStringLiteral("Treść się nie zmieniła; nic nie zapisano.");
}

QString ChangedWhileEditing(const QString &name)
{
  // `name` is a QString here, unlike in NoSuchEntry, so it is quoted without being decoded again.
  return QStringLiteral("Wpis %1 zmienił się w czasie edycji (zapisał go inny program); nic nie zapisano.")
      .arg(Quoted(name));
}

// --- export and the files imported

QString NotAFolder(const QString &folder)
{
  return QStringLiteral("%1 nie jest folderem.").arg(folder);
}

QString FolderNotEmpty(const QString &folder)
{
  return QStringLiteral("Folder %1 nie jest pusty; wpisy eksportuje się do nowego albo pustego folderu.").arg(folder);
}

QString CannotCreateFolder(const QString &folder)
{
  return QStringLiteral("Nie można utworzyć folderu %1.").arg(folder);
}

QString CannotCreateFile(const QString &file, const QString &error)
{
  return QStringLiteral("Nie można utworzyć pliku %1: %2.").arg(file, error);
}

// Separate from CannotCreateFile because the file exists by this point and may hold part of its
// text.
QString CannotWriteFile(const QString &file, const QString &error)
{
  return QStringLiteral("Nie można zapisać pliku %1: %2.").arg(file, error);
}

QString CannotSyncFolder(const QString &folder)
{
  // Concerns making the files durable and not writing them: they may look complete in the folder
  // and still be lost if the machine stops.
  return QStringLiteral("Nie udało się utrwalić plików na dysku w folderze %1.").arg(folder);
}

QString NoSuchFileOrFolder(const QString &path)
{
  return QStringLiteral("%1: nie ma takiego pliku ani folderu.").arg(path);
}

QString CannotReadFile(const QString &what, const QString &error)
{
  return QStringLiteral("%1: nie można odczytać pliku: %2.").arg(what, error);
}

QString FileTooLargeForEntry(const QString &what)
{
  return QStringLiteral("%1: plik jest za duży na wpis.").arg(what);
}

QString InvalidHeader(const QString &what)
{
  // The quotes in the sample header are the straight ones, not those of Quoted, as they show the
  // characters that stand in the file.
  return QStringLiteral("%1: nagłówek z nazwą wpisu (---, title: \"…\", ---) jest niepoprawny.").arg(what);
}

QString TextBeforeFirstHeading(const QString &what, qsizetype line)
{
  // The file:line: form, as in "notatki.md:12: …", is one that many editors and terminals can jump
  // to. `line` is printed as passed, with nothing added, so the caller has to count from 1.
  return QStringLiteral("%1:%2: tekst przed pierwszym nagłówkiem „# nazwa wpisu”.").arg(what, QString::number(line));
}

QString CodeBlockOpen(const QString &what, qsizetype line)
{
  return QStringLiteral("%1:%2: blok kodu nie ma końca.").arg(what, QString::number(line));
}

QString TextAfterCodeBlock(const QString &what, qsizetype line)
{
  // An entry in a Markdown file is one heading and one code block, so later text has no entry to
  // go to; the message states the rule so that the user can mend the file.
  return QStringLiteral("%1:%2: tekst za blokiem kodu wpisu; wpis to nagłówek i jeden blok.").arg(what, QString::number(line));
}

QString NoHeading(const QString &what)
{
  return QStringLiteral("%1: nie ma w nim nagłówka „# nazwa wpisu”.").arg(what);
}

// --- diff and merge

QString NothingMerged()
{
  // MergeFile tells this when even one save in the session was refused: it returns before commit,
  // so the entries accepted up to then are not written either.
  return QStringLiteral("Nic nie dołączono.");
}

// MergeFile uses this when its three counts are all 0. That includes a repeated merge whose marked
// entries are already in place with the same text, and --ours, where differing entries are passed
// over without being counted.
QString NothingToMerge(const QString &copy)
{
  return QStringLiteral("Nic do dołączenia z %1: plik danych ma już wszystkie jego wpisy.").arg(copy);
}

QString Merged(const QString &copy, qsizetype added, qsizetype marked, QDate date, qsizetype replaced)
{
  // The counts do not overlap: an entry put under a marked name is not among the new ones. With 2
  // added, 1 marked and 0 replaced the line reads "dołączono 2 nowych wpisów, 1 pod nazwą…,
  // zastąpiono 0". ISODate gives the RRRR-MM-DD form that Help shows for marked names. The last
  // line break is left to MergeFile.
  return QStringLiteral("Z %1 dołączono %2 nowych wpisów, %3 pod nazwą z „(konflikt %4)”, zastąpiono %5.\n"
                        "Kopii nie usunięto: usuń ją sam, gdy nie będzie już potrzebna.")
      .arg(copy, QString::number(added), QString::number(marked), date.toString(Qt::ISODate),
           QString::number(replaced));
}

// --- the history

QString HistoryEmpty(const QString &path)
{
  return QStringLiteral("Historia pliku danych %1 jest pusta.").arg(path);
}

QString NoSuchVersion(const QString &id)
{
  return QStringLiteral("Nie ma w historii wersji %1 (wersje: kwillo-cli history).").arg(id);
}

QString NoEntryInVersion(const QString &id, const QByteArray &name)
{
  return QStringLiteral("W wersji %1 nie ma wpisu o nazwie %2.").arg(id, Quoted(Cp1250ToUnicode(name)));
}

QString CannotReadVersion(const QString &id, const QString &path)
{
  // Speaks of the whole version because a partly readable one is refused too; it already says that
  // nothing was saved, so NothingSaved need not follow.
  return QStringLiteral("Nie można odczytać całej wersji %1 (%2); nic nie zapisano.").arg(id, path);
}

QString VersionLine(const QString &id, const QString &time, qsizetype entries, qint64 size, bool changedInPlace)
{
  // Two spaces part the columns, in the order Help gives for `history`: identifier, time, number
  // of entries, size. `time` arrives already formatted.
  QString line = QStringLiteral("%1  %2  wpisów: %3  bajtów: %4").arg(id, time, QString::number(entries), QString::number(size));
  // Marks a version that another program wrote over in place after it was saved, so its content
  // may not be what the save produced; the note goes last to leave the columns before it unmoved.
  if (changedInPlace)
    line += QStringLiteral("  (zapisany potem na miejscu przez inny program)");
  return line;
}

QString EntryChangeLine(const QString &version, const QString &time, bool removed)
{
  // Ends in two spaces and not a full stop, because the first line of the entry's earlier text
  // follows on the same row, as Help describes for `history NAZWA`.
  return QStringLiteral("%1  %2  %3  ")
      .arg(version, time, removed ? QStringLiteral("usunięty") : QStringLiteral("zmieniony"));
}

QString NoEntryChanges(const QByteArray &name)
{
  return QStringLiteral("Historia nie zna zmian wpisu %1.").arg(Quoted(Cp1250ToUnicode(name)));
}

QString NoEarlierText(const QByteArray &name)
{
  return QStringLiteral("Historia nie zna wcześniejszej treści wpisu %1.").arg(Quoted(Cp1250ToUnicode(name)));
}

// The case where restoring has nothing to do: the text is the same, so --replace is not asked for,
// unlike in HasOtherText.
QString AlreadyHasText(const QByteArray &name)
{
  return QStringLiteral("Wpis %1 ma już tę treść; nic nie zmieniono.").arg(Quoted(Cp1250ToUnicode(name)));
}

QString HasOtherText(const QByteArray &name)
{
  // Names the option that lets the command go ahead, since a restore replaces a differing text
  // only when told to.
  return QStringLiteral("Wpis %1 ma teraz inną treść; aby ją zastąpić wcześniejszą, dodaj --replace. "
                        "Nic nie zapisano.")
      .arg(Quoted(Cp1250ToUnicode(name)));
}

}  // namespace Message
