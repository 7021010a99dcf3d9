#pragma once
// The data file read, split and sorted on a thread of its own while the program builds its
// windows: at start most of the time goes to reading and sorting, and the rest (the display
// connection, fonts, pictures, controls) needs none of it. The store takes the result when it
// loads the same file, and reads the file itself when there is none.

#include "datafile.h"
#include "namelist.h"

#include <memory>

struct PreloadedEntries {
  DataFileContent content;
  NameList::Sorted sorted;  // the list's order of content.records
};

// Removes the stale temporary files beside `path` and reads and sorts it, on a thread of its
// own. Once per program; a later call does nothing.
void StartPreload(const QString &path);
// What the preload read, waiting for it to end; nothing when no preload of this path was started
// or it was taken already. A preload of another path is waited for and dropped.
std::unique_ptr<PreloadedEntries> TakePreload(const QString &path);
