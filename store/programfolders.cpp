#include "programfolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSeparator(QString dir)
{
  if (!dir.endsWith(QLatin1Char('/')))
    dir += QLatin1Char('/');
  return dir;
}

}  // namespace

ProgramFolders ProgramFoldersFor(const QString &programDir)
{
  const QString dir = withSeparator(programDir);
  // A marker, not a test of writing: root could write beside an installed program too.
  if (!QFileInfo::exists(dir + QStringLiteral(KWILLO_INSTALLED_MARKER)))
    return {dir, dir};
  // The generic folder and our own name, not AppDataLocation: that one follows the binary's
  // name, which a renamed link or a test program would change.
  QString files = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  QStringLiteral("/kwillo");
  // A folder that cannot be made shows up as the save's own error message.
  QDir().mkpath(files);
  const QString help = QDir::cleanPath(dir + QStringLiteral(KWILLO_HELP_FROM_PROGRAM));
  return {withSeparator(files), withSeparator(help)};
}
