/*
 * Recognises conflict copies by their file names and works out which entries two lists of records
 * do not share. The folder listing puts each file name through the same name test. The comparison
 * first cuts both lists down to one record per name, then looks up each side's names in the
 * other's hash. No file's content is read here: the records come from the caller.
 */
#include "conflictcopy.h"

#include "cp1250.h"
#include "entryrecord.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

bool IsConflictCopyName(const QString &fileName, const QString &dataFileName, QDate *date)
{
  const QFileInfo data(dataFileName);
  // Every form begins with the data file's name: most of a folder is told apart without the
  // patterns, which are made anew for each name looked at.
  if (!fileName.startsWith(data.completeBaseName(), Qt::CaseInsensitive))
    return false;
  // Escaped, so that a dot or bracket in the file's own name matches only itself.
  const QString base = QRegularExpression::escape(data.completeBaseName());
  const QString suffix = data.suffix().isEmpty() ? QString() : QRegularExpression::escape(u'.' + data.suffix());
  // The date's pieces are captured as year, month, day in each form.
  static const QStringList forms = {
      QStringLiteral("%1\\.sync-conflict-(\\d{4})(\\d{2})(\\d{2})-\\d{6}-[A-Za-z0-9]{7}%2"),
      QStringLiteral("%1 \\(.+'s conflicted copy (\\d{4})-(\\d{2})-(\\d{2})(?: \\(\\d+\\))?\\)%2"),
      QStringLiteral("%1 \\(conflicted copy (\\d{4})-(\\d{2})-(\\d{2}) \\d{6}\\)%2"),
  };
  for (const QString &form : forms) {
    // One arg call fills both places, so a "%2" within the file's name is not itself replaced.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(form.arg(base, suffix)),
                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
      continue;
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The digits can fit a form and still be no day, as 20240231; `date` is then left untouched.
    if (!day.isValid())
      return false;
    if (date)
      *date = day;
    return true;
  }
  return false;
}

QStringList ConflictCopiesOf(const QString &dataFilePath)
{
  const QFileInfo data(dataFilePath);
  QStringList copies;
  // The data file itself is listed too but fits no form, since each needs more text after the base
  // name.
  const QStringList entries = data.dir().entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString &entry : entries)
    if (IsConflictCopyName(entry, data.fileName()))
      copies << entry;
  return copies;
}

QHash<QByteArray, QByteArray> FirstRecordOfEachName(const QList<QByteArray> &records)
{
  QHash<QByteArray, QByteArray> byName;
  byName.reserve(records.size());
  for (const QByteArray &record : records) {
    const QByteArray name = EntryName(record);
    if (!byName.contains(name))
      byName.insert(name, record);
  }
  return byName;
}

namespace {

void sortByList(QList<QByteArray> &names)
{
  std::stable_sort(names.begin(), names.end(),
                   [](const QByteArray &a, const QByteArray &b) { return CollationCompare(a, b) < 0; });
}

}  // namespace

EntryDifferences CompareEntries(const QList<QByteArray> &ours, const QList<QByteArray> &theirs)
{
  const QHash<QByteArray, QByteArray> our = FirstRecordOfEachName(ours);
  const QHash<QByteArray, QByteArray> their = FirstRecordOfEachName(theirs);
  EntryDifferences differences;
  for (auto it = our.cbegin(); it != our.cend(); ++it) {
    const auto other = their.constFind(it.key());
    // Equal bytes settle most pairs without splitting bodies; records whose bytes differ still
    // count as the same when their body lines agree.
    if (other == their.cend())
      differences.onlyOurs.append(it.key());
    else if (*other != it.value() && EntryBodyLines(*other) != EntryBodyLines(it.value()))
      differences.differing.append(it.key());
  }
  for (auto it = their.cbegin(); it != their.cend(); ++it)
    if (!our.contains(it.key()))
      differences.onlyTheirs.append(it.key());
  // A hash yields its names in no set order, so the lists need sorting.
  sortByList(differences.onlyOurs);
  sortByList(differences.onlyTheirs);
  sortByList(differences.differing);
  return differences;
}
