#pragma once
// The data file: one record per line, CR LF after each, no header.

#include <QByteArray>
#include <QList>
#include <QString>

// Lines end at CR LF, CR or LF; the last line counts without an end; reading stops at a NUL.
// `stoppedAtNul` tells that a NUL cut off data after it.
QList<QByteArray> SplitDataLines(QByteArrayView data, bool *stoppedAtNul = nullptr);

struct DataFileContent {
  enum Status {
    Read,        // read whole
    Missing,     // no file there
    Unreadable,  // there, but it could not be opened or read
    CutAtNul,    // read, but a NUL hid data after it
  };
  Status status = Missing;
  QList<QByteArray> records;
};
DataFileContent ReadDataFile(const QString &path);

enum class DataFileWrite {
  Written,
  CannotCreate,  // "Cannot create file %s"
  WriteError,    // "Stream write error"
};
// Replaces the file whole and durably: a failed write leaves the previous file as it was.
DataFileWrite WriteDataFile(const QString &path, const QList<QByteArray> &records);
