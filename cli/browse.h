#pragma once
// The commands that only read the data file: list, show and find. Each scans the file's bytes
// itself rather than building the window's whole store; the names, the order, the letter case
// and the records are the store's own.

#include "datascan.h"
#include "entryfind.h"
#include "terminaltext.h"

#include <QByteArray>
#include <QString>

// Tells what kept the data file from being read whole. Done when nothing did (a missing file is
// an empty one); Refused otherwise, though a file cut at a NUL still gave the entries before it.
Exit TellScanProblem(const DataScan &scan, const QString &path, bool forWriting);

// "There is no entry of this name."
void TellNoSuchEntry(const QByteArray &name);

// The names in the list's order; with a prefix only those that begin with it, letter case not
// counting, as the search field finds them. Refused when a prefix matched none.
Exit ListNames(const QString &path, const QByteArray *prefix);
// The body of the first entry of exactly this name, one line each.
Exit PrintEntry(const QString &path, const QByteArray &name);
// Every entry whose name or a body line contains the text, letter case not counting (and by the
// rules, the Polish marks, and each word apart): its name, then each body line that holds the
// text (a word) after a tab. Refused when none does.
Exit FindText(const QString &path, const QByteArray &text, FindRules rules = {});
