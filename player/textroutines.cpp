#include "textroutines.h"

#include <algorithm>

QByteArray RepeatText(QByteArrayView text, int n)
{
  if (n <= 0 || text.isEmpty())
    return {};
  QByteArray out;
  out.reserve(text.size() * n);
  for (int i = 0; i < n; ++i)
    out.append(text);
  return out;
}

QByteArrayView CopyChars(QByteArrayView text, qsizetype a, qsizetype b)
{
  // Positions before 1 or past the end hold no characters, so they only shrink the range.
  const qsizetype first = std::max<qsizetype>(a, 1);
  const qsizetype last = std::min(b, text.size());
  if (last < first)
    return {};
  return text.sliced(first - 1, last - first + 1);
}
