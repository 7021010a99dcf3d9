#include "editcommands.h"

#include "browse.h"
#include "cp1250.h"
#include "edit.h"
#include "messages.h"
#include "transfer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif

namespace {

// The editor the user asked for, split into its words; false after telling what is wrong.
bool editorCommand(QStringList &command)
{
  for (const char *variable : {"VISUAL", "EDITOR"}) {
    const QString value = qEnvironmentVariable(variable);
    if (value.trimmed().isEmpty())
      continue;
    if (!SplitShellWords(value, command) || command.isEmpty()) {
      Tell(Message::EditorQuoteOpen(QLatin1String(variable), value));
      return false;
    }
    return true;
  }
  // Debian's choice of editor for every user, then the one POSIX promises.
  command = {QStandardPaths::findExecutable(QStringLiteral("editor")).isEmpty() ? QStringLiteral("vi")
                                                                                   : QStringLiteral("editor")};
  return true;
}

QByteArray utf8Text(const QList<QByteArray> &lines)
{
  QByteArray text;
  for (const QByteArray &line : lines) {
    AppendUtf8(text, line);
    text.append('\n');
  }
  return text;
}

// Runs the editor on the file at the terminal; true when it ended without an error.
bool runEditor(const QStringList &command, const QString &file)
{
  QProcess editor;
  editor.setProcessChannelMode(QProcess::ForwardedChannels);
  editor.setInputChannelMode(QProcess::ForwardedInputChannel);
#ifdef Q_OS_UNIX
  // Ctrl+C at the terminal is the editor's; this program only waits for it.
  editor.setChildProcessModifier([] {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGQUIT, SIG_DFL);
  });
  using Handler = void (*)(int);
  const Handler interrupt = std::signal(SIGINT, SIG_IGN);
  const Handler quit = std::signal(SIGQUIT, SIG_IGN);
#endif
  editor.start(command.front(), command.mid(1) << file);
  const bool started = editor.waitForStarted(-1);
  if (started)
    editor.waitForFinished(-1);
#ifdef Q_OS_UNIX
  std::signal(SIGINT, interrupt);
  std::signal(SIGQUIT, quit);
#endif
  if (!started) {
    Tell(Message::EditorNotStarted(command.front(), editor.errorString()));
    return false;
  }
  if (editor.exitStatus() != QProcess::NormalExit) {
    Tell(Message::EditorInterrupted(command.front()));
    return false;
  }
  if (editor.exitCode() != 0) {
    Tell(Message::EditorFailed(command.front(), editor.exitCode()));
    return false;
  }
  return true;
}

}  // namespace

bool SplitShellWords(const QString &command, QStringList &words)
{
  words.clear();
  QString word;
  bool inWord = false;
  for (qsizetype i = 0; i < command.size(); ++i) {
    const QChar c = command[i];
    if (c == u' ' || c == u'\t' || c == u'\n') {
      if (inWord)
        words.append(std::exchange(word, QString()));
      inWord = false;
      continue;
    }
    inWord = true;
    if (c == u'\\') {
      if (++i == command.size())
        return false;
      if (command[i] != u'\n')  // a backslash before a line end joins the lines
        word.append(command[i]);
    } else if (c == u'\'') {
      const qsizetype end = command.indexOf(u'\'', i + 1);
      if (end < 0)
        return false;
      word.append(QStringView(command).sliced(i + 1, end - i - 1));
      i = end;
    } else if (c == u'"') {
      for (++i;; ++i) {
        if (i == command.size())
          return false;
        const QChar d = command[i];
        if (d == u'"')
          break;
        // Within double quotes a backslash escapes only these.
        if (d == u'\\' && i + 1 < command.size() && QStringView(u"$`\"\\\n").contains(command[i + 1])) {
          if (command[++i] != u'\n')
            word.append(command[i]);
        } else {
          word.append(d);
        }
      }
    } else {
      word.append(c);
    }
  }
  if (inWord)
    words.append(word);
  return true;
}

Exit EditEntry(const QString &dataPath, const QString &nameText)
{
  QByteArray name;
  if (!ToStorable(nameText, true, name))
    return Refused;
  QList<QByteArray> before;
  bool exists = false;
  {
    EntrySession session(dataPath);
    if (!session.open())
      return Refused;
    exists = session.body(name, before);
    // A name Save would refuse is refused before anything is typed: a trial, never written.
    if (!exists && !session.save(name, {}, false, Message::Quoted(nameText)))
      return Refused;
  }
  QStringList command;
  if (!editorCommand(command))
    return Refused;

  QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/kwillo-cli-XXXXXX"));
  // Named after the entry, so that the editor shows whose text it is.
  const QString file = dir.filePath(SafeFileStem(nameText) + QStringLiteral(".txt"));
  {
    QFile out(file);
    const QByteArray text = utf8Text(before);
    if (!dir.isValid() || !out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.flush()) {
      Tell(Message::CannotCreateTemporaryFile(file, out.errorString()));
      return Refused;
    }
  }
  // From here on the user's text is kept whenever it is not saved.
  const auto keep = [&]() {
    dir.setAutoRemove(false);
    Tell(Message::TextKeptIn(file));
    return Refused;
  };
  const bool edited = runEditor(command, file);
  QFile in(file);
  if (!in.open(QIODevice::ReadOnly)) {
    Tell(Message::CannotReadEditedFile(file, in.errorString()));
    return Refused;
  }
  const QByteArray text = in.readAll();
  const bool unchanged = text == utf8Text(before);
  if (!edited) {
    Tell(Message::NothingSaved());
    return unchanged ? Refused : keep();
  }
  if (unchanged) {
    Tell(Message::TextUnchanged());
    return Done;
  }
  QList<QByteArray> lines;
  if (!Utf8ToStorableLines(text, Message::Quoted(nameText), lines))
    return keep();
  if (lines == before) {
    Tell(Message::TextUnchanged());
    return Done;
  }

  EntrySession session(dataPath);
  if (!session.open())
    return keep();
  // Another program may have saved the entry while it was being edited: its text is not lost.
  QList<QByteArray> now;
  if (session.body(name, now) != exists || now != before) {
    Tell(Message::ChangedWhileEditing(nameText));
    return keep();
  }
  if (!session.save(name, lines, exists, Message::Quoted(nameText)) || !session.commit())
    return keep();
  return Done;
}

Exit RenameEntry(const QString &dataPath, const QString &oldText, const QString &newText)
{
  QByteArray oldName;
  QByteArray newName;
  if (!ToStorable(oldText, true, oldName) || !ToStorable(newText, true, newName))
    return Refused;
  EntrySession session(dataPath);
  if (!session.open())
    return Refused;
  QList<QByteArray> lines;
  if (!session.body(oldName, lines)) {
    TellNoSuchEntry(oldName);
    return Refused;
  }
  if (newName == oldName)
    return Done;
  // The old entry goes first, so that its own name in another letter case is free; the new one
  // is saved as a new entry is, by Save's rules, and both reach the file in one write.
  if (!session.remove(oldName) || !session.save(newName, lines, false, Message::Quoted(newText)))
    return Refused;
  return session.commit() ? Done : Refused;
}

Exit AddEntry(const QString &dataPath, const QString &nameText, bool replace)
{
  QByteArray name;
  if (!ToStorable(nameText, true, name))
    return Refused;
  QFile input;
  if (!input.open(stdin, QIODevice::ReadOnly)) {
    Tell(Message::CannotReadInput());
    return Refused;
  }
#ifdef Q_OS_UNIX
  // Typed at a terminal, the text needs its end told; from a pipe or a file it ends by itself.
  if (::isatty(STDIN_FILENO))
    Tell(Message::TypeBodyHint(nameText));
#endif
  const QByteArray body = input.readAll();
  QList<QByteArray> lines;
  if (input.error() != QFileDevice::NoError) {
    Tell(Message::CannotReadInput(input.errorString()));
    return Refused;
  }
  if (!Utf8ToStorableLines(body, Message::StandardInput(), lines))
    return Refused;
  EntrySession session(dataPath);
  const bool saved = session.open() && session.save(name, lines, replace, Message::Quoted(nameText));
  return saved && session.commit() ? Done : Refused;
}

Exit DeleteEntry(const QString &dataPath, const QString &nameText)
{
  QByteArray name;
  if (!ToStorable(nameText, true, name))
    return Refused;
  EntrySession session(dataPath);
  return session.open() && session.remove(name) && session.commit() ? Done : Refused;
}

Exit ImportFiles(const QString &dataPath, const QStringList &paths, bool replace)
{
  EntrySession session(dataPath);
  if (!session.open())
    return Refused;
  QList<FileEntry> entries;
  if (!ReadEntryFiles(paths, entries)) {
    Tell(Message::NothingImported());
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
      Tell(Message::NameGivenByFile(entry.file, entry.name, entries[i - 1].file));
      all = false;
      continue;
    }
    all = session.save(entry.name, entry.lines, replace || !taken[i], entry.file) && all;
  }
  if (!all) {
    Tell(Message::NothingImported());
    return Refused;
  }
  return session.commit() ? Done : Refused;
}
