// kwillo-cli: Kwillo's entries from a shell, in the same data file as the window.

#include "commands.h"
#include "messages.h"
#include "terminaltext.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <new>

int main(int argc, char *argv[])
{
  QCoreApplication app(argc, argv);
  QStringList arguments;
  for (int i = 1; i < argc; ++i) {
    // The arguments as they are: a byte order mark in one would be part of a name.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    arguments.append(decoder.decode(QByteArrayView(argv[i])));
    if (decoder.hasError()) {
      Tell(Message::ArgumentNotUtf8(i));
      return BadUsage;
    }
  }
  try {
    return RunCommandLine(arguments, QCoreApplication::applicationDirPath());
  } catch (const std::bad_alloc &) {
    // Nothing was written: a data file is replaced only whole, once all is ready.
    Tell(Message::OutOfMemory());
    return Refused;
  }
}
