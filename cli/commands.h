#pragma once
// kwillo-cli's command line: the options, the subcommands and their arguments.

#include <QString>
#include <QStringList>

// Runs the command line (without the program's own name); `programDir` is the folder the
// program runs from, which decides the data file when --file does not. Returns an Exit.
int RunCommandLine(const QStringList &arguments, const QString &programDir);
