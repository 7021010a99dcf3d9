#pragma once
// edit and rename: an entry changed in place, through the store's Save and Delete like add.

#include "terminaltext.h"

#include <QString>
#include <QStringList>

// The body in the user's editor ($VISUAL, $EDITOR, else `editor`, else vi), saved when the
// editor ends without an error and the text changed; a name not yet taken makes a new entry.
Exit EditEntry(const QString &dataPath, const QString &nameText);
// The entry of exactly the old name under the new one, in one write; the new name obeys the
// rules of Save (a name another entry has, in any letter case, is refused).
Exit RenameEntry(const QString &dataPath, const QString &oldText, const QString &newText);

// The words of a command as a POSIX shell splits them (blanks, '…', "…" and backslashes),
// without expanding anything; false when a quote is left open.
bool SplitShellWords(const QString &command, QStringList &words);
