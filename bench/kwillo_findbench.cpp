// Times the find window (Ctrl+F) on generated data files of 100,000 entries (and 1,000,000 with
// --large): from the key that completes a text until the first hits are in the result list and
// the window has painted, and until the whole search has ended; beside
// `LC_ALL=C grep -F -i -c TEXT` on the same file. A text marked * is found without the marks. Offscreen unless QT_QPA_PLATFORM says otherwise.

#include "benchdata.h"
#include "saveroad.h"
#include "findwindow.h"
#include "forms.h"
#include "main.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <cstdio>

namespace {

struct Timing {
  double firstMs;
  double allMs;
  int hits;
};

double grepMs(const QString &file, const QString &text, int *count)
{
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
  return timeMs([&] {
    QProcess grep;
    grep.setProcessEnvironment(env);
    grep.start(QStringLiteral("grep"), {QStringLiteral("-F"), QStringLiteral("-i"), QStringLiteral("-c"), text, file});
    grep.waitForFinished(-1);
    *count = grep.readAllStandardOutput().trimmed().toInt();
  });
}

void waitUntilSettled()
{
  while (FindForm->searching())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The text but its last letter typed beforehand, then the last letter timed.
Timing findMs(const QString &text)
{
  auto *field = FindForm->findChild<QLineEdit *>(QStringLiteral("_TEKST"));
  std::vector<double> first, all;
  for (int run = 0; run < Runs; ++run) {
    field->setText(text.chopped(1));
    waitUntilSettled();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    QTest::keyClick(field, text.back().toLatin1());
    while (FindForm->searching() && FindForm->hitCount() == 0)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    FindForm->repaint();
    first.push_back(double(timer.nsecsElapsed()) / 1e6);
    waitUntilSettled();
    all.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  return {median(first), median(all), FindForm->hitCount()};
}

void bench(int count)
{
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Vorlyx.DAT"));
  if (WriteDataFile(file, makeRecords(count)) != DataFileWrite::Written)
    qFatal("cannot write the data file");
  Forms forms(dir.path());
  forms.main().show();
  FindForm->open();
  while (!FindForm->windowHandle() || !FindForm->windowHandle()->isExposed())
    QCoreApplication::processEvents();

  // Absent (the whole scan, nothing found), rare, and held by many entries; then the rare one
  // with "bez ogonków", which grep has no way to do (its figure is of the plain text).
  auto *box = FindForm->findChild<QCheckBox *>(QStringLiteral("_OGONKI"));
  const std::pair<QString, bool> texts[] = {
      {QStringLiteral("qxvq"), false}, {QStringLiteral("kotek"), false}, {QStringLiteral("ra"), false},
      {QStringLiteral("kotek"), true}};
  for (const auto &[text, withoutMarks] : texts) {
    box->setChecked(withoutMarks);
    int grepCount = 0;
    const double grep = grepMs(file, text, &grepCount);
    const Timing t = findMs(text);
    std::printf("%9d  %-6s%s %7d hits (grep %7d)  first hits %7.1f ms  all %7.1f ms  grep -F -i -c %7.1f ms  "
                "first/grep %.2f\n",
                count, qPrintable(text), withoutMarks ? "*" : " ", t.hits, grepCount, t.firstMs, t.allMs, grep, t.firstMs / grep);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char **argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const bool large = app.arguments().contains(QStringLiteral("--large"));
  std::printf("median of %d runs; %d search threads\n", Runs, std::clamp(QThread::idealThreadCount(), 1, 8));
  bench(100000);
  if (large)
    bench(1000000);
  return 0;
}
