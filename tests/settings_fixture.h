#pragma once
// The settings file of a program folder, and answers to the standard boxes and Qt's own
// dialogs that the settings and the font and colour commands open.

#include "e2e_fixture.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace e2e {

inline QString IniPath(Program &p)
{
  return QFileInfo(p.filePath()).absolutePath() + QStringLiteral("/Vorlyx.INI");
}

inline void WriteIni(Program &p, const QByteArray &bytes)
{
  QFile f(IniPath(p));
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    qFatal("cannot write the test's settings file");
}

inline QByteArray IniBytes(Program &p)
{
  QFile f(IniPath(p));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
}

// The value of a key of the main section as the file holds it, or "<missing>".
inline QByteArray IniValue(Program &p, const QByteArray &key)
{
  for (const QByteArray &line : IniBytes(p).split('\n')) {
    if (line.startsWith(key + '='))
      return line.mid(key.size() + 1).chopped(line.endsWith('\r') ? 1 : 0);
  }
  return "<missing>";
}

// Answers each modal window while it is open: a message box with OK, written down as
// "<title>: <text>"; any other window goes to `answer`, or is rejected and written down.
class Modals : public QObject {
public:
  explicit Modals(std::function<void(QWidget *)> answer = {}) : answer(std::move(answer))
  {
    connect(&poll, &QTimer::timeout, this, &Modals::look);
    poll.start(5);
  }

  QStringList seen;

private:
  void look()
  {
    QWidget *modal = QApplication::activeModalWidget();
    if (busy || !modal || !modal->isVisible())
      return;
    busy = true;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) {
      seen << box->windowTitle() + QStringLiteral(": ") + box->text();
      if (box->icon() != QMessageBox::Critical)
        seen << QStringLiteral("(not an error box)");
      box->button(QMessageBox::Ok)->click();
    } else if (answer) {
      seen << QString::fromLatin1(modal->metaObject()->className());
      answer(modal);
    } else {
      seen << QStringLiteral("(unexpected ") + QString::fromLatin1(modal->metaObject()->className()) + ')';
    }
    if (modal->isVisible())
      if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    busy = false;
  }

  std::function<void(QWidget *)> answer;
  QTimer poll;
  bool busy = false;
};

}  // namespace e2e
