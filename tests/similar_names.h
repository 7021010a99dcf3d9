#pragma once
// Names that the list's order must tell apart with care, for the tests of the sort and of `list`.

#include "cp1250.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <random>

// Names that differ late, by letter case, accents and blanks only, and names twice over.
inline QList<QByteArray> similarNames(int count)
{
  std::mt19937 random(7u);
  QByteArray letters;
  UnicodeToCp1250(QStringLiteral("aAąĄbcćĆsSśßzżŹ 1é"), letters);
  QList<QByteArray> names;
  for (int i = 0; i < count; ++i) {
    QByteArray name = i % 3 == 0 ? QByteArray("wspólny początek ") : QByteArray();
    for (int n = int(random() % 12); n > 0; --n)
      name.append(letters[qsizetype(random() % quint32(letters.size()))]);
    names.append(name);
    if (i % 10 == 0)
      names.append(name);
  }
  return names;
}

