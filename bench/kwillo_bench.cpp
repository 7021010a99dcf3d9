// Times the entry store against plain baselines on the same data file:
// load = LoadEntries + FillNameList + first ShowEntry, against reading the file into one buffer
// and finding its line ends; save = SaveEntries, against writing the same bytes durably; a click
// on a name until its body is shown; and one search on 100,000 names and more.
// `kwillo_bench --large` adds 1,000,000 entries.

#include "cp1250.h"
#include "saveroad.h"
#include "dialogresult.h"
#include "entryrecord.h"
#include "entrystore.h"
#include "entryview.h"
#include "benchdata.h"
#include "bytebuffer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <random>
#include <unistd.h>

namespace {

class NullView : public EntryView {
public:
  QString nameText() const override { return {}; }
  void setNameText(const QString &) override {}
  void selectNameForTyping() override {}
  QStringList memoLines() const override { return {}; }
  void setMemoLines(const QStringList &) override {}
  void clearMemo() override {}
  int askYesNo(const QString &) override { return ResultYes; }
  int showMessageBox(const QString &) override { return ResultOk; }
  void showError(const QString &message) override { std::fprintf(stderr, "error: %s\n", qPrintable(message)); }
};

// The least any load can do: one read into one buffer, and the place of every line end. The
// buffer asks for huge pages as the store's does: fresh memory costs more than the read here.
qsizetype readAndFindLineEnds(const QString &path)
{
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return -1;
  struct stat st;
  ::fstat(fd, &st);
  QByteArray data = LargeBuffer(qsizetype(st.st_size));
  qsizetype got = 0;
  while (got < data.size()) {
    const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
    if (n <= 0)
      break;
    got += n;
  }
  ::close(fd);
  LargeVector<quint32> ends;
  const char *p = data.constData();
  const char *end = p + got;
  while (const void *lf = p < end ? std::memchr(p, '\n', size_t(end - p)) : nullptr) {
    ends.push_back(quint32(static_cast<const char *>(lf) - data.constData()));
    p = static_cast<const char *>(lf) + 1;
  }
  return qsizetype(ends.size());
}

bool writeDurably(const QByteArray &path, const QByteArray &bytes)
{
  const QByteArray temporary = path + ".tmp";
  const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    return false;
  const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
  return ::close(fd) == 0 && ok && ::rename(temporary.constData(), path.constData()) == 0;
}

// Median milliseconds from a click on a name (the selection moved, then the click's handler)
// until its body is shown, over names all through the list.
double clickMs(EntryStore &store)
{
  std::mt19937 random(7);
  std::vector<double> times;
  for (int i = 0; i < 101; ++i) {
    const int row = int(random() % unsigned(store.names().count()));
    QElapsedTimer timer;
    timer.start();
    store.SelectIndex(row);
    store.ShowSelectedAfterClick();
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  return median(times);
}

// A figure of this process from /proc/self/status, in kB; -1 when it cannot be read.
qint64 statusKb(const char *field)
{
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').front().toLongLong();
  return -1;
}

// Starts the peak of memory (VmHWM) afresh from what is in use now; false where Linux cannot.
bool resetPeakMemory()
{
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

struct Follow {
  double ms;         // median
  qint64 peakKb;     // the most the memory in use grew during one, beyond the old store's; -1 unknown
};

// Median milliseconds to follow another program's save of the same entries: the file read again,
// the list filled, the selection found again. The save itself is outside the clock.
Follow follow(EntryStore &store, const QString &path, const QByteArray &bytes, int runs)
{
  std::vector<double> times;
  qint64 peak = -1;
  store.SelectIndex(store.names().count() / 2);
  for (int i = 0; i < runs; ++i) {
    writeDurably(QFile::encodeName(path), bytes);
    const bool peakKnown = resetPeakMemory();
    const qint64 before = statusKb("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const EntryStore::FileFollow result = store.FollowDataFile();
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
    if (peakKnown && before >= 0)
      peak = std::max(peak, statusKb("VmHWM:") - before);
    if (result != EntryStore::FileFollow::Reloaded)
      std::fprintf(stderr, "the file was not read again\n");
  }
  return {median(times), peak};
}

// Median milliseconds of a save over a file another program saved since it was read: the file
// read again, the save's one new entry made on it, written. The other program's save is outside
// the clock.
double mergedSaveMs(const QString &path, const QByteArray &bytes, int runs)
{
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    writeDurably(QFile::encodeName(path), bytes);
    DataFileStamp read;  // as of a read before that save
    const QByteArray name = "zz" + QByteArray::number(i);
    const QList<EntryChange> changes{{name, std::nullopt, name + "\xEC" "x\xEC", false}};
    QElapsedTimer timer;
    timer.start();
    const DataFileWrite result = SaveDataFile(path, RecordList(), &read, changes).result;
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
    if (result != DataFileWrite::Merged)
      std::fprintf(stderr, "the save was not merged\n");
  }
  return median(times);
}

struct Figures {
  int count;
  double click;
};

Figures benchSize(int count, bool withSearch)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  if (WriteDataFile(path, makeRecords(count)) != DataFileWrite::Written) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return {count, 0};
  }
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  const QByteArray bytes = file.readAll();
  file.close();

  NullView view;
  const int runs = count > 100000 ? 5 : Runs;
  const double load = timeMs([&] {
    EntryStore store(&view);
    store.open(path);
  }, runs);
  const double readSplit = timeMs([&] { readAndFindLineEnds(path); }, runs);

  EntryStore store(&view);
  store.open(path);
  const double save = timeMs([&] { store.SaveEntries(); }, runs);
  const QByteArray other = dir.filePath(QStringLiteral("Baseline.DAT")).toLocal8Bit();
  const double durable = timeMs([&] { writeDurably(other, bytes); }, runs);
  const double click = clickMs(store);
  const Follow followed = follow(store, path, bytes, runs);
  const double follow = followed.ms;
  const double merged = mergedSaveMs(path, bytes, runs);

  std::printf("%d entries, data file %.1f MB\n", count, double(bytes.size()) / 1e6);
  std::printf("  load + fill + show   %9.2f ms   read, find line ends %8.2f ms   ratio %5.2f\n", load,
              readSplit, load / readSplit);
  std::printf("  save                 %9.2f ms   durable write        %8.2f ms   ratio %5.2f (goal <= 1.5)\n", save,
              durable, save / durable);
  std::printf("  save merged          %9.2f ms   save                 %8.2f ms   ratio %5.2f\n", merged, save,
              merged / save);
  std::printf("  click to body shown  %9.3f ms median\n", click);
  std::printf("  another's save read  %9.2f ms   load + fill + show   %8.2f ms   ratio %5.2f (goal <= 1.25 from 100,000)\n",
              follow, load, follow / load);
  if (followed.peakKb >= 0)
    std::printf("  its peak memory      %9.1f MB beyond the old store's: %.2f x the data file (goal <= 1.1)\n",
                double(followed.peakKb) / 1e3, double(followed.peakKb) * 1e3 / double(bytes.size()));
  if (!withSearch)
    return {count, click};

  // Typed as the search field shows them: capitals. Some match early, some late, some nowhere.
  const QStringList prefixes = {
    QStringLiteral("A"), QStringLiteral("KO"), QStringLiteral("ŁÓ"), QStringLiteral("ŻA"),
    QStringLiteral("ŹŹŹ"), QStringLiteral("ZZZZZZ"), QStringLiteral("M"), QString(),
  };
  std::vector<double> all;
  double slowest = 0;
  for (const QString &prefix : prefixes) {
    std::vector<double> times;
    for (int i = 0; i < 21; ++i) {
      store.SelectIndex(-1);
      QElapsedTimer timer;
      timer.start();
      store.SearchKeyUp(prefix);
      times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    slowest = std::max(slowest, median(times));
    all.insert(all.end(), times.begin(), times.end());
  }
  std::printf("  search (SearchKeyUp) %9.3f ms median, slowest prefix %.3f ms (goal < 1)\n", median(all), slowest);
  return {count, click};
}

}  // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  const bool large = argc > 1 && qstrcmp(argv[1], "--large") == 0;
  const Figures small = benchSize(1000, false);
  benchSize(100000, true);
  if (large) {
    const Figures big = benchSize(1000000, true);
    // Microseconds, most of them cache misses; the goal is the window's (kwillo_startbench).
    std::printf("click in the store: 1,000,000 entries %.2f x 1,000 (%.3f ms; the window's click is the goal)\n",
                big.click / small.click, big.click);
  }
  return 0;
}
