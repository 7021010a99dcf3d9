/*
 * Settles the path of the data file: the named one as it stands, or else the one found in the
 * program's folders, refused when that search is ambiguous. Reading adds a check that a named file
 * is there.
 */
#include "datapath.h"

#include "messages.h"
#include "programfolders.h"
#include "terminaltext.h"

#include <QFileInfo>

namespace {

bool dataFile(const QString &named, const QString &programDir, QString &path)
{
  if (!named.isEmpty()) {
    path = named;
    return true;
  }
  const ProgramFile found = FindProgramFile(ProgramFoldersFor(programDir).files, QStringLiteral("Vorlyx.DAT"));
  if (found.ambiguous()) {
    Tell(ProgramFileClashMessage(found));
    return false;
  }
  path = found.path;
  return true;
}

}  // namespace

bool DataFileToRead(const QString &named, const QString &programDir, QString &path)
{
  if (!dataFile(named, programDir, path))
    return false;
  const QFileInfo info(named);
  // exists() follows links, so a link whose target is missing gets past this check only through
  // isSymLink().
  if (!named.isEmpty() && !info.exists() && !info.isSymLink()) {
    Tell(Message::NoDataFile(named));
    return false;
  }
  return true;
}

bool DataFileToWrite(const QString &named, const QString &programDir, QString &path)
{
  return dataFile(named, programDir, path);
}
