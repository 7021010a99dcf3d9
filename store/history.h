#pragma once
// Earlier versions of the data file, kept in a folder beside it whichever program saved, so that
// a slip, a sync tool's copy or another writer's save can be undone.
//
// The folder (`Vorlyx.DAT.history/`) holds whole files and journals; the data file never needs
// it. A whole file is `<time>_<id>_e<entries>_m<modified ms>[_c].ver`: the time of the save
// (UTC), an id of six letters or digits drawn at random (two machines syncing one folder never
// pick one name), the entries, the file's modification time when it was kept, which tells a file
// another program later wrote in place through a hard link, and `_c` for a copy where the file
// system has no links. A journal is `<day>_<machine>.jnl`,
// one a machine a day, with one line a record a save replaced or removed:
// `<time> <id> <R|D> <record>`, the id naming the version that held the record.
//
// What stays: the whole file at each of the last KeepLastSaves saves and at the end of each of
// the last KeepDays days; the journals of the last KeepDays days, named by UTC day, and a day more.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What one save hands the history once its new file is in place.
struct SavedVersion {
  QString dataPath;                   // the data file just written (symlinks resolved)
  QString replacedPath;               // the file the save replaced, moved aside; the history keeps or removes it; empty: none
  QList<QByteArray> changedRecords;   // the records this save replaced or removed, as they were
  QList<QByteArray> removedRecords;   // of changedRecords, those removed rather than replaced (may stay empty)
  qsizetype entries = -1;             // the records of the new file, when known: the listing need not count them
  QDateTime at;                       // the time of the save; null: now (tests set it)
};

// Off, saves keep nothing: for the benchmarks' figures without the history.
inline bool KeepHistory = true;

// Called under the data file's lock after each save. Never fails the save: a history that cannot
// be written loses only history. Returns what the user should be told of that, or nothing.
QString KeepVersion(const SavedVersion &saved);

constexpr int KeepLastSaves = 20;
constexpr int KeepDays = 30;

// Which of these versions stay at `now`: the KeepLastSaves newest, and the newest of each of the
// last KeepDays days, local time, today included. `times` in any order; the answer in the same.
QList<bool> VersionsToKeep(const QList<QDateTime> &times, const QDateTime &now);

QString HistoryFolderOf(const QString &dataPath);

struct KeptVersion {
  QString path;
  QString id;
  QDateTime time;
  qint64 size = 0;
  qsizetype entries = -1;       // -1: not known without reading it
  bool changedInPlace = false;  // another program wrote it in place after it was kept
};

struct JournalEntry {
  QDateTime time;      // of the save that replaced or removed it
  QString version;     // the version that held it
  bool removed = false;
  QByteArray record;
};

struct History {
  QList<KeptVersion> versions;  // newest first
  QList<JournalEntry> journal;  // newest first
  QStringList problems;         // files skipped, in the user's words
};
// Reads the folder: never fails, a damaged or foreign file is skipped and named in `problems`.
History ReadHistory(const QString &dataPath, bool withJournal = true);
// The records of a version, or false with the reason in `problem`.
bool ReadVersionRecords(const KeptVersion &version, QList<QByteArray> &records, QString &problem);
