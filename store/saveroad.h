#pragma once
// The one road by which the data file is written, for the window and kwillo-cli alike: under a
// lock beside the file, over a file no other program is still writing, and merged with what
// another program saved since it was read.

#include "datafile.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One change a save makes, as it was made on the records that were read: so that it can be made
// again on a file another program has changed meanwhile.
struct EntryChange {
  QByteArray name;
  // The record of exactly this name (the first in store order) the change replaces or removes,
  // as it was read; none: a new entry.
  std::optional<QByteArray> before;
  std::optional<QByteArray> after;  // the record appended; none: a removal
  // A new entry only: its name was taken but for letter case when it was saved.
  bool nameTakenIgnoringCase = false;
};

enum class DataFileWrite {
  Written,
  Merged,        // another program changed other entries meanwhile: written over its file, with them
  Changed,       // changed meanwhile and there was nothing to merge: not overwritten
  Conflict,      // another program changed the same entry meanwhile: nothing written
  LockedOut,     // another save held the lock too long: nothing written
  BeingWritten,  // another program kept the file open for writing too long: nothing written
  CannotCreate,  // "Cannot create file %s": the new file (or the lock) could not be made
  WriteError,    // "Stream write error": it could not be written whole
  Unreadable,    // the file changed meanwhile and could not be read to merge with it
  UnreadableAtStart,  // the file could not be read whole when it was opened: never written over
};

// Why a save of the store was or was not written, for the window's and kwillo-cli's own words.
struct SaveOutcome {
  DataFileWrite result = DataFileWrite::Written;
  int systemError = 0;
  QByteArray conflictName;
  explicit operator bool() const { return result == DataFileWrite::Written || result == DataFileWrite::Merged; }
};

struct DataFileSave {
  DataFileWrite result = DataFileWrite::Written;
  int systemError = 0;       // errno of a failed create or write: a full disk, a read-only folder...
  QByteArray conflictName;   // the entry changed on both sides
  // After a merge, or a conflict: the file as it now is, for the store to take.
  std::optional<DataFileContent> file;
  QString historyNote;       // what the history had to say, if anything
  SaveOutcome outcome() const { return {result, systemError, conflictName}; }
};

// How long a save waits for the lock, and for another program to close the file it writes.
inline int SaveLockWaitMs = 5000;
inline int WriterWaitMs = 3000;

// Called just before a save puts its new file in place: a test's program that takes no lock
// replaces the file there, as a sync tool may.
inline void (*BeforeDataFileExchange)(const QString &target) = nullptr;

// Replaces the file whole and durably: a failed write leaves the previous file as it was. With
// a stamp, a file that differs from it is another program's: the changes are made again on it
// (nothing changes without them); after a write the stamp is the new file's.
DataFileSave SaveDataFile(const QString &path, const RecordList &records, DataFileStamp *stamp,
                          const QList<EntryChange> &changes);

DataFileWrite WriteDataFile(const QString &path, const QList<QByteArray> &records,
                            DataFileStamp *stamp = nullptr);
DataFileWrite WriteDataFile(const QString &path, const RecordList &records, DataFileStamp *stamp = nullptr);

// Whether another process has the file open for writing (Linux: its /proc; elsewhere never known).
bool OpenForWritingElsewhere(const QString &path);

// The lock file beside the data file (beside its target when it is a symlink): never data.
QString LockFilePath(const QString &path);

// Removes what an interrupted save can leave beside the data file: its own name followed by a
// dot and six letters or digits, as QSaveFile names its temporary files, unchanged for longer
// than StaleTemporaryFileAge seconds. Nothing while another save holds the lock: the file its
// exchange handed back, the previous data file with that file's age, waits there for the history.
void RemoveStaleTemporaryFiles(const QString &path);

// Makes the changes on records read from the file; false with the name of the entry changed on
// both sides.
bool MergeChanges(RecordList &records, const QList<EntryChange> &changes, QByteArray &conflictName);
