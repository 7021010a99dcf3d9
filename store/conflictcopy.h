#pragma once
// Conflict copies of the data file, as sync tools leave them beside it when two machines saved
// at once, and what such a copy holds that the data file does not.

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Whether `fileName` is a conflict copy of the data file `dataFileName` (letter case not
// counting): Syncthing's `Vorlyx.sync-conflict-YYYYMMDD-HHMMSS-XXXXXXX.DAT`, Dropbox's
// `Vorlyx (NAME's conflicted copy YYYY-MM-DD).DAT`, Nextcloud's and ownCloud's
// `Vorlyx (conflicted copy YYYY-MM-DD HHMMSS).DAT`. `date`, when given, gets the day in the name.
bool IsConflictCopyName(const QString &fileName, const QString &dataFileName, QDate *date = nullptr);
// The conflict copies beside the data file at `dataFilePath`, by name.
QStringList ConflictCopiesOf(const QString &dataFilePath);

// The first record of each name, by name: the one the window shows.
QHash<QByteArray, QByteArray> FirstRecordOfEachName(const QList<QByteArray> &records);

// How two lists of records differ, entry by entry (the first record of each name counts, as
// the window shows it). The names are in the list's order.
struct EntryDifferences {
  QList<QByteArray> onlyOurs;    // names in the first list only
  QList<QByteArray> onlyTheirs;  // names in the second list only
  QList<QByteArray> differing;   // names in both whose bodies differ
  bool same() const { return onlyOurs.isEmpty() && onlyTheirs.isEmpty() && differing.isEmpty(); }
};
EntryDifferences CompareEntries(const QList<QByteArray> &ours, const QList<QByteArray> &theirs);

// The name an entry of the copy gets beside ours: `NAME (konflikt YYYY-MM-DD)`, with `, 2`, `, 3`…
// before the bracket's end while `taken` says the name is in use.
template <typename Taken>
QByteArray ConflictName(const QByteArray &name, QDate date, Taken taken)
{
  const QByteArray day = date.toString(Qt::ISODate).toLatin1();
  QByteArray marked = name + " (konflikt " + day + ")";
  for (int n = 2; taken(marked); ++n)
    marked = name + " (konflikt " + day + ", " + QByteArray::number(n) + ")";
  return marked;
}
