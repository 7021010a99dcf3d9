#include "edit.h"

#include "browse.h"
#include "cp1250.h"
#include "datascan.h"
#include "dialogresult.h"
#include "entryrecord.h"
#include "messages.h"
#include "terminaltext.h"

#include <QFileInfo>

int CommandView::askYesNo(const QString &)
{
  return ResultYes;
}

int CommandView::showMessageBox(const QString &text)
{
  messages.append(text);
  return ResultOk;
}

EntrySession::EntrySession(const QString &dataPath) : path(dataPath) {}

void EntrySession::read()
{
  store.open(path);
}

bool EntrySession::usable()
{
  if (!view.errors.isEmpty()) {
    // The store read less than the whole file and will never write it. A second look tells
    // why in the terminal's words; should it find nothing wrong, the store's words stand.
    const DataScan scan = ScanDataFile(path, 1, [](int, const char *, const char *) { return true; });
    if (TellScanProblem(scan, path, true) == Done)
      Tell(view.errors.join(QLatin1Char(' ')));
    return false;
  }
  // Many changes, one write of the file: in commit().
  store.deferWrites(true);
  return true;
}

bool EntrySession::save(const QByteArray &name, const QList<QByteArray> &lines, bool replace, const QString &source)
{
  // As in the window: a shown entry saved under its name replaces it; saved under another case
  // of a taken name it stands beside it. Any shown entry lets the name be taken but for case.
  if (replace && store.names().count() > 0)
    store.ShowEntry(store.FindRecord(name) >= 0 ? name : store.names().text(0));
  else
    store.NewEntry();
  view.name = Cp1250ToUnicode(name);
  view.memo.clear();
  for (const QByteArray &line : lines)
    view.memo.append(Cp1250ToUnicode(line));
  view.messages.clear();
  store.SaveEntry();
  if (view.messages.isEmpty())
    return true;
  Tell(Message::About(source, view.messages.join(QLatin1Char(' '))));
  return false;
}

bool EntrySession::record(const QByteArray &name, QByteArray &record) const
{
  const qint64 at = store.FindRecord(name);
  if (at < 0)
    return false;
  record = store.Tipsy().view(RecordList::Slot(at)).toByteArray();
  return true;
}

bool EntrySession::body(const QByteArray &name, QList<QByteArray> &lines) const
{
  QByteArray found;
  if (!record(name, found))
    return false;
  lines = EntryBodyLines(found);
  return true;
}

bool EntrySession::remove(const QByteArray &name)
{
  const int row = store.names().findName(name);
  if (row < 0) {
    TellNoSuchEntry(name);
    return false;
  }
  store.SelectIndex(row);
  store.DeleteEntry();
  return true;
}

bool EntrySession::commit()
{
  store.deferWrites(false);
  if (const SaveOutcome saved = store.SaveEntries(); !saved) {
    Tell(Message::SaveRefusal(saved, path));
    return false;
  }
  return true;
}
