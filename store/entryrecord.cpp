/*
 * Takes an entry record apart into its name and body lines, and builds one from them; names and
 * lines must be free of the mark to come back unchanged.
 */
#include "entryrecord.h"

QByteArray EntryName(QByteArrayView record)
{
  return EntryNameView(record).toByteArray();
}

QList<QByteArray> EntryBodyLines(QByteArrayView record)
{
  QList<QByteArray> lines;
  qsizetype start = record.indexOf(EntryMark);
  // A record without a mark is all name and has no body.
  if (start < 0)
    return lines;
  ++start;
  // A piece after the last mark is unterminated and belongs to no line.
  for (qsizetype end; (end = record.indexOf(EntryMark, start)) >= 0; start = end + 1)
    lines.append(record.sliced(start, end - start).toByteArray());
  return lines;
}

QByteArray MakeEntryRecord(QByteArrayView name, const QList<QByteArray> &lines)
{
  qsizetype size = name.size() + 1;
  for (const QByteArray &line : lines)
    size += line.size() + 1;
  QByteArray record;
  record.reserve(size);
  record.append(name).append(EntryMark);
  for (const QByteArray &line : lines)
    record.append(line).append(EntryMark);
  return record;
}
