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

ProgramFile FindProgramFile(const QString &folder, const QString &name)
{
  const QDir dir(folder);
  ProgramFile found{dir.filePath(name), {}};
  // A dangling link is there too: writing through it would make its target.
  const QFileInfo exact(found.path);
  if (exact.exists() || exact.isSymLink())
    return found;
  QStringList same;
  const QStringList entries =
      dir.entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString &entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0)
      same << entry;
  if (same.size() == 1)
    found.path = dir.filePath(same.front());
  else if (same.size() > 1)
    found.clashes = same;
  return found;
}

QString ProgramFileClashMessage(const ProgramFile &file)
{
  const QFileInfo info(file.path);
  return QStringLiteral("W folderze %1 jest kilka plików o nazwie %2 (różnią się tylko wielkością liter): %3. "
                        "Nie wiadomo, którego użyć, więc nic nie zostanie tam zapisane; zostaw jeden z nich.")
      .arg(QDir::toNativeSeparators(info.absolutePath()), info.fileName(), file.clashes.join(QStringLiteral(", ")));
}
