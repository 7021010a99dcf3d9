#pragma once
// A conflict copy of the data file (or any other data file) beside the data file: what differs
// between the two, and bringing its entries in.

#include "terminaltext.h"

#include <QString>

// The entries only in `ours`, only in `theirs`, and in both with other text, in the list's
// order: "- NAME", "+ NAME", "* NAME".
Exit DiffFiles(const QString &ours, const QString &theirs);

// What a merge does with an entry whose text differs between the two.
enum class MergeChoice {
  Both,    // the copy's text added under a marked name beside ours
  Theirs,  // the copy's text replaces ours
  Ours,    // ours stays, the copy's is left out
};
// Adds the entries only in `copy` to the data file, and those that differ as `choice` says, in
// one save; the copy is left as it is.
Exit MergeFile(const QString &dataPath, const QString &copy, MergeChoice choice);
