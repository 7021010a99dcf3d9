#include "skin.h"

#include <QPixmapCache>

QPixmap SkinPicture(const QString &name)
{
  // Several controls share a picture; Qt's cache keeps one copy and goes with the application.
  const QString path = QStringLiteral(":/skin/%1.png").arg(name);
  QPixmap pixmap;
  if (!QPixmapCache::find(path, &pixmap)) {
    pixmap.load(path);
    QPixmapCache::insert(path, pixmap);
  }
  return pixmap;
}
