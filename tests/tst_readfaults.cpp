// Failures of the system calls behind reading the data file, made to happen for real: this
// program's own open() and read() (and pread()) stand in front of the C library's and fail on request for
// the data file only; its fstat() may tell a size that is out of date.

#include "datafile.h"
#include "entrystore.h"
#include "entryview.h"
#include "twoparts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int openErrno = 0;     // errno for the next open() of the data file
int readErrno = 0;     // errno for read() from it
off_t readFailsFrom = 0;  // pread() fails at this offset and after
int dataFd = -1;
off_t sizeShortBy = 0;  // fstat() of the data file tells this much less than there is

bool isDataFile(const char *path)
{
  const size_t n = std::strlen(path);
  return n >= 11 && std::strcmp(path + n - 11, "/Vorlyx.DAT") == 0;
}

template <typename Open>
int openFaulty(const char *name, Open real, const char *path, int flags, va_list args)
{
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE))
    mode = mode_t(va_arg(args, int));
  if (!real)
    real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, name));
  if (isDataFile(path) && openErrno) {
    errno = std::exchange(openErrno, 0);
    return -1;
  }
  const int fd = real(path, flags, mode);
  if (fd >= 0 && isDataFile(path))
    dataFd = fd;
  return fd;
}

template <typename Pread>
ssize_t preadFaulty(const char *name, Pread &real, int fd, void *buffer, size_t size, off_t offset)
{
  if (!real)
    real = reinterpret_cast<Pread>(dlsym(RTLD_NEXT, name));
  if (fd == dataFd && readErrno && offset >= readFailsFrom) {
    errno = readErrno;
    return -1;
  }
  return real(fd, buffer, size, offset);
}

}  // namespace

extern "C" {

using OpenFn = int (*)(const char *, int, ...);
using ReadFn = ssize_t (*)(int, void *, size_t);
using PreadFn = ssize_t (*)(int, void *, size_t, off_t);
using FstatFn = int (*)(int, struct stat *);

int open(const char *path, int flags, ...)
{
  static OpenFn real;
  va_list args;
  va_start(args, flags);
  const int fd = openFaulty("open", real, path, flags, args);
  va_end(args);
  return fd;
}

int open64(const char *path, int flags, ...)
{
  static OpenFn real;
  va_list args;
  va_start(args, flags);
  const int fd = openFaulty("open64", real, path, flags, args);
  va_end(args);
  return fd;
}

ssize_t read(int fd, void *buffer, size_t size)
{
  static ReadFn real = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  if (fd == dataFd && readErrno) {
    errno = readErrno;
    return -1;
  }
  return real(fd, buffer, size);
}

// A large file is read in parts at their own offsets.
ssize_t pread(int fd, void *buffer, size_t size, off_t offset)
{
  static PreadFn real;
  return preadFaulty("pread", real, fd, buffer, size, offset);
}

ssize_t pread64(int fd, void *buffer, size_t size, off_t offset)
{
  static PreadFn real;
  return preadFaulty("pread64", real, fd, buffer, size, offset);
}

// The file grew after its size was looked at.
int fstat(int fd, struct stat *st)
{
  static FstatFn real = reinterpret_cast<FstatFn>(dlsym(RTLD_NEXT, "fstat"));
  const int result = real(fd, st);
  if (result == 0 && fd == dataFd)
    st->st_size -= std::min(sizeShortBy, st->st_size);
  return result;
}

}  // extern "C"

namespace {

class ErrorsOnly : public EntryView {
public:
  QStringList errors;
  QString nameText() const override { return QStringLiteral("Nowy"); }
  void setNameText(const QString &) override {}
  void selectNameForTyping() override {}
  QStringList memoLines() const override { return {}; }
  void setMemoLines(const QStringList &) override {}
  void clearMemo() override {}
  int askYesNo(const QString &) override { return 6; }
  int showMessageBox(const QString &) override { return 1; }
  void showError(const QString &message) override { errors.append(message); }
};

}  // namespace

class TestReadFaults : public QObject {
  Q_OBJECT
private slots:
  void initTestCase() { TwoPartsMinimumBytes = 4 << 20; }  // a small file read as a large one
  void cleanup()
  {
    openErrno = readErrno = 0;
    readFailsFrom = 0;
    sizeShortBy = 0;
    dataFd = -1;
  }
  void failures_data();
  void failures();
  void tooLargeIsUnreadable();
  void grownSinceLookedAt_data();
  void grownSinceLookedAt();
};

void TestReadFaults::failures_data()
{
  QTest::addColumn<int>("atOpen");
  QTest::addColumn<int>("atRead");
  QTest::addColumn<int>("status");
  // Where in the file reads fail: 0 everywhere; 1 a large file's second half (it is read in two
  // parts at once); 2 at a large file's end, where the reader looks for more than fstat said.
  QTest::addColumn<int>("failsAt");
  QTest::newRow("no such file") << ENOENT << 0 << int(DataFileContent::Missing) << 0;
  for (const int e : {EIO, ESTALE, EACCES, ENOMEM, ENOTDIR, ELOOP})
    QTest::addRow("open: %s", strerrorname_np(e)) << e << 0 << int(DataFileContent::Unreadable) << 0;
  QTest::newRow("read: EIO") << 0 << EIO << int(DataFileContent::Unreadable) << 0;
  QTest::newRow("read: EIO in a large file's second half")
      << 0 << EIO << int(DataFileContent::Unreadable) << 1;
  QTest::newRow("read: EIO at a large file's end") << 0 << EIO << int(DataFileContent::Unreadable) << 2;
}

// Anything but "no such file" means entries may be there: the store starts empty with a
// message, and its saves never replace the file.
void TestReadFaults::failures()
{
  QFETCH(int, atOpen);
  QFETCH(int, atRead);
  QFETCH(int, status);
  QFETCH(int, failsAt);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  QByteArray three("a\xEC\r\nb\xEC\r\nc\xEC\r\n");
  if (failsAt > 0)
    three.prepend(QByteArray(2 * TwoPartsMinimumBytes, 'x') + "\r\n");
  {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(three);
  }
  openErrno = atOpen;
  readErrno = atRead;
  readFailsFrom = failsAt == 0 ? 0 : failsAt == 1 ? three.size() / 2 + 1 : three.size();
  ErrorsOnly view;
  EntryStore store(&view);
  store.open(path);
  cleanup();
  QCOMPARE(store.Tipsy().size(), 0);
  store.SaveEntry();

  QFile file(path);
  QVERIFY(file.open(QIODevice::ReadOnly));
  if (status == DataFileContent::Missing) {
    // Taken at its word: a file that is not there holds nothing to keep, but one that turns
    // up meanwhile is another program's, and the save is made on it.
    QCOMPARE(view.errors, QStringList{});
    QCOMPARE(file.readAll(), three + "Nowy\xEC\r\n");
    return;
  }
  QCOMPARE(view.errors.size(), 2);
  QCOMPARE(view.errors.front(), QStringLiteral("Cannot open file %1").arg(path));
  QCOMPARE(file.readAll(), three);
}

// A file past the size limit is refused from its size alone, before any memory is asked for.
void TestReadFaults::tooLargeIsUnreadable()
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QVERIFY(file.resize(MaxDataFileSize + 1));  // sparse: no disk space taken
  file.close();
  const DataFileContent content = ReadDataFile(path);
  QCOMPARE(content.status, DataFileContent::Unreadable);
  QVERIFY(content.records.isEmpty());
}

// A file that grew between the look at its size and the read is read whole, in one part or two.
void TestReadFaults::grownSinceLookedAt_data()
{
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("grownBy");
  const QByteArray lines("a\xEC\r\nb\xEC\r\nc\xEC");
  const QByteArray large = QByteArray(2 * TwoPartsMinimumBytes, 'x') + "\r\n" + lines;
  for (const int grown : {1, 3, 4000}) {
    QTest::addRow("small file, %d bytes more", grown) << lines.repeated(500) << grown;
    QTest::addRow("large file, %d bytes more", grown) << large << grown;
  }
}

void TestReadFaults::grownSinceLookedAt()
{
  QFETCH(QByteArray, bytes);
  QFETCH(int, grownBy);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  sizeShortBy = grownBy;
  const DataFileContent content = ReadDataFile(path, true);
  cleanup();
  QCOMPARE(int(content.status), int(DataFileContent::Read));
  const QList<QByteArray> lines = SplitDataLines(bytes);
  QCOMPARE(content.records.toList(), lines);
  QCOMPARE(content.heads.lower.size(), size_t(lines.size()));
}

QTEST_GUILESS_MAIN(TestReadFaults)
#include "tst_readfaults.moc"
