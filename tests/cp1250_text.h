#pragma once
// Test texts written as Unicode, held as the program holds them: Windows-1250 bytes.

#include "cp1250.h"

#include <QByteArray>
#include <QString>

inline QByteArray cp(const QString &text)
{
  QByteArray out;
  if (!UnicodeToCp1250(text, out))
    qFatal("not a Windows-1250 text in a test");
  return out;
}
