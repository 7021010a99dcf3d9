#pragma once
// The data file: one record per line, CR LF after each, no header.

#include "recordlist.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Lines end at CR LF, CR or LF; the last line counts without an end; reading stops at a NUL.
// `stoppedAtNul` tells that a NUL cut off data after it.
QList<QByteArray> SplitDataLines(QByteArrayView data, bool *stoppedAtNul = nullptr);

// What this copy of the program last saw of the data file, so that a save can tell whether
// another program has replaced or changed it since.
struct DataFileStamp {
  bool exists = false;
  quint64 device = 0;
  quint64 inode = 0;
  qint64 size = 0;
  qint64 modifiedNs = 0;
  friend bool operator==(const DataFileStamp &, const DataFileStamp &) = default;
};
// The file's stamp now, or one that does not exist; false when it could not be looked at.
bool CurrentDataFileStamp(const QString &path, DataFileStamp &stamp);

// The largest file read: anything larger is taken as unreadable, never as a cue to allocate.
constexpr qint64 MaxDataFileSize = qint64(1) << 30;
// The most lines read; each costs a record of its own, whatever the line's length.
constexpr qsizetype MaxDataFileLines = qsizetype(1) << 24;

// The file is read in pieces of this size, each split into lines while it is in the cache.
// Tests make it small, so that small files have line ends at the pieces' edges.
inline qsizetype ReadPieceBytes = qsizetype(1) << 20;

struct DataFileContent {
  enum Status {
    Read,        // read whole
    Missing,     // no file there
    Unreadable,  // there, but not a regular file, or it could not be opened or read whole
    CutAtNul,    // read, but a NUL hid data after it
  };
  Status status = Missing;
  RecordList records;
  DataFileStamp stamp;  // of the file read; no file gives a stamp that does not exist
  NameHeads heads;      // of the records' names, when asked for
};
// Only "no such file" counts as missing; any other failure to look, open or read is Unreadable.
DataFileContent ReadDataFile(const QString &path, bool withHeads = false);

// How long what an interrupted save left beside the data file is kept (RemoveStaleTemporaryFiles,
// saveroad.h).
constexpr qint64 StaleTemporaryFileAge = 60 * 60;
