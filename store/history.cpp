#include "history.h"

#include "datafile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <numeric>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString TimeFormat = QStringLiteral("yyyyMMdd-HHmmss-zzz");
constexpr qsizetype TimeLength = 19;
constexpr qsizetype IdLength = 6;

const QRegularExpression &versionName()
{
  static const QRegularExpression re(QStringLiteral("^(\\d{8}-\\d{6}-\\d{3})_([a-z0-9]{6})(?:_e(\\d+))?_m(-?\\d+)(_c)?\\.ver$"));
  return re;
}

const QRegularExpression &journalName()
{
  static const QRegularExpression re(QStringLiteral("^(\\d{8})_([a-z0-9]{6})\\.jnl$"));
  return re;
}

QDateTime parseTime(QStringView text)
{
  QDateTime time = QDateTime::fromString(text.toString(), TimeFormat);
  time.setTimeSpec(Qt::UTC);
  return time;
}

QString newId()
{
  static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  QString id;
  for (int i = 0; i < IdLength; ++i)
    id.append(QLatin1Char(letters[QRandomGenerator::system()->bounded(36)]));
  return id;
}

// One journal a machine, so that two machines syncing the folder never append to one file.
const QString &machineId()
{
  static const QString id = [] {
    QByteArray machine = QSysInfo::machineUniqueId();
    if (machine.isEmpty())
      machine = QSysInfo::machineHostName().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(machine, QCryptographicHash::Md5).toHex().left(IdLength));
  }();
  return id;
}

qint64 modifiedMs(const struct stat &st)
{
  return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

QString versionFileName(const QDateTime &time, const QString &id, qsizetype entries, qint64 modified,
                        bool copy = false)
{
  QString name = time.toUTC().toString(TimeFormat) + u'_' + id;
  if (entries >= 0)
    name += QStringLiteral("_e%1").arg(entries);
  return name + QStringLiteral("_m%1%2.ver").arg(modified).arg(copy ? QStringLiteral("_c") : QString());
}

struct Kept {
  KeptVersion version;
  qint64 keptModified = 0;
  bool copy = false;  // not a link to a file a save wrote, but a copy of it
  dev_t device = 0;
  ino_t inode = 0;
};

// A time of our own rounds to the millisecond; a copy on FAT keeps only even seconds.
bool sameModified(qint64 a, qint64 b)
{
  return std::abs(a - b) < 2000;
}

bool readKept(const QDir &dir, const QString &name, Kept &kept)
{
  const QRegularExpressionMatch m = versionName().match(name);
  if (!m.hasMatch())
    return false;
  const QString path = dir.filePath(name);
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  kept.version.path = path;
  kept.version.id = m.captured(2);
  kept.version.time = parseTime(m.capturedView(1));
  kept.version.size = st.st_size;
  kept.version.entries = m.capturedView(3).isEmpty() ? -1 : m.capturedView(3).toLongLong();
  kept.keptModified = m.capturedView(4).toLongLong();
  kept.copy = m.hasCaptured(5);
  kept.version.changedInPlace = !sameModified(modifiedMs(st), kept.keptModified);
  if (kept.version.changedInPlace) {
    // What is there now is another program's file: its own time, counted when asked.
    kept.version.time = QDateTime::fromMSecsSinceEpoch(modifiedMs(st), Qt::UTC);
    kept.version.entries = -1;
  }
  kept.device = st.st_dev;
  kept.inode = st.st_ino;
  return kept.version.time.isValid();
}

// Where links cannot be made (FAT): a copy, given the data file's time so that it is known again
// when the save road hands that file back. Its name records the time the copy really has: a
// file system that ignores the time (FUSE's FAT) must not make it look written in place.
QString copyInto(const QDir &dir, const QString &from, const QDateTime &at, const QString &id, qsizetype entries,
                 qint64 modified)
{
  const QString part = dir.filePath(id + QStringLiteral(".part"));
  QFile::remove(part);
  if (!QFile::copy(from, part))
    return {};
  {
    QFile file(part);
    if (file.open(QIODevice::ReadWrite))
      file.setFileTime(QDateTime::fromMSecsSinceEpoch(modified, Qt::UTC), QFileDevice::FileModificationTime);
  }
  struct stat st;
  const QString to = dir.filePath(
      versionFileName(at, id, entries, ::stat(QFile::encodeName(part).constData(), &st) == 0 ? modifiedMs(st) : modified,
                      true));
  if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
    QFile::remove(part);
    return {};
  }
  return to;
}

bool sameBytes(const QString &a, const QString &b)
{
  QFile one(a), two(b);
  if (!one.open(QIODevice::ReadOnly) || !two.open(QIODevice::ReadOnly) || one.size() != two.size())
    return false;
  while (!one.atEnd()) {
    const QByteArray x = one.read(1 << 20);
    if (x.isEmpty() || x != two.read(x.size()))
      return false;
  }
  return true;
}

}  // namespace

QString HistoryFolderOf(const QString &dataPath)
{
  return dataPath + QStringLiteral(".history");
}

QList<bool> VersionsToKeep(const QList<QDateTime> &times, const QDateTime &now)
{
  QList<qsizetype> order(times.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return times[a] > times[b]; });
  QList<bool> keep(times.size(), false);
  const QDate today = now.toLocalTime().date();
  const QDate firstDay = today.addDays(1 - KeepDays);
  QSet<QDate> daysSeen;
  for (qsizetype i = 0; i < order.size(); ++i) {
    const QDate day = times[order[i]].toLocalTime().date();
    const bool newestOfDay = day >= firstDay && !daysSeen.contains(day);
    daysSeen.insert(day);
    keep[order[i]] = i < KeepLastSaves || newestOfDay;
  }
  return keep;
}

QString KeepVersion(const SavedVersion &saved)
{
  const QDateTime now = saved.at.isValid() ? saved.at.toUTC() : QDateTime::currentDateTimeUtc();
  const QString folder = HistoryFolderOf(saved.dataPath);
  QDir dir(folder);
  if (!dir.exists() && !QDir().mkpath(folder)) {
    if (!saved.replacedPath.isEmpty())
      QFile::remove(saved.replacedPath);
    return QStringLiteral("Nie można utworzyć folderu historii %1; poprzedniej wersji nie zachowano.").arg(folder);
  }

  QList<Kept> kept;
  const QStringList names = dir.entryList({QStringLiteral("*.ver")}, QDir::Files | QDir::Hidden);
  for (const QString &name : names) {
    Kept one;
    if (readKept(dir, name, one))
      kept.append(one);
  }

  QStringList problems;
  // The replaced file: removed when it is a version already kept (the last save's, through its
  // link), else it is another program's file and kept as it is, under its own time.
  QString replacedId;
  if (!saved.replacedPath.isEmpty()) {
    const QByteArray replaced = QFile::encodeName(saved.replacedPath);
    struct stat st;
    if (::stat(replaced.constData(), &st) == 0) {
      // Newest first: it is nearly always the last save's, and on FAT each older copy of the same
      // size looked at first would be read whole.
      for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        const Kept &k = *it;
        const bool sameFile = k.device == st.st_dev && k.inode == st.st_ino;
        // A copy has no inode in common with its file: its size and time tell it, or, as a copy
        // of a copy has a time of its own, its bytes.
        const bool sameCopy = k.copy && !k.version.changedInPlace && k.version.size == st.st_size &&
                              (sameModified(modifiedMs(st), k.keptModified) ||
                               sameBytes(saved.replacedPath, k.version.path));
        if (sameFile || sameCopy) {
          replacedId = k.version.id;
          break;
        }
      }
      if (replacedId.isEmpty()) {
        replacedId = newId();
        const QDateTime written = QDateTime::fromMSecsSinceEpoch(modifiedMs(st), Qt::UTC);
        const QString to = dir.filePath(versionFileName(written, replacedId, -1, modifiedMs(st)));
        if (::rename(replaced.constData(), QFile::encodeName(to).constData()) == 0) {
          Kept k;
          readKept(dir, QFileInfo(to).fileName(), k);
          kept.append(k);
        } else {
          problems.append(QStringLiteral("Nie można zachować zastąpionego pliku w historii %1.").arg(folder));
        }
      }
    }
    QFile::remove(saved.replacedPath);
  }
  if (replacedId.isEmpty())
    replacedId = newId();

  // The new file: a link costs no write; a copy where the file system has none.
  struct stat st;
  const QByteArray data = QFile::encodeName(saved.dataPath);
  if (::stat(data.constData(), &st) == 0) {
    const QString id = newId();
    QString to = dir.filePath(versionFileName(now, id, saved.entries, modifiedMs(st)));
    if (::link(data.constData(), QFile::encodeName(to).constData()) != 0)
      to = copyInto(dir, saved.dataPath, now, id, saved.entries, modifiedMs(st));
    Kept k;
    if (to.isEmpty())
      problems.append(QStringLiteral("Nie można zachować nowej wersji pliku danych w historii %1.").arg(folder));
    else if (readKept(dir, QFileInfo(to).fileName(), k))
      kept.append(k);
  }

  if (!saved.changedRecords.isEmpty()) {
    const QSet<QByteArray> removed(saved.removedRecords.begin(), saved.removedRecords.end());
    const QByteArray head = now.toString(TimeFormat).toLatin1() + ' ' + replacedId.toLatin1() + ' ';
    QByteArray lines;
    for (const QByteArray &record : saved.changedRecords)
      lines += head + (removed.contains(record) ? "D " : "R ") + record + "\r\n";
    QFile journal(dir.filePath(now.toString(QStringLiteral("yyyyMMdd")) + u'_' + machineId() + QStringLiteral(".jnl")));
    bool opened = journal.open(QIODevice::ReadWrite | QIODevice::Append);
    // A line cut off by a kill must not swallow the first of these.
    if (opened && journal.size() > 0 && journal.seek(journal.size() - 1) && journal.read(1) != "\n")
      lines.prepend("\r\n");
    if (!opened || !journal.seek(journal.size()) || journal.write(lines) != lines.size())
      problems.append(QStringLiteral("Nie można dopisać zmienionych wpisów do dziennika historii %1.").arg(folder));
  }

  // Thinning: what the rules no longer hold goes, the journals of days past too.
  QList<QDateTime> times;
  for (const Kept &k : std::as_const(kept))
    times.append(k.version.time);
  const QList<bool> keep = VersionsToKeep(times, now);
  for (qsizetype i = 0; i < kept.size(); ++i)
    if (!keep[i])
      QFile::remove(kept[i].version.path);
  // A copy a kill cut off; saves are one at a time, so none is under way now.
  for (const QString &name : dir.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden))
    dir.remove(name);
  // A journal is named by its UTC day: a day more covers any time zone's last KeepDays days.
  const QString oldest = now.toLocalTime().date().addDays(-KeepDays - 1).toString(QStringLiteral("yyyyMMdd"));
  for (const QString &name : dir.entryList({QStringLiteral("*.jnl")}, QDir::Files | QDir::Hidden)) {
    const QRegularExpressionMatch m = journalName().match(name);
    if (m.hasMatch() && m.captured(1) < oldest)
      dir.remove(name);
  }
  return problems.join(u' ');
}

History ReadHistory(const QString &dataPath, bool withJournal)
{
  History history;
  // Beside the real file, where the saves keep it.
  const QString real = QFileInfo(dataPath).canonicalFilePath();
  const QString folder = HistoryFolderOf(real.isEmpty() ? dataPath : real);
  QDir dir(folder);
  if (!dir.exists())
    return history;
  const auto skipped = [&](const QString &name, const QString &why) {
    history.problems.append(QStringLiteral("Pominięto plik %1 w historii: %2.").arg(dir.filePath(name), why));
  };
  for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
    const QString name = info.fileName();
    if (name.endsWith(QLatin1String(".part")))
      continue;  // a copy under way, or left by one that was cut off
    Kept kept;
    if (versionName().match(name).hasMatch()) {
      if (readKept(dir, name, kept))
        history.versions.append(kept.version);
      else
        skipped(name, QStringLiteral("nie jest zwykłym plikiem"));
      continue;
    }
    if (!journalName().match(name).hasMatch()) {
      skipped(name, QStringLiteral("to nie jest wersja pliku danych ani dziennik Kwillo"));
      continue;
    }
    if (!withJournal)
      continue;
    QFile file(info.filePath());
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
      skipped(name, QStringLiteral("nie można go odczytać"));
      continue;
    }
    const QByteArray bytes = file.read(MaxDataFileSize);
    int damaged = 0;
    for (const QByteArray &line : SplitDataLines(bytes)) {
      JournalEntry entry;
      const bool shaped = line.size() > TimeLength + IdLength + 4 && line[TimeLength] == ' ' &&
                          line[TimeLength + IdLength + 1] == ' ' && line[TimeLength + IdLength + 3] == ' ';
      const char kind = shaped ? line[TimeLength + IdLength + 2] : 0;
      if (shaped)
        entry.time = parseTime(QString::fromLatin1(line.first(TimeLength)));
      if (!entry.time.isValid() || (kind != 'R' && kind != 'D')) {
        ++damaged;
        continue;
      }
      entry.version = QString::fromLatin1(line.mid(TimeLength + 1, IdLength));
      entry.removed = kind == 'D';
      entry.record = line.mid(TimeLength + IdLength + 4);
      history.journal.append(entry);
    }
    if (damaged > 0)
      skipped(name, QStringLiteral("uszkodzonych wierszy: %1").arg(damaged));
  }
  std::stable_sort(history.versions.begin(), history.versions.end(),
                   [](const KeptVersion &a, const KeptVersion &b) { return a.time > b.time; });
  // Newest first; of one save the records in the order it gave them.
  std::stable_sort(history.journal.begin(), history.journal.end(),
                   [](const JournalEntry &a, const JournalEntry &b) { return a.time > b.time; });
  return history;
}

bool ReadVersionRecords(const KeptVersion &version, QList<QByteArray> &records, QString &problem)
{
  const DataFileContent content = ReadDataFile(version.path);
  if (content.status != DataFileContent::Read && content.status != DataFileContent::CutAtNul) {
    problem = QStringLiteral("Nie można odczytać wersji %1 (%2).").arg(version.id, version.path);
    return false;
  }
  records.clear();
  records.reserve(content.records.size());
  for (const QByteArray &record : content.records)
    records.append(record);
  return true;
}
