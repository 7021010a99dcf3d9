#include "history.h"

#include <QFile>

QString KeepVersion(const SavedVersion &saved)
{
  if (!saved.replacedPath.isEmpty())
    QFile::remove(saved.replacedPath);
  return {};
}
