#pragma once
// Earlier versions of the data file, kept in a folder beside it whichever program saved, so that
// a slip, a sync tool's copy or another writer's save can be undone.

#include <QByteArray>
#include <QList>
#include <QString>

// What one save hands the history once its new file is in place.
struct SavedVersion {
  QString dataPath;                   // the data file just written (symlinks resolved)
  QString replacedPath;               // the file the save replaced, moved aside; the history keeps or removes it; empty: none
  QList<QByteArray> changedRecords;   // the records this save replaced or removed, as they were
};

// Called under the data file's lock after each save. Never fails the save: a history that cannot
// be written loses only history. Returns what the user should be told of that, or nothing.
QString KeepVersion(const SavedVersion &saved);
