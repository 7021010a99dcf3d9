#include "merge.h"

#include "conflictcopy.h"
#include "cp1250.h"
#include "datafile.h"
#include "edit.h"
#include "entryrecord.h"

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
    Tell(QStringLiteral("Nie ma pliku danych %1.").arg(path));
    return false;
  case DataFileContent::Unreadable:
    Tell(QStringLiteral("Nie można odczytać pliku danych %1.").arg(path));
    return false;
  case DataFileContent::CutAtNul:
    Tell(QStringLiteral("Plik danych %1 jest uszkodzony: bajt NUL ukrywa dalszą część pliku.").arg(path));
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
  QList<QByteArray> ours;
  if (QFileInfo::exists(dataPath) && !readWhole(dataPath, ours))
    return Refused;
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
    Tell(QStringLiteral("Nic nie dołączono."));
    return Refused;
  }
  Output out;
  if (added + marked + replaced == 0) {
    out.write(QStringLiteral("Nic do dołączenia z %1: plik danych ma już wszystkie jego wpisy.\n").arg(copy).toUtf8());
    return out.finish() ? Done : Refused;
  }
  if (!session.commit())
    return Refused;
  out.write(QStringLiteral("Z %1 dołączono %2 nowych wpisów, %3 pod nazwą z „(konflikt %4)”, zastąpiono %5.\n"
                           "Kopii nie usunięto: usuń ją sam, gdy nie będzie już potrzebna.\n")
                .arg(copy)
                .arg(added)
                .arg(marked)
                .arg(date.toString(Qt::ISODate))
                .arg(replaced)
                .toUtf8());
  return out.finish() ? Done : Refused;
}
