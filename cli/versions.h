#pragma once
// The commands of the data file's history: the versions kept, an entry's changes, an entry or the
// whole file as it was, brought back through the same save as any other.

#include "terminaltext.h"

#include <QByteArray>
#include <QString>

// The versions, newest first: id, time, entries, size.
Exit ListVersions(const QString &dataPath);
// The versions in which this entry changed or was deleted, newest first, with its first line.
Exit ListEntryChanges(const QString &dataPath, const QByteArray &name);
// The body of the entry as it was in this version.
Exit PrintEntryAt(const QString &dataPath, const QByteArray &name, const QString &version);
// The entry as it was (in this version, or the newest earlier text), saved as the window saves;
// refused when the name now holds other text, unless `replace`.
Exit RestoreEntry(const QString &dataPath, const QByteArray &name, const QString &version, bool replace);
// The whole file as it was in this version.
Exit RestoreFile(const QString &dataPath, const QString &version);
