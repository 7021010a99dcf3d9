#include "commands.h"

#include "browse.h"
#include "cp1250.h"
#include "datapath.h"
#include "edit.h"
#include "editcommands.h"
#include "merge.h"
#include "terminaltext.h"
#include "transfer.h"
#include "versions.h"

#include <QFile>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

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

struct CommandLine {
  QString file;
  bool replace = false;
  bool markdown = false;
  bool all = false;
  QString at;  // a version of the history
  FindRules findRules;
  bool theirs = false;
  bool ours = false;
  bool help = false;
  bool version = false;
  QStringList words;  // the subcommand and its arguments
};

Exit badUsage(const QString &text)
{
  Tell(text);
  Tell(QStringLiteral("Pomoc: kwillo-cli --help"));
  return BadUsage;
}

// Options anywhere before "--"; false after telling what was wrong.
bool parse(const QStringList &arguments, CommandLine &line)
{
  bool options = true;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &a = arguments[i];
    if (!options || !a.startsWith(u'-') || a == QLatin1String("-")) {
      line.words.append(a);
    } else if (a == QLatin1String("--")) {
      options = false;
    } else if (a == QLatin1String("--file")) {
      if (++i == arguments.size()) {
        badUsage(QStringLiteral("Opcja --file wymaga ścieżki pliku danych."));
        return false;
      }
      line.file = arguments[i];
    } else if (a.startsWith(QLatin1String("--file="))) {
      line.file = a.mid(7);
    } else if (a == QLatin1String("--replace")) {
      line.replace = true;
    } else if (a == QLatin1String("--markdown")) {
      line.markdown = true;
    } else if (a == QLatin1String("--all")) {
      line.all = true;
    } else if (a == QLatin1String("--at")) {
      if (++i == arguments.size() || arguments[i].isEmpty()) {
        badUsage(QStringLiteral("Opcja --at wymaga identyfikatora wersji (kwillo-cli history)."));
        return false;
      }
      line.at = arguments[i];
    } else if (a.startsWith(QLatin1String("--at=")) && a.size() > 5) {
      line.at = a.mid(5);
    } else if (a == QLatin1String("--bez-ogonkow")) {
      line.findRules.withoutMarks = true;
    } else if (a == QLatin1String("--kazde-slowo")) {
      line.findRules.everyWord = true;
    } else if (a == QLatin1String("--theirs")) {
      line.theirs = true;
    } else if (a == QLatin1String("--ours")) {
      line.ours = true;
    } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
      line.help = true;
    } else if (a == QLatin1String("-V") || a == QLatin1String("--version")) {
      line.version = true;
    } else {
      badUsage(QStringLiteral("Nieznana opcja „%1”.").arg(a));
      return false;
    }
  }
  return true;
}

// The words a subcommand takes: at least `least`, at most `most` (-1: any number).
bool takesWords(const CommandLine &line, qsizetype least, qsizetype most)
{
  const qsizetype n = line.words.size() - 1;
  if (n >= least && (most < 0 || n <= most))
    return true;
  badUsage(n < least ? QStringLiteral("Za mało argumentów polecenia %1.").arg(line.words[0])
                     : QStringLiteral("Za dużo argumentów polecenia %1.").arg(line.words[0]));
  return false;
}

Exit addEntry(const QString &dataPath, const QString &nameText, bool replace)
{
  QByteArray name;
  if (!ToStorable(nameText, true, name))
    return Refused;
  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly)) {
    Tell(QStringLiteral("Nie można czytać standardowego wejścia."));
    return Refused;
  }
#ifdef Q_OS_UNIX
  // Typed at a terminal, the text needs its end told; from a pipe or a file it ends by itself.
  if (::isatty(STDIN_FILENO))
    Tell(QStringLiteral("Wpisz treść wpisu %1; zakończ ją klawiszami Ctrl+D na początku wiersza.")
             .arg(QStringLiteral("„%1”").arg(nameText)));
#endif
  const QByteArray body = input.readAll();
  QList<QByteArray> lines;
  if (input.error() != QFileDevice::NoError) {
    Tell(QStringLiteral("Nie można czytać standardowego wejścia: %1.").arg(input.errorString()));
    return Refused;
  }
  if (!Utf8ToStorableLines(body, QStringLiteral("standardowe wejście"), lines))
    return Refused;
  EntrySession session(dataPath);
  const bool saved = session.open() && session.save(name, lines, replace, QStringLiteral("„%1”").arg(nameText));
  return saved && session.commit() ? Done : Refused;
}

Exit deleteEntry(const QString &dataPath, const QString &nameText)
{
  QByteArray name;
  if (!ToStorable(nameText, true, name))
    return Refused;
  EntrySession session(dataPath);
  return session.open() && session.remove(name) && session.commit() ? Done : Refused;
}

Exit importFiles(const QString &dataPath, const QStringList &paths, bool replace)
{
  const QString nothing = QStringLiteral("Nic nie zaimportowano.");
  EntrySession session(dataPath);
  if (!session.open())
    return Refused;
  QList<FileEntry> entries;
  if (!ReadEntryFiles(paths, entries)) {
    Tell(nothing);
    return Refused;
  }
  // In the list's order, so that a file exported from a list-ordered one comes back the same.
  std::stable_sort(entries.begin(), entries.end(), [](const FileEntry &a, const FileEntry &b) {
    return CollationCompare(a.name, b.name) < 0;
  });
  // A name taken in the data file is refused as the window refuses it (unless replaced). Among
  // the files themselves names that differ in letter case only may stand side by side, as the
  // window lets them when an entry is saved under another case of its name; one name twice
  // would replace itself.
  QList<bool> taken;
  for (const FileEntry &entry : std::as_const(entries))
    taken.append(session.hasNameIgnoringCase(entry.name));
  bool all = true;
  for (qsizetype i = 0; i < entries.size(); ++i) {
    const FileEntry &entry = entries[i];
    if (i > 0 && entries[i - 1].name == entry.name) {
      Tell(QStringLiteral("%1: wpis o nazwie „%2” daje już plik %3.")
               .arg(entry.file, Cp1250ToUnicode(entry.name), entries[i - 1].file));
      all = false;
      continue;
    }
    all = session.save(entry.name, entry.lines, replace || !taken[i], entry.file) && all;
  }
  if (!all) {
    Tell(nothing);
    return Refused;
  }
  return session.commit() ? Done : Refused;
}

}  // namespace

int RunCommandLine(const QStringList &arguments, const QString &programDir)
{
  CommandLine line;
  if (!parse(arguments, line))
    return BadUsage;
  if (line.help || line.version) {
    std::fputs(line.help ? Help : "kwillo-cli " KWILLO_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? Done : Refused;
  }
  if (line.words.isEmpty())
    return badUsage(QStringLiteral("Brak polecenia."));
  const QString command = line.words[0];
  static const QStringList commands = {QStringLiteral("list"),   QStringLiteral("show"),   QStringLiteral("find"),
                                       QStringLiteral("add"),    QStringLiteral("delete"), QStringLiteral("export"),
                                       QStringLiteral("import"), QStringLiteral("edit"),   QStringLiteral("rename"),
                                       QStringLiteral("history"), QStringLiteral("restore"),
                                       QStringLiteral("diff"),   QStringLiteral("merge")};
  if (!commands.contains(command))
    return badUsage(QStringLiteral("Nieznane polecenie „%1”.").arg(command));
  const bool restore = command == QLatin1String("restore");
  if (line.replace && command != QLatin1String("add") && command != QLatin1String("import") && !restore)
    return badUsage(QStringLiteral("Opcja --replace jest tylko dla poleceń add, import i restore."));
  if (!line.at.isEmpty() && command != QLatin1String("show") && !restore)
    return badUsage(QStringLiteral("Opcja --at jest tylko dla poleceń show i restore."));
  if (line.all && !restore)
    return badUsage(QStringLiteral("Opcja --all jest tylko dla polecenia restore."));
  if (line.markdown && command != QLatin1String("export"))
    return badUsage(QStringLiteral("Opcja --markdown jest tylko dla polecenia export."));
  if ((line.findRules.withoutMarks || line.findRules.everyWord) && command != QLatin1String("find"))
    return badUsage(QStringLiteral("Opcje --bez-ogonkow i --kazde-slowo są tylko dla polecenia find."));

  const bool merge = command == QLatin1String("merge");
  if ((line.theirs || line.ours) && !merge)
    return badUsage(QStringLiteral("Opcje --theirs i --ours są tylko dla polecenia merge."));
  if (line.theirs && line.ours)
    return badUsage(QStringLiteral("Opcji --theirs i --ours nie można użyć razem."));

  const bool list = command == QLatin1String("list") || command == QLatin1String("history");
  const bool import = command == QLatin1String("import");
  const bool rename = command == QLatin1String("rename");
  const bool diff = command == QLatin1String("diff");
  if (line.all && line.at.isEmpty())
    return badUsage(QStringLiteral("Polecenie restore --all wymaga --at WERSJA."));
  if (line.all && line.replace)
    return badUsage(QStringLiteral("Polecenie restore --all zastępuje cały plik: bez --replace."));
  if (!takesWords(line, list || line.all ? 0 : rename ? 2 : 1,
                  line.all ? 0 : list ? 1 : import ? -1 : rename || diff ? 2 : 1))
    return BadUsage;
  const QString word = line.words.value(1);
  if (command == QLatin1String("find") && word.isEmpty())
    return badUsage(QStringLiteral("Polecenie find wymaga niepustego tekstu."));

  if (diff && line.words.size() > 2)
    return DiffFiles(line.words[2], word);
  // Every other command only reads, and a file named that is not there is refused for it.
  const bool writes = import || merge || restore || rename || command == QLatin1String("add") ||
                      command == QLatin1String("delete") || command == QLatin1String("edit");
  QString dataPath;
  if (!(writes ? DataFileToWrite(line.file, programDir, dataPath) : DataFileToRead(line.file, programDir, dataPath)))
    return Refused;
  if (diff)
    return DiffFiles(dataPath, word);
  if (merge)
    return MergeFile(dataPath, word,
                     line.theirs ? MergeChoice::Theirs : line.ours ? MergeChoice::Ours : MergeChoice::Both);
  if (command == QLatin1String("export"))
    return line.markdown ? ExportToMarkdown(dataPath, word) : ExportToFolder(dataPath, word);
  if (import)
    return importFiles(dataPath, line.words.mid(1), line.replace);
  if (command == QLatin1String("add"))
    return addEntry(dataPath, word, line.replace);
  if (command == QLatin1String("delete"))
    return deleteEntry(dataPath, word);
  if (command == QLatin1String("edit"))
    return EditEntry(dataPath, word);
  if (rename)
    return RenameEntry(dataPath, word, line.words[2]);
  if (line.all)
    return RestoreFile(dataPath, line.at);
  if (command == QLatin1String("history") && line.words.size() == 1)
    return ListVersions(dataPath);

  QByteArray text;
  if (!ToStorable(word, true, text))
    return Refused;
  if (command == QLatin1String("history"))
    return ListEntryChanges(dataPath, text);
  if (restore)
    return RestoreEntry(dataPath, text, line.at, line.replace);
  if (list)
    return ListNames(dataPath, line.words.size() > 1 ? &text : nullptr);
  if (command == QLatin1String("show"))
    return line.at.isEmpty() ? PrintEntry(dataPath, text) : PrintEntryAt(dataPath, text, line.at);
  return FindText(dataPath, text, line.findRules);
}
