#pragma once
// kwillo-cli run for real: the built binary in a process of its own, on data files in a
// temporary folder.

#include "cp1250.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// A data file written here as Unicode: "ě" stands for the mark, "\n" for a record's end (CR LF).
inline QByteArray dataFile(const QString &text)
{
  QByteArray out;
  if (!UnicodeToCp1250(QString(text).replace(u'\n', QStringLiteral("\r\n")), out))
    qFatal("not a Windows-1250 text in a test");
  return out;
}

struct CliRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

inline CliRun runCli(const QStringList &arguments, const QByteArray &input = {},
                     const QString &program = QStringLiteral(KWILLO_CLI))
{
  QProcess process;
  process.start(program, arguments);
  CliRun run;
  if (!process.waitForStarted(30000))
    return run;
  process.write(input);
  process.closeWriteChannel();
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
    return run;
  run.exitCode = process.exitCode();
  run.out = process.readAllStandardOutput();
  run.err = process.readAllStandardError();
  return run;
}

// A folder of its own with one data file in it.
struct CliFolder {
  QTemporaryDir dir;
  QString data = dir.filePath(QStringLiteral("Vorlyx.DAT"));

  bool write(const QByteArray &bytes, const QString &path = {}) const
  {
    QFile file(path.isEmpty() ? data : path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  }
  QByteArray read(const QString &path = {}) const
  {
    QFile file(path.isEmpty() ? data : path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
  }
  CliRun run(const QStringList &arguments, const QByteArray &input = {}) const
  {
    return runCli(QStringList{QStringLiteral("--file"), data} + arguments, input);
  }
};
