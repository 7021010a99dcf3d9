#include "saveroad.h"

#include "cp1250.h"
#include "durablefile.h"
#include "entryrecord.h"
#include "history.h"

#include <QFile>
#include <QDateTime>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QThread>

#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A save replaces a symlink's target, as QSaveFile does, and keeps the link.
QString targetOf(const QString &path)
{
  const QFileInfo info(path);
  if (!info.isSymLink())
    return info.absoluteFilePath();
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

bool anyNameIgnoringCase(const RecordList &records, const QByteArray &name)
{
  bool found = false;
  records.forEachSlot([&](RecordList::Slot s) {
    if (found)
      return;
    found = CollationCompareIgnoringCase(EntryNameView(records.view(s)), name) == 0;
  });
  return found;
}

}  // namespace

QString LockFilePath(const QString &path)
{
  return targetOf(path) + QStringLiteral(".lock");
}

void RemoveStaleTemporaryFiles(const QString &path)
{
#ifdef Q_OS_UNIX
  // Held while the files are looked at, so that no save begins meanwhile; only opened, never
  // made, as a folder that never saw a save has none.
  const int lock = ::open(QFile::encodeName(LockFilePath(path)).constData(), O_RDONLY | O_CLOEXEC);
  const auto release = qScopeGuard([lock] {
    if (lock >= 0)
      ::close(lock);
  });
  if (lock >= 0) {
    int taken;
    do
      taken = ::flock(lock, LOCK_EX | LOCK_NB);
    while (taken != 0 && errno == EINTR);
    if (taken != 0 && errno == EWOULDBLOCK)
      return;
  }
#endif
  const QFileInfo data(path);
  QDir dir = data.absoluteDir();
  const QRegularExpression pattern(
      QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(data.fileName())));
  const QStringList names = dir.entryList({data.fileName() + QStringLiteral(".??????")},
                                          QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  // A younger one may be another program's save under way (kwillo-cli, or a second window)
  // that takes no lock.
  const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-StaleTemporaryFileAge);
  for (const QString &name : names)
    if (pattern.match(name).hasMatch() && QFileInfo(dir, name).lastModified().toUTC() < stale)
      dir.remove(name);
}

bool MergeChanges(RecordList &records, const QList<EntryChange> &changes, QByteArray &conflictName)
{
  // The slotsOf of each changed name, in store order (a slot appended is the last).
  QHash<QByteArray, QList<RecordList::Slot>> slotsOf;
  for (const EntryChange &change : changes)
    slotsOf.insert(change.name, {});
  records.forEachSlot([&](RecordList::Slot s) {
    const QByteArrayView name = EntryNameView(records.view(s));
    const auto it = slotsOf.find(QByteArray::fromRawData(name.data(), name.size()));
    if (it != slotsOf.end())
      it->append(s);
  });
  for (const EntryChange &change : changes) {
    QList<RecordList::Slot> &of = slotsOf[change.name];
    const bool taken = !of.isEmpty();
    if (change.before) {
      if (!taken || records.view(of.front()) != *change.before) {
        conflictName = change.name;
        return false;
      }
      records.remove(of.takeFirst());
    } else if (taken || (!change.nameTakenIgnoringCase && anyNameIgnoringCase(records, change.name))) {
      conflictName = change.name;
      return false;
    }
    if (change.after)
      of.append(records.append(*change.after));
  }
  return true;
}

#ifdef Q_OS_UNIX

bool OpenForWritingElsewhere(const QString &path)
{
#ifdef Q_OS_LINUX
  struct stat file;
  if (::stat(QFile::encodeName(path).constData(), &file) != 0)
    return false;
  DIR *proc = ::opendir("/proc");
  if (!proc)
    return false;
  const long self = long(::getpid());
  bool found = false;
  while (!found) {
    const dirent *process = ::readdir(proc);
    if (!process)
      break;
    char *end;
    const long pid = std::strtol(process->d_name, &end, 10);
    if (*end || pid <= 0 || pid == self)
      continue;
    char folder[64];
    std::snprintf(folder, sizeof folder, "/proc/%ld/fd", pid);
    DIR *fds = ::opendir(folder);
    if (!fds)
      continue;  // another user's, or gone
    while (const dirent *fd = ::readdir(fds)) {
      struct stat st;
      if (fd->d_name[0] == '.' || ::fstatat(::dirfd(fds), fd->d_name, &st, 0) != 0 ||
          st.st_ino != file.st_ino || st.st_dev != file.st_dev)
        continue;
      char info[320];
      std::snprintf(info, sizeof info, "/proc/%ld/fdinfo/%s", pid, fd->d_name);
      if (FILE *f = std::fopen(info, "re")) {
        unsigned flags = 0;
        char line[128];
        while (std::fgets(line, sizeof line, f))
          if (std::sscanf(line, "flags: %o", &flags) == 1)
            break;
        std::fclose(f);
        if ((flags & O_ACCMODE) != O_RDONLY) {
          found = true;
          break;
        }
      }
    }
    ::closedir(fds);
  }
  ::closedir(proc);
  return found;
#else
  Q_UNUSED(path);
  return false;
#endif
}

namespace {

constexpr int PollMs = 20;

// The advisory lock every save of the file holds; closing the descriptor lets it go.
class SaveLock {
public:
  ~SaveLock()
  {
    if (fd >= 0)
      ::close(fd);
  }

  bool take(const QString &lockPath, DataFileSave &save)
  {
    const QByteArray name = QFile::encodeName(lockPath);
    do
      fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      const int createError = errno;
      fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);  // one left in a folder now read-only
      if (fd < 0) {
        save.result = DataFileWrite::CannotCreate;
        save.systemError = createError;
        return false;
      }
    }
    for (int waited = 0;;) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
      if (errno == EINTR)
        continue;
      // A file system without locks: the save goes on as it would have without them.
      if (errno != EWOULDBLOCK)
        return true;
      if (waited >= SaveLockWaitMs) {
        save.result = DataFileWrite::LockedOut;
        return false;
      }
      QThread::msleep(PollMs);
      waited += PollMs;
    }
  }

private:
  int fd = -1;
};

bool waitForWriters(const QString &path)
{
  for (int waited = 0; OpenForWritingElsewhere(path); waited += PollMs) {
    if (waited >= WriterWaitMs)
      return false;
    QThread::msleep(PollMs);
  }
  return true;
}

bool writeAll(int fd, const char *data, qsizetype size)
{
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size_t(size));
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    size -= n;
  }
  return true;
}

// A file beside the target under a name of its own, as QSaveFile names its temporary files (so
// that RemoveStaleTemporaryFiles knows what an interrupted save left).
int createBeside(const QString &target, QString &path)
{
  QByteArray name = QFile::encodeName(target) + ".XXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0)
    path = QFile::decodeName(name);
  return fd;
}

// The new file, written and synced beside the target; removed unless put in place.
class NewFile {
public:
  ~NewFile()
  {
    if (fd >= 0)
      ::close(fd);
    if (!placed && !path.isEmpty())
      ::unlink(QFile::encodeName(path).constData());
  }

  template <typename Records>
  bool write(const QString &target, const Records &records, DataFileSave &save)
  {
    fd = createBeside(target, path);
    if (fd < 0)
      return fail(save, DataFileWrite::CannotCreate);
    // The replaced file's permissions, or a new file's.
    struct stat old;
    mode_t mode;
    if (::stat(QFile::encodeName(target).constData(), &old) == 0) {
      mode = old.st_mode & 07777;
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);

    constexpr qsizetype ChunkSize = 1 << 20;
    QByteArray chunk;
    chunk.reserve(ChunkSize);
    auto writeChunk = [&] {
      const bool ok = writeAll(fd, chunk.constData(), chunk.size());
      chunk.resize(0);
      return ok;
    };
    for (const QByteArray &record : records) {
      if (chunk.size() + record.size() + 2 > ChunkSize && !chunk.isEmpty() && !writeChunk())
        return fail(save, DataFileWrite::WriteError);
      if (record.size() + 2 > ChunkSize) {
        if (!writeAll(fd, record.constData(), record.size()))
          return fail(save, DataFileWrite::WriteError);
      } else {
        chunk.append(record);
      }
      chunk.append("\r\n", 2);
    }
    if (!chunk.isEmpty() && !writeChunk())
      return fail(save, DataFileWrite::WriteError);
    // A disk that fills up only when the data reaches it fails here.
    if (::fsync(fd) != 0)
      return fail(save, DataFileWrite::WriteError);
    CurrentDataFileStamp(path, stamp);
    return true;
  }

  QString path;
  DataFileStamp stamp;
  bool placed = false;  // renamed onto the target: its name holds the replaced file, or nothing

private:
  static bool fail(DataFileSave &save, DataFileWrite result)
  {
    save.result = result;
    save.systemError = errno;
    return false;
  }

  int fd = -1;
};

// The file a save replaced, kept whole under a name of its own: empty when there was none.
struct Replaced {
  QString path;
  DataFileStamp stamp;
};

bool copyFile(const QString &from, const QString &to, DataFileStamp &stamp)
{
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0)
    return false;
  const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  bool ok = out >= 0 && CurrentDataFileStamp(from, stamp);
  char buffer[1 << 16];
  while (ok) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = writeAll(out, buffer, n);
  }
  ok = ok && ::fsync(out) == 0;
  ::close(in);
  if (out >= 0)
    ::close(out);
  return ok;
}

// Puts the new file in place of the target. The exchange hands the replaced file back whole at
// the new file's name, whatever put it there; where the file system cannot exchange, a link (or
// else a copy) keeps it before the rename.
bool putInPlace(NewFile &file, const QString &target, Replaced &replaced, DataFileSave &save)
{
  const QByteArray from = QFile::encodeName(file.path);
  const QByteArray to = QFile::encodeName(target);
  if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
    file.placed = true;
    replaced.path = file.path;
    CurrentDataFileStamp(file.path, replaced.stamp);
    return true;
  }
  const int exchangeError = errno;
  if (exchangeError != ENOENT && exchangeError != EINVAL && exchangeError != ENOSYS &&
      exchangeError != EOPNOTSUPP && exchangeError != ENOTSUP) {
    save.result = DataFileWrite::WriteError;
    save.systemError = exchangeError;
    return false;
  }
  if (exchangeError != ENOENT) {
    QString keep;
    const int fd = createBeside(target, keep);
    if (fd >= 0) {
      ::close(fd);
      const QByteArray kept = QFile::encodeName(keep);
      ::unlink(kept.constData());
      if (::link(to.constData(), kept.constData()) == 0) {
        replaced.path = keep;
        CurrentDataFileStamp(keep, replaced.stamp);
      } else {
        // No links (FAT): the copy is made before the rename, so the file stays whole throughout.
        const int again = ::open(kept.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (again >= 0)
          ::close(again);
        if (again >= 0 && copyFile(target, keep, replaced.stamp))
          replaced.path = keep;
        else
          ::unlink(kept.constData());
      }
    }
  }
  if (::rename(from.constData(), to.constData()) != 0) {
    save.result = DataFileWrite::WriteError;
    save.systemError = errno;
    if (!replaced.path.isEmpty())
      ::unlink(QFile::encodeName(replaced.path).constData());
    return false;
  }
  file.placed = true;
  return true;
}

// Undoes putInPlace: the replaced file goes back.
void putBack(const Replaced &replaced, const QString &target)
{
  if (!replaced.path.isEmpty())
    ::rename(QFile::encodeName(replaced.path).constData(), QFile::encodeName(target).constData());
}

void removeFile(const QString &path)
{
  if (!path.isEmpty())
    ::unlink(QFile::encodeName(path).constData());
}

template <typename Records>
DataFileSave saveRecords(const QString &path, const Records &records, DataFileStamp *stamp,
                         const QList<EntryChange> &changes)
{
  DataFileSave save;
  const QString target = targetOf(path);
  SaveLock lock;
  if (!lock.take(LockFilePath(path), save))
    return save;

  // The file this save builds on: the one read, or another program's since, to merge with.
  DataFileStamp base;
  if (!CurrentDataFileStamp(target, base)) {
    save.result = DataFileWrite::CannotCreate;
    save.systemError = errno;
    return save;
  }
  std::optional<DataFileContent> merged;
  if (stamp && base.exists && base != *stamp) {
    if (changes.isEmpty()) {
      save.result = DataFileWrite::Changed;
      return save;
    }
    // Never built on a file another program is still writing.
    if (!waitForWriters(target)) {
      save.result = DataFileWrite::BeingWritten;
      return save;
    }
    merged = ReadDataFile(target);
    if (merged->status != DataFileContent::Read) {
      save.result = DataFileWrite::Unreadable;
      return save;
    }
    RecordList records = merged->records;
    if (!MergeChanges(records, changes, save.conflictName)) {
      save.result = DataFileWrite::Conflict;
      save.file = std::move(merged);
      return save;
    }
    merged->records = std::move(records);
    base = merged->stamp;
  }

  NewFile first;
  const bool written = merged ? first.write(target, merged->records, save) : first.write(target, records, save);
  if (!written)
    return save;
  NewFile again;  // over a file that a program without the lock put there meanwhile
  NewFile *placed = &first;
  Replaced replaced;
  Replaced theirs;
  for (int round = 0;; ++round) {
    if (round == 0 && BeforeDataFileExchange)
      BeforeDataFileExchange(target);
    Replaced handedBack;
    if (!putInPlace(*placed, target, handedBack, save)) {
      putBack(theirs, target);
      return save;
    }
    if (round == 0 && stamp && !handedBack.path.isEmpty() && handedBack.stamp != base) {
      // Changed between the look and the exchange by a program that took no lock: the changes
      // are made again on its file, which is kept for the history.
      theirs = handedBack;
      merged = ReadDataFile(theirs.path);
      RecordList records = merged->records;
      if (merged->status != DataFileContent::Read || changes.isEmpty() ||
          !MergeChanges(records, changes, save.conflictName)) {
        putBack(theirs, target);
        save.result = merged->status != DataFileContent::Read ? DataFileWrite::Unreadable
                      : changes.isEmpty()                      ? DataFileWrite::Changed
                                                               : DataFileWrite::Conflict;
        if (save.result == DataFileWrite::Conflict) {
          CurrentDataFileStamp(target, merged->stamp);
          save.file = std::move(merged);
        }
        return save;
      }
      merged->records = std::move(records);
      if (!again.write(target, merged->records, save)) {
        putBack(theirs, target);
        return save;
      }
      placed = &again;
      continue;
    }
    if (round > 0) {
      removeFile(handedBack.path);  // this save's own first file
      replaced = theirs;
    } else {
      replaced = handedBack;
    }
    break;
  }
  SyncFolderOf(target);
  if (stamp)
    *stamp = placed->stamp;
  if (merged) {
    merged->stamp = placed->stamp;
    save.result = DataFileWrite::Merged;
    save.file = std::move(merged);
  }
  SavedVersion version;
  version.dataPath = target;
  version.replacedPath = replaced.path;
  for (const EntryChange &change : changes)
    if (change.before) {
      version.changedRecords.append(*change.before);
      if (!change.after)
        version.removedRecords.append(*change.before);
    }
  version.entries = merged ? merged->records.size() : records.size();
  if (KeepHistory)
    save.historyNote = KeepVersion(version);
  else
    removeFile(replaced.path);
  return save;
}

}  // namespace

#else

bool OpenForWritingElsewhere(const QString &)
{
  return false;
}

namespace {

// Elsewhere the file is replaced as QSaveFile replaces it, without a lock or an exchange: a
// Windows build would take LockFileEx here and ReplaceFileW's backup for the replaced file.
template <typename Records>
DataFileSave saveRecords(const QString &path, const Records &records, DataFileStamp *stamp,
                         const QList<EntryChange> &changes)
{
  DataFileSave save;
  DataFileStamp now;
  CurrentDataFileStamp(path, now);
  std::optional<DataFileContent> merged;
  if (stamp && now.exists && now != *stamp) {
    if (changes.isEmpty()) {
      save.result = DataFileWrite::Changed;
      return save;
    }
    merged = ReadDataFile(path);
    if (merged->status != DataFileContent::Read) {
      save.result = DataFileWrite::Unreadable;
      return save;
    }
    if (!MergeChanges(merged->records, changes, save.conflictName)) {
      save.result = DataFileWrite::Conflict;
      save.file = ReadDataFile(path);
      return save;
    }
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    save.result = DataFileWrite::CannotCreate;
    return save;
  }
  const auto writeAll = [&](const auto &list) {
    for (const QByteArray &record : list)
      if (file.write(record) != record.size() || file.write("\r\n", 2) != 2)
        return false;
    return true;
  };
  if (!(merged ? writeAll(merged->records) : writeAll(records)) || !SyncToDisk(file) || !file.commit()) {
    save.result = DataFileWrite::WriteError;
    return save;
  }
  if (stamp)
    CurrentDataFileStamp(path, *stamp);
  if (merged) {
    CurrentDataFileStamp(path, merged->stamp);
    save.result = DataFileWrite::Merged;
    save.file = std::move(merged);
  }
  return save;
}

}  // namespace

#endif

DataFileSave SaveDataFile(const QString &path, const RecordList &records, DataFileStamp *stamp,
                          const QList<EntryChange> &changes)
{
  return saveRecords(path, records, stamp, changes);
}

DataFileWrite WriteDataFile(const QString &path, const QList<QByteArray> &records, DataFileStamp *stamp)
{
  return saveRecords(path, records, stamp, {}).result;
}

DataFileWrite WriteDataFile(const QString &path, const RecordList &records, DataFileStamp *stamp)
{
  return saveRecords(path, records, stamp, {}).result;
}
