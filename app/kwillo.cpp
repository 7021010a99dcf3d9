// Kwillo: a keeper of named text entries in one data file beside the program.

#include "forms.h"
#include "main.h"
#include "preload.h"
#include "programfolders.h"
#include "windowsystem.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// Answers --help and --version on standard output, without a window system; any other argument
// is left alone. Returns the exit code when one of the two was asked.
std::optional<int> AnswerCommandLine(int argc, char *argv[])
{
  // The usual start, without arguments, pays nothing for this.
  if (argc < 2)
    return std::nullopt;
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Kwillo"));
  QCoreApplication::setApplicationVersion(QStringLiteral(KWILLO_VERSION));
  // Qt's own parts of the help ("Sposób użycia", "Opcje") come from its translation.
  InstallQtTranslation();
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Nazwane wpisy tekstowe w jednym pliku danych (Vorlyx.DAT), z wyszukiwaniem\n"
      "po pierwszych literach nazwy i muzyką MP3 odtwarzaną w tle. Okno, polecenia\n"
      "i klawisze opisuje strona pomocy (F1 w oknie programu) i strona podręcznika:\n"
      "man kwillo."));
  const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                QStringLiteral("Wyświetla ten opis."));
  parser.addOption(help);
  // -V as kwillo-cli and most programs have it; Qt's own -v stays.
  const QCommandLineOption version({QStringLiteral("V"), QStringLiteral("v"), QStringLiteral("version")},
                                   QStringLiteral("Wyświetla numer wersji."));
  parser.addOption(version);
  // Unknown arguments are not errors: the program reads none.
  parser.parse(QCoreApplication::arguments());
  QString answer;
  if (parser.isSet(help))
    answer = parser.helpText();
  else if (parser.isSet(version))
    answer = QStringLiteral("Kwillo %1\n").arg(QCoreApplication::applicationVersion());
  else
    return std::nullopt;
  const QByteArray text = answer.toLocal8Bit();
  // A closed or full standard output is a failure, not an answer.
  const bool written = std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size());
  return std::fflush(stdout) == 0 && written ? EXIT_SUCCESS : EXIT_FAILURE;
}

// Without a display Qt ends the start with an abort and advice to reinstall. The user is told
// instead, in one line, what is missing; Qt's notes on the attempt are kept back until it has
// succeeded, so that this line stands alone.
class WindowSystemStart {
public:
  WindowSystemStart() { qtHandler = qInstallMessageHandler(&hold); }
  // The window system is up: Qt's notes go out as they would have.
  void succeeded()
  {
    qInstallMessageHandler(qtHandler);
    for (const Held &m : std::exchange(held(), {}))
      qt_message_output(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.constData()), m.text);
  }

private:
  struct Held {
    QtMsgType type;
    QByteArray category;
    QString text;
  };
  static QList<Held> &held()
  {
    static QList<Held> messages;
    return messages;
  }
  static void hold(QtMsgType type, const QMessageLogContext &context, const QString &text)
  {
    if (type == QtFatalMsg) {
      std::fputs("Kwillo: nie znaleziono ekranu graficznego (zmienna DISPLAY nie jest ustawiona "
                 "lub serwer X nie odpowiada).\n", stderr);
      std::_Exit(EXIT_FAILURE);
    }
    held().append({type, QByteArray(context.category), text});
  }

  QtMessageHandler qtHandler = nullptr;
};

}  // namespace

int main(int argc, char *argv[])
{
  if (const std::optional<int> answered = AnswerCommandLine(argc, argv))
    return *answered;
  ChooseWindowSystem(argc, argv);
  // The entries are read and sorted while the windows are built; the store takes them when it
  // loads the same data file (the program's folder as applicationDirPath() finds it on Linux).
  if (const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); !exe.isEmpty())
    StartPreload(ProgramFoldersFor(QFileInfo(exe).path()).files + QStringLiteral("Vorlyx.DAT"));
  WindowSystemStart start;
  QApplication app(argc, argv);
  start.succeeded();
  Forms forms;
  forms.main().show();
  return app.exec();
}
