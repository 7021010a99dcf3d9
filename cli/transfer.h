#pragma once
// Entries to and from text files in UTF-8: one file an entry, named after the entry as far as a
// file name can be and holding the whole name in a header of three lines
//
//   ---
//   title: "the name, in double quotes, \" and \\ and control characters escaped"
//   ---
//
// followed by the body, one line each; or all entries in one Markdown file, a heading each. A
// file read without that header takes its name from the file name (less ".txt").

#include "terminaltext.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// export DIR: into a new or empty folder.
Exit ExportToFolder(const QString &dataPath, const QString &folder);
// export --markdown FILE; "-" is standard output.
Exit ExportToMarkdown(const QString &dataPath, const QString &file);

struct FileEntry {
  QByteArray name;  // Windows-1250, as the data file holds it
  QList<QByteArray> lines;
  QString file;     // where it came from
};
// The entries of these files, and of the .txt files in these folders (in the order of their
// names); false after telling each file that cannot be taken.
bool ReadEntryFiles(const QStringList &paths, QList<FileEntry> &entries);

// A file name for an entry's name that common file systems (Linux, Windows, removable disks)
// all take: no separators, reserved or control characters, no dot or blank at the end, no dot
// in front, not too long. Without ".txt" and not yet unique.
QString SafeFileStem(const QString &name);
