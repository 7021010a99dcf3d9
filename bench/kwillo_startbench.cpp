// Times the program's start, from creating its windows to the main window shown (offscreen),
// with an empty data file and with 100,000 entries; and a click on a name in the real window
// until its body is in the memo and painted, with 1,000 and 100,000 entries (and 1,000,000
// with --large); and a start on one name of 10 MiB until a key is answered.
// `kwillo_startbench --write-data FILE [COUNT]` only writes a data file of COUNT (100,000) entries,
// for bench/startup.sh, which times the whole program.

#include "benchdata.h"
#include "saveroad.h"
#include "forms.h"
#include "fields.h"
#include "namelistview.h"
#include "main.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>
#include <random>

namespace {

// The main window's controls, found by their component names.
template <typename T>
T *control(const TForm1 &window, const char *name)
{
  T *found = window.findChild<T *>(QLatin1String(name), Qt::FindDirectChildrenOnly);
  if (!found)
    qFatal("the window has no control %s", name);
  return found;
}

// Shows the main window and returns once it is exposed.
TForm1 *showMain(Forms &forms)
{
  TForm1 *window = &forms.main();
  window->show();
  while (!window->windowHandle() || !window->windowHandle()->isExposed())
    QCoreApplication::processEvents();
  return window;
}

double startMs(const QString &dir)
{
  return timeMs([&] {
    Forms forms(dir);
    showMain(forms);
    QCoreApplication::processEvents();
  });
}

// Median milliseconds of a left click on a name, the row scrolled into view beforehand, until
// the memo holds its body and the window has painted.
double clickMs(const QString &dir)
{
  Forms forms(dir);
  TForm1 *window = showMain(forms);
  auto *list = control<NameListView>(*window, "_LISTA");
  const int count = list->model()->rowCount();
  std::mt19937 random(7);
  std::vector<double> times;
  for (int i = 0; i < 41; ++i) {
    const QModelIndex index = list->model()->index(int(random() % unsigned(count)), 0);
    list->scrollTo(index);
    QCoreApplication::processEvents();
    const QPoint at = list->visualRect(index).center();
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  return median(times);
}

// Median milliseconds from creating the windows on one entry whose name is 10 MiB without a line
// end until the window is shown, its list painted again and a key typed into the search field
// answered (the search field then reads "H").
double hugeNameMs(const QString &dir)
{
  return timeMs([&] {
    Forms forms(dir);
    TForm1 *window = showMain(forms);
    auto *search = control<KeyEdit>(*window, "_SZUKAJ");
    control<NameListView>(*window, "_LISTA")->viewport()->repaint();
    search->clear();
    QTest::keyClick(search, Qt::Key_H);
    QCoreApplication::processEvents();
    if (search->text() != QLatin1String("H"))
      qFatal("the search field did not take the key");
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
  std::printf("start to window shown: empty file %.1f ms, 100,000 entries %.1f ms, ratio %.2f\n",
              withNone, withMany, withMany / withNone);

  QTemporaryDir few, large;
  WriteDataFile(few.filePath(QStringLiteral("Vorlyx.DAT")), makeRecords(1000));
  const double clickFew = clickMs(few.path() + QLatin1Char('/'));
  const double clickMany = clickMs(full.path() + QLatin1Char('/'));
  std::printf("click to body shown: 1,000 entries %.2f ms, 100,000 entries %.2f ms\n", clickFew, clickMany);

  QTemporaryDir huge;
  QFile hugeFile(huge.filePath(QStringLiteral("Vorlyx.DAT")));
  if (!hugeFile.open(QIODevice::WriteOnly) || !hugeFile.write(QByteArray(10 << 20, 'h')))
    return 1;
  hugeFile.close();
  const double withHuge = hugeNameMs(huge.path() + QLatin1Char('/'));
  std::printf("one name of 10 MiB, start to a key answered: %.1f ms (goal < 500)\n", withHuge);
  if (argc > 1 && qstrcmp(argv[1], "--large") == 0) {
    WriteDataFile(large.filePath(QStringLiteral("Vorlyx.DAT")), makeRecords(1000000));
    const double clickLarge = clickMs(large.path() + QLatin1Char('/'));
    std::printf("click to body shown: 1,000,000 entries %.2f ms, %.2f x 1,000 (goal <= 2)\n", clickLarge,
                clickLarge / clickFew);
  }
  return 0;
}
