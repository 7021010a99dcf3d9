#include "skin.h"

#include <QHash>

QPixmap SkinPicture(const QString &name)
{
  // Pictures are shared by several controls; load each once.
  static QHash<QString, QPixmap> cache;
  auto it = cache.find(name);
  if (it == cache.end())
    it = cache.insert(name, QPixmap(QStringLiteral(":/skin/%1.png").arg(name)));
  return it.value();
}
