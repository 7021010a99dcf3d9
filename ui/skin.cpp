#include "skin.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmapCache>

QFont ArialFont(int pixels, bool bold)
{
  QFont font;
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

QPixmap SkinPicture(const QString &name)
{
  // A screen of more than one pixel per point gets the picture drawn for twice the density.
  QString path = QStringLiteral(":/skin/%1.png").arg(name);
  qreal ratio = 1.0;
  if (qGuiApp && qGuiApp->devicePixelRatio() > 1.0) {
    const QString dense = QStringLiteral(":/skin/%1@2x.png").arg(name);
    if (QFile::exists(dense)) {
      path = dense;
      ratio = 2.0;
    }
  }
  // Several controls share a picture; Qt's cache keeps one copy and goes with the application.
  QPixmap pixmap;
  if (!QPixmapCache::find(path, &pixmap)) {
    pixmap.load(path);
    pixmap.setDevicePixelRatio(ratio);
    QPixmapCache::insert(path, pixmap);
  }
  return pixmap;
}
