// Times the entry store against plain baselines on the same data file:
// load = LoadEntries + FillNameList + first ShowEntry, against reading the file and splitting it;
// save = SaveEntries, against writing the same bytes durably; and one search on 100,000 names.

#include "cp1250.h"
#include "datafile.h"
#include "dialogresult.h"
#include "entryrecord.h"
#include "entrystore.h"
#include "entryview.h"
#include "benchdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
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

QList<QByteArray> readAndSplit(const QString &path)
{
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  const QByteArray data = file.readAll();
  QList<QByteArray> lines;
  const char *p = data.constData();
  const char *end = p + data.size();
  while (p < end) {
    const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
    const char *stop = lf ? lf : end;
    lines.append(QByteArray(p, (stop > p && stop[-1] == '\r' ? stop - 1 : stop) - p));
    p = stop + 1;
  }
  return lines;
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

void benchSize(int count, bool withSearch)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  const QList<QByteArray> records = makeRecords(count);
  if (WriteDataFile(path, records) != DataFileWrite::Written) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return;
  }
  QFile file(path);
  file.open(QIODevice::ReadOnly);
  const QByteArray bytes = file.readAll();
  file.close();

  NullView view;
  const double load = timeMs([&] {
    EntryStore store(&view);
    store.DataFilePath = path;
    store.LoadEntries();
    store.FillNameList();
    store.SelectIndex(0);
    store.ShowEntry(store.SelectedText());
  });
  const double readSplit = timeMs([&] { readAndSplit(path); });

  EntryStore store(&view);
  store.DataFilePath = path;
  store.LoadEntries();
  store.FillNameList();
  const double save = timeMs([&] { store.SaveEntries(); });
  const QByteArray other = dir.filePath(QStringLiteral("Baseline.DAT")).toLocal8Bit();
  const double durable = timeMs([&] { writeDurably(other, bytes); });

  std::printf("%d entries, data file %.1f MB\n", count, double(bytes.size()) / 1e6);
  std::printf("  load + fill + show   %9.2f ms   read and split   %8.2f ms   ratio %5.2f (goal <= 4)\n", load,
              readSplit, load / readSplit);
  std::printf("  save                 %9.2f ms   durable write    %8.2f ms   ratio %5.2f (goal <= 1.5)\n", save,
              durable, save / durable);
  if (!withSearch)
    return;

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
  std::printf("  search (SearchKeyUp) %9.3f ms median, slowest prefix %.3f ms (goal < 2)\n", median(all), slowest);
}

}  // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  benchSize(1000, false);
  benchSize(100000, true);
  return 0;
}
