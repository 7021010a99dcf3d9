#pragma once
// Which data file a command works on: the one named with --file, or else the program's own,
// found as the window finds it (its name without regard to letter case).

#include <QString>

// For a command that only reads: a file named with --file must be there, since a typo would
// read as an empty file. False after telling why there is nothing to read.
bool DataFileToRead(const QString &named, const QString &programDir, QString &path);
// For a command that writes: a file named with --file is made when missing. False after
// telling why no file may be written.
bool DataFileToWrite(const QString &named, const QString &programDir, QString &path);
