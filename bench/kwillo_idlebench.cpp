// How often the idle program's interface thread wakes, and what it costs: the real windows on
// an empty folder, shown (offscreen unless QT_QPA_PLATFORM says otherwise), no input, over
// 5 s. Wake-ups are the thread's context switches (voluntary and not) from /proc. With
// `--play FILE` the same while FILE plays (needs a working audio library and sound output).

#include "forms.h"
#include "main.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

long contextSwitches()
{
  QFile status(QStringLiteral("/proc/self/task/%1/status").arg(::syscall(SYS_gettid)));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  long total = 0;
  for (const QByteArray &line : status.readAll().split('\n'))
    if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
      total += line.mid(line.indexOf(':') + 1).trimmed().toLong();
  return total;
}

double threadCpuMs()
{
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void measure(const char *what, int seconds)
{
  const long switches = contextSwitches();
  const double cpu = threadCpuMs();
  // A plain event loop: QTest::qWait itself would wake every 10 ms.
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  std::printf("%s: interface thread %.1f wake-ups/s, %.2f %% of a core (goal: under 10 wake-ups/s)\n", what,
              double(contextSwitches() - switches) / seconds, (threadCpuMs() - cpu) / (seconds * 10.0));
}

}  // namespace

int main(int argc, char **argv)
{
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  Forms forms(dir.path());
  TForm1 &w = forms.main();
  w.show();
  while (!w.windowHandle() || !w.windowHandle()->isExposed())
    QCoreApplication::processEvents();
  QTest::qWait(1000);  // start-up settled
  measure("stopped", 5);

  if (argc >= 3 && qstrcmp(argv[1], "--play") == 0) {
    // The file chosen as a user chooses it: typed into the dialog's name field.
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    QTimer answer;
    bool failed = false;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      // An error box means no music: say so and close it.
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        std::fprintf(stderr, "%s\n", qPrintable(box->text()));
        failed = true;
        box->done(QMessageBox::Ok);
        return;
      }
      auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      auto *edit = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
      if (!edit)
        return;
      dialog->activateWindow();
      edit->setFocus();
      if (!QTest::qWaitFor([edit] { return edit->hasFocus(); }, 2000))
        std::fprintf(stderr, "the file dialog's name field never got the focus\n");
      edit->setText(path);
      QTest::keyClick(edit, Qt::Key_Return);
    });
    answer.start(10);
    w.OtwrzplikMP31Click();
    QTest::qWait(1000);
    answer.stop();
    if (failed || !w.playRequested()) {
      std::fprintf(stderr, "%s did not start playing\n", qPrintable(path));
      return 1;
    }
    measure("playing", 5);
    w.Zatrzymaj1Click();
  }
  return 0;
}
