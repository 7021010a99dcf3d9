// What the history costs: a save of one changed entry with and without it, at 100,000 entries
// (and 1,000,000 with --large), and the history's size after 1,000 saves of a 100,000-entry file,
// made in a minute and spread at 100 a day (the save times set, the saves real).

#include "benchdata.h"
#include "cp1250.h"
#include "datafile.h"
#include "edit.h"
#include "entrystore.h"
#include "history.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes the history's files take on disk, each file once however many names it has, the data
// file's own not counted.
qint64 historyBytes(const QString &data)
{
  struct stat dataSt;
  ::stat(QFile::encodeName(data).constData(), &dataSt);
  QSet<quint64> seen{quint64(dataSt.st_ino)};
  qint64 bytes = 0;
  const QDir dir(HistoryFolderOf(data));
  for (const QString &name : dir.entryList(QDir::Files)) {
    struct stat st;
    if (::stat(QFile::encodeName(dir.filePath(name)).constData(), &st) == 0 && !seen.contains(st.st_ino)) {
      seen.insert(st.st_ino);
      bytes += qint64(st.st_blocks) * 512;
    }
  }
  return bytes;
}

struct Saver {
  CommandView view;
  EntryStore store{&view};
  QByteArray name;
  int n = 0;

  explicit Saver(const QString &path)
  {
    store.open(path);
    name = store.names().text(store.names().count() / 2);
    store.ShowEntry(name);
    view.name = Cp1250ToUnicode(name);
  }
  void save()
  {
    view.memo = {QStringLiteral("edit %1").arg(++n)};
    store.SaveEntry();
  }
};

void saveCost(int count)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  KeepHistory = false;
  WriteDataFile(path, makeRecords(count));
  Saver saver(path);
  const int runs = count > 100000 ? 5 : 11;
  std::vector<double> without, with;
  // In turns of a few saves each, so that a busy moment of the machine falls on both. Each turn
  // starts with a save outside the clock: the first with the history keeps the file the last
  // without it left, the first without frees one the history held. With the history every
  // save then thins one whole file out (there are KeepLastSaves), as one without it frees the
  // file it replaces.
  for (int i = 0; i < KeepLastSaves; ++i)
    saver.save();
  KeepHistory = true;
  for (int i = 0; i < KeepLastSaves; ++i)
    saver.save();
  for (int turn = 0; turn < 3; ++turn) {
    for (const bool keep : {false, true}) {
      KeepHistory = keep;
      saver.save();
      for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        saver.save();
        (keep ? with : without).push_back(double(t.nsecsElapsed()) / 1e6);
      }
    }
  }
  KeepHistory = true;
  const double a = median(without), b = median(with);
  std::printf("%d entries, data file %.1f MB\n", count, double(QFileInfo(path).size()) / 1e6);
  std::printf("  save without history %9.2f ms   with history %9.2f ms   ratio %5.3f (goal <= 1.1)\n", a, b, b / a);
}

void growth()
{
  constexpr int Count = 100000, Saves = 1000;
  for (const bool spread : {false, true}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Vorlyx.DAT"));
    KeepHistory = false;
    WriteDataFile(path, makeRecords(Count));
    Saver saver(path);
    const QDateTime start = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < Saves; ++i) {
      if (!spread) {
        KeepHistory = true;
        saver.save();
        continue;
      }
      // The save road's steps by hand, to give the history a save time of 100 a day.
      KeepHistory = false;
      const QString aside = path + QStringLiteral(".aside");
      if (::link(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
        std::perror("link");
      const QByteArray before = saver.store.Tipsy().at(RecordList::Slot(saver.store.FindRecord(saver.name)));
      saver.save();
      KeepVersion({path, aside, {before}, {}, Count, start.addSecs(qint64(i) * 864)});
    }
    const History history = ReadHistory(path);
    std::printf("%d saves of %d entries (%.1f MB) %s: history %.1f MB, %lld whole files, %lld journal lines\n", Saves,
                Count, double(QFileInfo(path).size()) / 1e6, spread ? "at 100 a day" : "in a row",
                double(historyBytes(path)) / 1e6, qlonglong(history.versions.size()),
                qlonglong(history.journal.size()));
  }
  KeepHistory = true;
}

}  // namespace

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  const bool large = app.arguments().contains(QStringLiteral("--large"));
  saveCost(100000);
  if (large)
    saveCost(1000000);
  growth();
  return 0;
}
