/*
 * Tells the user about conflict copies that a sync program left beside the data file. A change in
 * the folder starts a one-shot timer, whose timeout runs the look: it reads each copy not yet told
 * of, compares its entries with the store's and shows the counts in a message box. The copies
 * themselves are only read here; merging and deleting are left to the user, who gets the command
 * to type.
 */
#include "conflictwatch.h"

#include "conflictcopy.h"
#include "datafile.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

#include <utility>

ConflictCopyWatch::ConflictCopyWatch(EntryStore *store, QWidget *window)
    : QObject(window), store(store), window(window)
{
  settle.setSingleShot(true);
  settle.setInterval(SettleMs);
  connect(&settle, &QTimer::timeout, this, &ConflictCopyWatch::look);
  // Each further change restarts the running timer, so a burst of changes ends in one look,
  // SettleMs after the last of them.
  connect(&watcher, &QFileSystemWatcher::directoryChanged, &settle, qOverload<>(&QTimer::start));
  watcher.addPath(QFileInfo(store->DataFilePath()).absolutePath());
  // Copies there at start are told once the window is up.
  settle.start();
}

QString ConflictCopyWatch::Message(const QString &dataFilePath, const QString &copyName, qsizetype onlyThere,
                                   qsizetype differing)
{
  const QString copyPath = QDir::toNativeSeparators(QFileInfo(dataFilePath).absoluteDir().filePath(copyName));
  QString text = QStringLiteral("Obok pliku danych jest kopia konfliktowa, którą zostawił program synchronizujący:\n%1\n\n")
                     .arg(copyName);
  if (onlyThere == 0 && differing == 0)
    return text + QStringLiteral("Nie ma w niej nic, czego nie ma w pliku danych: można ją usunąć.");
  text += QStringLiteral("Wpisy tylko w niej: %1; wpisy o innej treści niż w pliku danych: %2.\n\n").arg(onlyThere).arg(differing);
  // The two-argument arg() fills both places in one pass, so a "%2" inside the data file's path is
  // not taken for a place to fill.
  text += QStringLiteral("Aby dołączyć je do pliku danych, wpisz w terminalu:\n"
                         "kwillo-cli --file \"%1\" merge \"%2\"\n"
                         "(wpis o innej treści zostanie dodany jako „NAZWA (konflikt RRRR-MM-DD)”). "
                         "Potem usuń kopię sam.")
              .arg(QDir::toNativeSeparators(QFileInfo(dataFilePath).absoluteFilePath()), copyPath);
  return text;
}

void ConflictCopyWatch::look()
{
  // A copy that appears while a message is open is told after it, with one look then rather
  // than one every SettleMs while the message waits.
  if (telling) {
    lookAgain = true;
    return;
  }
  const QString dataFilePath = store->DataFilePath();
  const QDir dir = QFileInfo(dataFilePath).absoluteDir();
  for (const QString &copy : ConflictCopiesOf(dataFilePath)) {
    if (toldOf.contains(copy))
      continue;
    const DataFileContent content = ReadDataFile(dir.filePath(copy));
    // Gone again, or not readable yet: looked at with the folder's next change.
    if (content.status == DataFileContent::Missing || content.status == DataFileContent::Unreadable)
      continue;
    // Noted by name before the box opens, so later looks skip this copy.
    toldOf.insert(copy);
    const EntryDifferences d = CompareEntries(store->Tipsy().toList(), content.records.toList());
    telling = true;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Kwillo"),
                    Message(dataFilePath, copy, d.onlyTheirs.size(), d.differing.size()), QMessageBox::Ok,
                    window->isVisible() ? window : nullptr);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    // exec() runs its own event loop: the timer can fire and enter look() again while the box is
    // open, which is what telling guards against.
    box.exec();
    telling = false;
    emit told(copy);
  }
  // The list of copies was taken before the messages, so a newcomer needs a fresh look; exchange
  // clears the request as it reads it.
  if (std::exchange(lookAgain, false))
    settle.start();
}
