#include "edit.h"

#include "browse.h"
#include "cp1250.h"
#include "datascan.h"
#include "dialogresult.h"
#include "entryrecord.h"
#include "terminaltext.h"

#include <QFileInfo>

#include <cerrno>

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

bool EntrySession::open()
{
  store.open(path);
  if (!view.errors.isEmpty()) {
    // The store read less than the whole file and will never write it. A second look tells
    // why in the terminal's words; should it find nothing wrong, the store's words stand.
    const DataScan scan = ScanDataFile(path, false, [](int, const char *, const char *) { return true; });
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
  Tell(QStringLiteral("%1: %2").arg(source, view.messages.join(QLatin1Char(' '))));
  return false;
}

bool EntrySession::body(const QByteArray &name, QList<QByteArray> &lines) const
{
  const qint64 at = store.FindRecord(name);
  if (at < 0)
    return false;
  lines = EntryBodyLines(store.Tipsy().view(RecordList::Slot(at)));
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
    Tell(SaveRefusal(saved, path));
    return false;
  }
  return true;
}

QString SaveRefusal(const SaveOutcome &outcome, const QString &path)
{
  const QString nothing = QStringLiteral("Nic nie zapisano; plik danych %1 pozostał taki, jaki był").arg(path);
  const auto why = [&](const QString &otherwise) {
    switch (outcome.systemError) {
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("brak miejsca na dysku");
    case EROFS:
      return QStringLiteral("folder jest tylko do odczytu");
    case EACCES:
    case EPERM:
      return QStringLiteral("brak uprawnień do zapisu w folderze pliku");
    default:
      return otherwise;
    }
  };
  switch (outcome.result) {
  case DataFileWrite::Written:
  case DataFileWrite::Merged:
    break;
  case DataFileWrite::Conflict:
    return QStringLiteral("Wpis „%1” zmienił w tym czasie inny program. %2: jest w nim tamta wersja. "
                          "Sprawdź ją (kwillo-cli show) i uruchom polecenie ponownie.")
        .arg(Cp1250ToUnicode(outcome.conflictName), nothing);
  case DataFileWrite::Changed:
    return QStringLiteral("Plik danych %1 zmienił się, odkąd został odczytany (zapisał go inny program). "
                          "Nic nie zapisano, aby nie zniszczyć tamtych zmian; uruchom polecenie ponownie.")
        .arg(path);
  case DataFileWrite::LockedOut:
    return QStringLiteral("%1: zapisuje go właśnie inny program. Uruchom polecenie ponownie za chwilę.").arg(nothing);
  case DataFileWrite::BeingWritten:
    return QStringLiteral("%1: inny program wciąż go zapisuje. Uruchom polecenie ponownie, gdy skończy.").arg(nothing);
  case DataFileWrite::Unreadable:
  case DataFileWrite::UnreadableAtStart:
    return QStringLiteral("%1: inny program zmienił go w tym czasie tak, że nie da się go odczytać.").arg(nothing);
  case DataFileWrite::CannotCreate:
    return QStringLiteral("%1: nie można utworzyć nowego pliku (%2).").arg(nothing, why(QStringLiteral("błąd systemu")));
  case DataFileWrite::WriteError:
    return QStringLiteral("%1: błąd zapisu (%2).").arg(nothing, why(QStringLiteral("błąd systemu")));
  }
  return nothing + QLatin1Char('.');
}
