/*
 * Shows and brings back earlier states of the data file, working from two sources in one History:
 * whole kept versions and a journal of single entry records. Each command first fills that History
 * through readHistory and stops as Refused if this fails. Lookups of one entry go to the journal
 * first and open a whole version only when the journal has no match. Listing and printing only
 * read, while the two restores write through EntrySession or SaveDataFile, and only after the
 * wanted records have been found and read.
 */
#include "versions.h"

#include "browse.h"
#include "cp1250.h"
#include "datafile.h"
#include "edit.h"
#include "entryrecord.h"
#include "history.h"
#include "messages.h"
#include "saveroad.h"

#include <QFileInfo>

namespace {

QString timeText(const QDateTime &time)
{
  return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The history, its skipped files told; false when there is no data file to speak of (a deleted
// one may still be brought back whole).
bool readHistory(const QString &dataPath, History &history, bool withJournal = true, bool needData = true)
{
  // Checked before the history is read, so on refusal the caller's history stays as it was.
  if (needData && !QFileInfo::exists(dataPath)) {
    Tell(Message::NoDataFile(dataPath));
    return false;
  }
  history = ReadHistory(dataPath, withJournal);
  // Problems are told but do not fail the call: the commands go on with what could be read.
  for (const QString &problem : std::as_const(history.problems))
    Tell(problem);
  return true;
}

// The pointer leads into history.versions, so it holds only while that list lives unchanged; null
// when no version has this id.
const KeptVersion *findVersion(const History &history, const QString &id)
{
  for (const KeptVersion &version : history.versions)
    if (version.id == id)
      return &version;
  return nullptr;
}

// The first record of that name wins; without a match the output record is left untouched.
bool findRecord(const QList<QByteArray> &records, const QByteArray &name, QByteArray &record)
{
  for (const QByteArray &r : records)
    if (EntryNameView(r) == name) {
      record = r;
      return true;
    }
  return false;
}

// The entry's record in this version: from the journal, which outlives the whole files, else
// from the whole file. False after telling why not.
bool recordAt(const History &history, const QByteArray &name, const QString &id, QByteArray &record)
{
  for (const JournalEntry &entry : history.journal)
    if (entry.version == id && EntryNameView(entry.record) == name) {
      record = entry.record;
      return true;
    }
  const KeptVersion *version = findVersion(history, id);
  if (!version) {
    Tell(Message::NoSuchVersion(id));
    return false;
  }
  QList<QByteArray> records;
  QString problem;
  if (!ReadVersionRecords(*version, records, problem)) {
    Tell(problem);
    return false;
  }
  if (findRecord(records, name, record))
    return true;
  Tell(Message::NoEntryInVersion(id, name));
  return false;
}

}  // namespace

Exit ListVersions(const QString &dataPath)
{
  History history;
  if (!readHistory(dataPath, history, false))
    return Refused;
  if (history.versions.isEmpty()) {
    Tell(Message::HistoryEmpty(dataPath));
    return Refused;
  }
  Output out;
  for (const KeptVersion &version : std::as_const(history.versions)) {
    qsizetype entries = version.entries;
    // A negative count means the number is not known yet, so the records are read and counted; a
    // count of 0 is printed as it stands. A version that cannot be read is told and left out, and
    // the list goes on.
    if (entries < 0) {
      QList<QByteArray> records;
      QString problem;
      if (!ReadVersionRecords(version, records, problem)) {
        Tell(problem);
        continue;
      }
      entries = records.size();
    }
    const QString line =
        Message::VersionLine(version.id, timeText(version.time), entries, version.size, version.changedInPlace);
    out.write((line + u'\n').toUtf8());
  }
  return out.finish() ? Done : Refused;
}

Exit ListEntryChanges(const QString &dataPath, const QByteArray &name)
{
  History history;
  if (!readHistory(dataPath, history))
    return Refused;
  Output out;
  bool any = false;
  for (const JournalEntry &entry : std::as_const(history.journal)) {
    if (EntryNameView(entry.record) != name)
      continue;
    any = true;
    const QString line = Message::EntryChangeLine(entry.version, timeText(entry.time), entry.removed);
    // value(0) gives an empty line for an entry without a body, where indexing would go out of
    // range.
    out.line(EntryBodyLines(entry.record).value(0), line.toUtf8());
  }
  if (!any) {
    Tell(Message::NoEntryChanges(name));
    return Refused;
  }
  return out.finish() ? Done : Refused;
}

Exit PrintEntryAt(const QString &dataPath, const QByteArray &name, const QString &version)
{
  History history;
  QByteArray record;
  // The order matters: recordAt needs the history that readHistory fills.
  if (!readHistory(dataPath, history) || !recordAt(history, name, version, record))
    return Refused;
  Output out;
  for (const QByteArray &line : EntryBodyLines(record))
    out.line(line);
  return out.finish() ? Done : Refused;
}

Exit RestoreEntry(const QString &dataPath, const QByteArray &name, const QString &version, bool replace)
{
  History history;
  if (!readHistory(dataPath, history))
    return Refused;
  // One read of the data file, for what the entry is now and for the save; its problems are
  // told only if it comes to saving.
  EntrySession session(dataPath);
  session.read();
  QByteArray now;
  // The bytes in now count only when has is true, which is why the comparisons below test has
  // first.
  const bool has = session.record(name, now);

  QByteArray earlier;
  if (!version.isEmpty()) {
    if (!recordAt(history, name, version, earlier))
      return Refused;
  } else {
    // The newest text the entry had before it became what it is now (or was deleted).
    bool found = false;
    // Takes the first differing record: with journal records C, B, A and C as the present text, C
    // is passed over and B is taken. For a deleted entry the first record of the name is taken.
    for (const JournalEntry &entry : std::as_const(history.journal))
      if (EntryNameView(entry.record) == name && (!has || entry.record != now)) {
        earlier = entry.record;
        found = true;
        break;
      }
    // Runs only if the journal gave nothing. An unreadable version is passed over silently, and
    // findRecord may leave the present text in earlier, so earlier counts only once found is true.
    for (qsizetype i = 0; !found && i < history.versions.size(); ++i) {
      QList<QByteArray> records;
      QString problem;
      if (ReadVersionRecords(history.versions[i], records, problem))
        found = findRecord(records, name, earlier) && (!has || earlier != now);
    }
    if (!found) {
      Tell(Message::NoEarlierText(name));
      return Refused;
    }
  }
  // Comes before the test of replace, so asking for the text the entry already has is Done without
  // a save.
  if (has && earlier == now) {
    Tell(Message::AlreadyHasText(name));
    return Done;
  }
  if (has && !replace) {
    Tell(Message::HasOtherText(name));
    return Refused;
  }
  // Each step runs only if the one before succeeded, so a failed save is never committed.
  const bool saved = session.usable() &&
                     session.save(name, EntryBodyLines(earlier), has, Message::Quoted(Cp1250ToUnicode(name)));
  return saved && session.commit() ? Done : Refused;
}

Exit RestoreFile(const QString &dataPath, const QString &id)
{
  History history;
  if (!readHistory(dataPath, history, false, false))
    return Refused;
  const KeptVersion *version = findVersion(history, id);
  if (!version) {
    Tell(Message::NoSuchVersion(id));
    return Refused;
  }
  // Read in full before the save, so an unreadable version leaves the present data file alone.
  const DataFileContent content = ReadDataFile(version->path);
  if (content.status != DataFileContent::Read) {
    Tell(Message::CannotReadVersion(id, version->path));
    return Refused;
  }
  // The file it replaces goes into the history as every save's does.
  const DataFileSave save = SaveDataFile(dataPath, content.records, nullptr, {});
  // Told whatever the outcome, since a save that worked can carry a note too.
  if (!save.historyNote.isEmpty())
    Tell(save.historyNote);
  if (save.outcome())
    return Done;
  Tell(Message::SaveRefusal(save.outcome(), dataPath));
  return Refused;
}
