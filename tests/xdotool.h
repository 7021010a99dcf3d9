#pragma once
// The real pointer on the test's X server, driven with xdotool.

#include <QDeadlineTimer>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QTest>

// Runs xdotool with these commands and waits for it while the window handles what it sends.
inline bool xdotool(const QStringList &commands)
{
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), commands);
  if (!tool.waitForStarted())
    return false;
  QDeadlineTimer deadline(20000);
  while (tool.state() != QProcess::NotRunning && !deadline.hasExpired())
    QTest::qWait(20);
  return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// A drag with the real pointer, in the screen's pixels.
inline QStringList dragCommands(QPoint from, QPoint to)
{
  const QPoint mid = (from + to) / 2;
  const auto at = [](QPoint p) { return QStringList{"mousemove", QString::number(p.x()), QString::number(p.y())}; };
  return at(from) + QStringList{"sleep", "0.2", "mousedown", "1", "sleep", "0.2"} + at(mid) +
         QStringList{"sleep", "0.2"} + at(to) + QStringList{"sleep", "0.2", "mouseup", "1", "sleep", "0.2"};
}
