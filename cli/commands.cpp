/*
 * Turns the argument list into one call of a subcommand's function and returns that call's result.
 * The arguments are first sorted into options and words, then checked against the chosen command,
 * and only then is a data file picked and the command run. A mistake in the command line therefore
 * ends with BadUsage before any data file is looked for, while later failures give Refused. The
 * dispatch relies on those checks having fixed how many words there are.
 */
#include "commands.h"

#include "browse.h"
#include "datapath.h"
#include "editcommands.h"
#include "merge.h"
#include "messages.h"
#include "terminaltext.h"
#include "transfer.h"
#include "versions.h"

#include <cstdio>

namespace {

// An empty `file` or `at` stands for an option not given. words[0] is the subcommand, so its first
// argument is words[1].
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

// The result lets a caller refuse in one return statement; parse and takesWords drop it and return
// false, which RunCommandLine turns into BadUsage.
Exit badUsage(const QString &text)
{
  Tell(text);
  Tell(Message::HelpHint());
  return BadUsage;
}

// Options anywhere before "--"; false after telling what was wrong.
bool parse(const QStringList &arguments, CommandLine &line)
{
  bool options = true;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &a = arguments[i];
    // A lone "-" counts as a word, and so does everything after "--": `show -- -x` asks for the
    // entry "-x".
    if (!options || !a.startsWith(u'-') || a == QLatin1String("-")) {
      line.words.append(a);
    } else if (a == QLatin1String("--")) {
      options = false;
    } else if (a == QLatin1String("--file")) {
      // The next argument is taken as the path whatever it looks like, so `--file --all` names a
      // file "--all".
      if (++i == arguments.size()) {
        badUsage(Message::FileOptionNeedsPath());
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
        badUsage(Message::AtOptionNeedsVersion());
        return false;
      }
      // Both spellings refuse an empty version, because an empty `at` would later read as no --at;
      // a bare `--at=` falls through to the unknown options.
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
      badUsage(Message::UnknownOption(a));
      return false;
    }
  }
  return true;
}

// The words a subcommand takes: at least `least`, at most `most` (-1: any number).
bool takesWords(const CommandLine &line, qsizetype least, qsizetype most)
{
  // The subcommand itself is not counted: `rename a` gives 1, below its least of 2. There must be
  // at least one word, which the caller checks first.
  const qsizetype n = line.words.size() - 1;
  if (n >= least && (most < 0 || n <= most))
    return true;
  badUsage(n < least ? Message::TooFewArguments(line.words[0]) : Message::TooManyArguments(line.words[0]));
  return false;
}

}  // namespace

int RunCommandLine(const QStringList &arguments, const QString &programDir)
{
  CommandLine line;
  if (!parse(arguments, line))
    return BadUsage;
  // Answered before the subcommand is looked at, so neither option needs one. The flush makes a
  // failed write to stdout show in the exit code.
  if (line.help || line.version) {
    std::fputs(line.help ? Message::Help : "kwillo-cli " KWILLO_VERSION "\n", stdout);
    return std::fflush(stdout) == 0 ? Done : Refused;
  }
  if (line.words.isEmpty())
    return badUsage(Message::NoCommand());
  const QString command = line.words[0];
  static const QStringList commands = {QStringLiteral("list"),   QStringLiteral("show"),   QStringLiteral("find"),
                                       QStringLiteral("add"),    QStringLiteral("delete"), QStringLiteral("export"),
                                       QStringLiteral("import"), QStringLiteral("edit"),   QStringLiteral("rename"),
                                       QStringLiteral("history"), QStringLiteral("restore"),
                                       QStringLiteral("diff"),   QStringLiteral("merge")};
  // The dispatch below ends in find without testing for it, so a name let through here but not
  // handled there would run as a search.
  if (!commands.contains(command))
    return badUsage(Message::UnknownCommand(command));
  const bool restore = command == QLatin1String("restore");
  if (line.replace && command != QLatin1String("add") && command != QLatin1String("import") && !restore)
    return badUsage(Message::ReplaceOnlyForAddImportRestore());
  if (!line.at.isEmpty() && command != QLatin1String("show") && !restore)
    return badUsage(Message::AtOnlyForShowRestore());
  if (line.all && !restore)
    return badUsage(Message::AllOnlyForRestore());
  if (line.markdown && command != QLatin1String("export"))
    return badUsage(Message::MarkdownOnlyForExport());
  if ((line.findRules.withoutMarks || line.findRules.everyWord) && command != QLatin1String("find"))
    return badUsage(Message::FindRulesOnlyForFind());

  const bool merge = command == QLatin1String("merge");
  if ((line.theirs || line.ours) && !merge)
    return badUsage(Message::TheirsOursOnlyForMerge());
  if (line.theirs && line.ours)
    return badUsage(Message::TheirsWithOurs());

  // history shares list's limits of no word or one, so both of its forms must be dispatched before
  // the test of `list` near the end.
  const bool list = command == QLatin1String("list") || command == QLatin1String("history");
  const bool import = command == QLatin1String("import");
  const bool rename = command == QLatin1String("rename");
  const bool diff = command == QLatin1String("diff");
  if (line.all && line.at.isEmpty())
    return badUsage(Message::RestoreAllNeedsAt());
  if (line.all && line.replace)
    return badUsage(Message::RestoreAllWithReplace());
  // `restore --all` takes no word, plain restore exactly one; diff takes one or two, and import
  // one or more.
  if (!takesWords(line, list || line.all ? 0 : rename ? 2 : 1,
                  line.all ? 0 : list ? 1 : import ? -1 : rename || diff ? 2 : 1))
    return BadUsage;
  const QString word = line.words.value(1);
  // An empty argument still counts as a word, so takesWords lets it through.
  if (command == QLatin1String("find") && word.isEmpty())
    return badUsage(Message::FindNeedsText());

  // With two files no data file is chosen. The second takes the place the data file has in the
  // one-word form: `diff a b` calls DiffFiles(b, a).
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
    return ImportFiles(dataPath, line.words.mid(1), line.replace);
  if (command == QLatin1String("add"))
    return AddEntry(dataPath, word, line.replace);
  if (command == QLatin1String("delete"))
    return DeleteEntry(dataPath, word);
  if (command == QLatin1String("edit"))
    return EditEntry(dataPath, word);
  if (rename)
    return RenameEntry(dataPath, word, line.words[2]);
  // Restoring the whole file has no entry name, so it leaves before the word is converted.
  if (line.all)
    return RestoreFile(dataPath, line.at);
  if (command == QLatin1String("history") && line.words.size() == 1)
    return ListVersions(dataPath);

  // The commands above take the word as typed; those below need it as the bytes that names and
  // bodies are stored in.
  QByteArray text;
  if (!ToStorable(word, true, text))
    return Refused;
  if (command == QLatin1String("history"))
    return ListEntryChanges(dataPath, text);
  if (restore)
    return RestoreEntry(dataPath, text, line.at, line.replace);
  // A null pointer means no prefix was given, which differs from an empty one.
  if (list)
    return ListNames(dataPath, line.words.size() > 1 ? &text : nullptr);
  if (command == QLatin1String("show"))
    return line.at.isEmpty() ? PrintEntry(dataPath, text) : PrintEntryAt(dataPath, text, line.at);
  return FindText(dataPath, text, line.findRules);
}
