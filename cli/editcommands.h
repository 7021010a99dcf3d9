#pragma once
// The commands that change entries (add, delete, import, edit, rename), each through the store's
// Save and Delete as the window's buttons are, in one write of the file.

#include "terminaltext.h"

#include <QString>
#include <QStringList>

// The body read from standard input saved under the name; with `replace` it replaces the entry of
// exactly this name, without it a name taken but for letter case is refused.
Exit AddEntry(const QString &dataPath, const QString &nameText, bool replace);
// The first entry of exactly this name deleted.
Exit DeleteEntry(const QString &dataPath, const QString &nameText);
// The entries of these files and folders (see ReadEntryFiles), all saved or, when one is
// refused, none.
Exit ImportFiles(const QString &dataPath, const QStringList &paths, bool replace);
// The body in the user's editor ($VISUAL, $EDITOR, else `editor`, else vi), saved when the
// editor ends without an error and the text changed; a name not yet taken makes a new entry.
Exit EditEntry(const QString &dataPath, const QString &nameText);
// The entry of exactly the old name under the new one, in one write; the new name obeys the
// rules of Save (a name another entry has, in any letter case, is refused).
Exit RenameEntry(const QString &dataPath, const QString &oldText, const QString &newText);

// The words of a command as a POSIX shell splits them (blanks, '…', "…" and backslashes),
// without expanding anything; false when a quote is left open.
bool SplitShellWords(const QString &command, QStringList &words);
