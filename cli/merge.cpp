#include "merge.h"

#include "conflictcopy.h"
#include "cp1250.h"
#include "datafile.h"
#include "edit.h"
#include "entryrecord.h"
#include "messages.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

// The records of a data file that must be there and whole; false after telling why not.
bool readWhole(const QString &path, QList<QByteArray> &records)
{
  const DataFileContent content = ReadDataFile(path);
  switch (content.status) {
  case DataFileContent::Read:
    records = content.records.toList();
    return true;
  case DataFileContent::Missing:
    Tell(Message::NoDataFile(path));
    return false;
  case DataFileContent::Unreadable:
    Tell(Message::DataFileUnreadable(path));
    return false;
  case DataFileContent::CutAtNul:
    Tell(Message::DataFileCutAtNul(path));
    return false;
  }
  return false;
}

// The day the copy was made: in its name, or else its last change.
QDate copyDate(const QString &copy, const QString &dataPath)
{
  QDate date;
  if (IsConflictCopyName(QFileInfo(copy).fileName(), QFileInfo(dataPath).fileName(), &date))
    return date;
  return QFileInfo(copy).lastModified().date();
}

}  // namespace

Exit DiffFiles(const QString &ours, const QString &theirs)
{
  QList<QByteArray> our, their;
  if (!readWhole(ours, our) || !readWhole(theirs, their))
    return Refused;
  const EntryDifferences d = CompareEntries(our, their);
  QList<std::pair<QByteArray, char>> rows;
  for (const QByteArray &name : d.onlyOurs)
    rows.append({name, '-'});
  for (const QByteArray &name : d.onlyTheirs)
    rows.append({name, '+'});
  for (const QByteArray &name : d.differing)
    rows.append({name, '*'});
  std::stable_sort(rows.begin(), rows.end(),
                   [](const auto &a, const auto &b) { return CollationCompare(a.first, b.first) < 0; });
  Output out;
  for (const auto &[name, mark] : std::as_const(rows)) {
    const char before[] = {mark, ' '};
    out.line(name, QByteArrayView(before, 2));
  }
  return out.finish() ? Done : Refused;
}

Exit MergeFile(const QString &dataPath, const QString &copy, MergeChoice choice)
{
  QList<QByteArray> copied;
  if (!readWhole(copy, copied))
    return Refused;
  EntrySession session(dataPath);
  if (!session.open())
    return Refused;
  // The records the session read, not a second read another program's save could fall between.
  const QList<QByteArray> ours = session.records();
  const QHash<QByteArray, QByteArray> our = FirstRecordOfEachName(ours);
  const QHash<QByteArray, QByteArray> their = FirstRecordOfEachName(copied);
  const EntryDifferences d = CompareEntries(ours, copied);
  const QDate date = copyDate(copy, dataPath);
  const QString source = QFileInfo(copy).fileName();
  qsizetype added = 0, marked = 0, replaced = 0;
  bool all = true;
  // Beside ours under a marked name, unless a merge before put the same text there already.
  const auto addMarked = [&](const QByteArray &name, const QList<QByteArray> &lines) {
    const auto sameThere = [&](const QByteArray &m) { return our.contains(m) && EntryBodyLines(our[m]) == lines; };
    const QByteArray candidate =
        ConflictName(name, date, [&](const QByteArray &m) { return session.hasNameIgnoringCase(m) && !sameThere(m); });
    if (sameThere(candidate))
      return;
    all = session.save(candidate, lines, false, source) && all;
    ++marked;
  };
  for (const QByteArray &name : d.onlyTheirs) {
    const QList<QByteArray> lines = EntryBodyLines(their[name]);
    // A name ours holds but for letter case is taken, as the window's Save would say.
    if (session.hasNameIgnoringCase(name)) {
      addMarked(name, lines);
    } else {
      all = session.save(name, lines, false, source) && all;
      ++added;
    }
  }
  for (const QByteArray &name : d.differing) {
    const QList<QByteArray> lines = EntryBodyLines(their[name]);
    if (choice == MergeChoice::Theirs) {
      all = session.save(name, lines, true, source) && all;
      ++replaced;
    } else if (choice == MergeChoice::Both) {
      addMarked(name, lines);
    }
  }
  if (!all) {
    Tell(Message::NothingMerged());
    return Refused;
  }
  Output out;
  if (added + marked + replaced == 0) {
    out.write((Message::NothingToMerge(copy) + u'\n').toUtf8());
    return out.finish() ? Done : Refused;
  }
  if (!session.commit())
    return Refused;
  out.write((Message::Merged(copy, added, marked, date, replaced) + u'\n').toUtf8());
  return out.finish() ? Done : Refused;
}
