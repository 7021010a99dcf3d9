// Kwillo: a keeper of named text entries in one data file beside the program.

#include "folders.h"
#include "forms.h"
#include "main.h"
#include "preload.h"
#include "windowsystem.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char *argv[])
{
  ChooseWindowSystem(argc, argv);
  // The entries are read and sorted while the windows are built; the store takes them when it
  // loads the same data file (the program's folder as applicationDirPath() finds it on Linux).
  if (const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); !exe.isEmpty())
    StartPreload(ProgramFoldersFor(QFileInfo(exe).path()).files + QStringLiteral("Vorlyx.DAT"));
  QApplication app(argc, argv);
  Forms forms;
  forms.main().show();
  return app.exec();
}
