#pragma once
// Where the program keeps the user's files and finds its help page; kwillo-cli beside it uses
// the same rule, so both reach the same data file.
//
// A copy run from a folder of its own keeps Vorlyx.DAT and Vorlyx.INI beside itself and its
// help page there too. An installed copy (the package puts the marker file kwillo.installed
// beside the program) cannot write beside itself and serves several users: each user's files
// live in the user's data folder (~/.local/share/kwillo/, made when missing), the help page in
// the installed data folder (share/kwillo/ beside the program's lib/kwillo/).

#include <QString>
#include <QStringList>

struct ProgramFolders {
  QString files;  // Vorlyx.DAT and Vorlyx.INI; ends with its separator
  QString help;   // pomoc.htm; ends with its separator
};

// For the program running from programDir (the executable's folder, or a test's).
ProgramFolders ProgramFoldersFor(const QString &programDir);

// One of the program's files (Vorlyx.DAT, Vorlyx.INI, pomoc.htm) in a folder, found as Windows
// finds it: a folder copied from a FAT stick or a CD holds VORLYX.DAT.
struct ProgramFile {
  QString path;         // to read and write: the exact name, or else the one equal but for letter case
  QStringList clashes;  // no exact name and two or more equal but for case: none may be used
  bool ambiguous() const { return !clashes.isEmpty(); }
};
// With none there, `path` is the exact name, to be made.
ProgramFile FindProgramFile(const QString &folder, const QString &name);
// Names the clashing files and says that nothing is written there, in Polish.
QString ProgramFileClashMessage(const ProgramFile &file);
