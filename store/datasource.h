#pragma once
// The data file opened for reading, for both readers of store/ (ReadDataFile, which keeps the
// file's bytes, and ScanDataFile, which hands them out in pieces): one rule for what may be
// read, and one for where the second of two parts begins.

#include "datascan.h"

#include <QFile>
#include <QString>

class DataSource {
public:
  DataSource() = default;
  ~DataSource();
  DataSource(const DataSource &) = delete;
  DataSource &operator=(const DataSource &) = delete;

  // Read, with the file's size; Missing for no file there; Unreadable (with `error`, 0 for not
  // a regular file) when it is not a regular file or cannot be opened; TooLarge beyond what is
  // read. It is opened without waiting: a FIFO would hold open() until a writer came.
  DataScan::Status open(const QString &path, qint64 &size, int &error);
  // Bytes read, 0 at the end, -1 on an error (with `error` set).
  qint64 readAt(char *to, size_t size, qint64 at, int &error);
  // The first line start at or after `from` (past the file's start), or `size` when there is
  // none: the place after a line end, where CR LF counts as one.
  qint64 lineStartFrom(qint64 from, qint64 size);

  // Whether both parts may read at once.
  static constexpr bool canReadInTwoParts()
  {
#ifdef Q_OS_UNIX
    return true;
#else
    return false;
#endif
  }
#ifdef Q_OS_UNIX
  int handle() const { return fd; }
#endif

private:
#ifdef Q_OS_UNIX
  int fd = -1;
#else
  QFile file;
#endif
};
