// Kwillo: a keeper of named text entries in one data file beside the program.

#include "forms.h"
#include "main.h"
#include "preload.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char *argv[])
{
  // The entries are read and sorted while the windows are built; the store takes them when it
  // loads the data file beside the program (as applicationDirPath() finds it on Linux).
  if (const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); !exe.isEmpty())
    StartPreload(QFileInfo(exe).path() + QStringLiteral("/Vorlyx.DAT"));
  QApplication app(argc, argv);
  Forms forms;
  forms.main().show();
  return app.exec();
}
