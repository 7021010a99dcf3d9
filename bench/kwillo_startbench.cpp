// Times the program's start, from creating its windows to the main window shown (offscreen),
// with an empty data file and with 100,000 entries.
// `kwillo_startbench --write-data FILE [COUNT]` only writes a data file of COUNT (100,000) entries,
// for bench/startup.sh, which times the whole program.

#include "benchdata.h"
#include "datafile.h"
#include "forms.h"
#include "main.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>

namespace {

double startMs(const QString &dir)
{
  return timeMs([&] {
    Forms forms(dir);
    TForm1 *window = &forms.main();
    window->show();
    while (!window->windowHandle() || !window->windowHandle()->isExposed())
      QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  });
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc >= 3 && qstrcmp(argv[1], "--write-data") == 0) {
    const int count = argc >= 4 ? QByteArray(argv[3]).toInt() : 100000;
    return WriteDataFile(QString::fromLocal8Bit(argv[2]), makeRecords(count)) == DataFileWrite::Written ? 0 : 1;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  InstallLook();

  QTemporaryDir empty, full;
  WriteDataFile(empty.filePath(QStringLiteral("Vorlyx.DAT")), QList<QByteArray>{});
  WriteDataFile(full.filePath(QStringLiteral("Vorlyx.DAT")), makeRecords(100000));

  startMs(empty.path() + QLatin1Char('/'));  // fonts and pictures load once, not in the figures
  const double withNone = startMs(empty.path() + QLatin1Char('/'));
  const double withMany = startMs(full.path() + QLatin1Char('/'));
  std::printf("start to window shown: empty file %.1f ms, 100,000 entries %.1f ms, ratio %.2f (goal <= 2)\n",
              withNone, withMany, withMany / withNone);
  return 0;
}
