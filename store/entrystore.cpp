#include "entrystore.h"

#include "cp1250.h"
#include "datafile.h"
#include "dialogresult.h"
#include "entryrecord.h"
#include "entryview.h"
#include "preload.h"
#include "textroutines.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace {

const QString NoNameMessage = QStringLiteral("Musisz podać jakąś nazwę!");
const QString MarkMessage = QStringLiteral("Nie możesz używać znaku \"ě\"!");
const QString NameTakenMessage = QStringLiteral("Wpis o tej nazwie już istnieje!");
const QString UnsavableMessage = QStringLiteral("Tekst zawiera znaki, których nie można zapisać!");
const QString ChangedOnDiskMessage = QStringLiteral(
    "Plik danych %1 został zmieniony przez inny program. Zmian nie zapisano, aby nie zniszczyć "
    "tamtych; zostają w otwartym oknie. Skopiuj je w bezpieczne miejsce; gdy je porzucisz (np. wybierając "
    "inny wpis), plik zostanie wczytany");
const QString ChangedUnreadableMessage = QStringLiteral(
    "Plik danych %1 został zmieniony przez inny program, ale nie da się go wczytać. Okno pokazuje "
    "wpisy sprzed tej zmiany i nie zapisze ich w miejsce tego pliku");
const QString ConflictMessage = QStringLiteral(
    "Wpis „%1” został w tym czasie zmieniony przez inny program i nie zapisano go. Twój tekst zostaje "
    "w oknie, a w pliku jest tamta wersja; zapisz ponownie, aby ją zastąpić (zastąpiony tekst zostanie "
    "zachowany w historii).");
const QString LockedOutMessage = QStringLiteral(
    "Plik danych %1 zapisuje właśnie inny program. Nic nie zapisano; spróbuj ponownie za chwilę");
const QString StillWrittenMessage = QStringLiteral(
    "Inny program wciąż zapisuje plik danych %1. Okno go nie wczyta ani nic na nim nie zapisze, "
    "dopóki tamten program nie skończy");
const QString NewEntryName = QStringLiteral("Nienazwany");
constexpr QChar Enter = QChar(13);

// Characters that would change on the way to the file: those Windows-1250 lacks, and the
// line ends and NUL that would split or cut the data file.
bool toStorable(QStringView text, QByteArray &out)
{
  if (!UnicodeToCp1250(text, out))
    return false;
  for (const char c : out)
    if (c == '\r' || c == '\n' || c == '\0')
      return false;
  return true;
}

// Six digits at least; a longer number is shown whole.
QString counterNumber(qsizetype n)
{
  const QByteArray digits = QByteArray::number(n);
  return QString::fromLatin1(RepeatText("0", 6 - int(digits.size())) + digits);
}

}  // namespace

EntryStore::EntryStore(EntryView *view, QObject *parent)
    : QObject(parent), view(view)
{
  // The selection model keeps the selection on its item while rows come and go around it.
  connect(&selectionModel, &QItemSelectionModel::selectionChanged, this,
          [this] { emit selectionChanged(SelectedIndex()); });
  // Every change of the records comes with one of the list's items.
  const auto changed = [this] { findSource.reset(); };
  connect(&list, &QAbstractItemModel::rowsInserted, this, changed);
  connect(&list, &QAbstractItemModel::rowsRemoved, this, changed);
  connect(&list, &QAbstractItemModel::modelReset, this, changed);
}

EntryStore::~EntryStore()
{
  if (releasing.joinable())
    releasing.join();
}

void EntryStore::open(const QString &path)
{
  dataFilePath = path;
  LoadEntries();
  FillNameList();
  if (tipsy.isEmpty())
    return;
  SelectIndex(0);
  if (SelectedIndex() >= 0)
    ShowEntry(SelectedText());
}

// --- records and the data file

void EntryStore::LoadEntries()
{
  presorted.reset();
  DataFileContent content;
  std::optional<NameList::Sorted> sorted;
  if (std::unique_ptr<PreloadedEntries> preloaded = TakePreload(dataFilePath)) {
    content = std::move(preloaded->content);
    sorted = std::move(preloaded->sorted);
  } else {
    // What a save cut short left behind is never data of ours: the file itself is whole.
    RemoveStaleTemporaryFiles(dataFilePath);
    // As the preload and a reload do: the heads taken while each line is in the cache.
    content = ReadDataFile(dataFilePath, true);
    sorted = NameList::sortNames(content.records, std::exchange(content.heads, {}));
  }
  knownFile = content.stamp;
  switch (content.status) {
  case DataFileContent::Missing:
    return;
  case DataFileContent::Unreadable:
    fileWholeAtStart = false;
    // Only a later change of it is news.
    CurrentDataFileStamp(dataFilePath, knownFile);
    view->showError(QStringLiteral("Cannot open file %1").arg(dataFilePath));
    return;
  case DataFileContent::CutAtNul:
    fileWholeAtStart = false;
    view->showError(QStringLiteral("The data file %1 holds a NUL byte: the entries after it were not loaded, "
                                   "and the file will not be overwritten")
                        .arg(dataFilePath));
    break;
  case DataFileContent::Read:
    break;
  }
  tipsy = std::move(content.records);
  presorted = std::move(sorted);
  setTextModified(false);
}

SaveOutcome EntryStore::SaveEntries()
{
  if (writesDeferred)
    lastSave = {};
  else if (const SaveOutcome saved = writeFile(); !saved)
    return saved;
  setTextModified(false);
  entryLoaded = true;
  UpdateCounter();
  return lastSave;
}

SaveOutcome EntryStore::writeFile()
{
  if (!writeRefusal.isEmpty()) {
    // As for a file not read whole: nothing may be written over.
    lastSave = {DataFileWrite::UnreadableAtStart, 0, {}};
    view->showError(writeRefusal);
    return lastSave;
  }
  if (!fileWholeAtStart) {
    lastSave = {DataFileWrite::UnreadableAtStart, 0, {}};
    view->showError(QStringLiteral("The data file %1 could not be read whole at start and was not overwritten")
                        .arg(dataFilePath));
    return lastSave;
  }
  DataFileSave save = SaveDataFile(dataFilePath, tipsy, &knownFile, pending);
  lastSave = save.outcome();
  switch (save.result) {
  case DataFileWrite::CannotCreate:
    view->showError(QStringLiteral("Cannot create file %1").arg(dataFilePath));
    break;
  case DataFileWrite::WriteError:
    view->showError(QStringLiteral("Stream write error"));
    break;
  case DataFileWrite::Changed:
    view->showError(ChangedOnDiskMessage.arg(dataFilePath));
    break;
  case DataFileWrite::Unreadable:
  case DataFileWrite::UnreadableAtStart:
    view->showError(ChangedUnreadableMessage.arg(dataFilePath));
    break;
  case DataFileWrite::LockedOut:
    view->showError(LockedOutMessage.arg(dataFilePath));
    break;
  case DataFileWrite::BeingWritten:
    view->showError(StillWrittenMessage.arg(dataFilePath));
    break;
  case DataFileWrite::Conflict: {
    // The other program's file is taken; the user's text stays on screen, to be saved over it.
    pending.clear();
    adoptFile(*save.file, true);
    if (const qint64 at = FindRecord(save.conflictName); at >= 0) {
      shownName = save.conflictName;
      editBase = tipsy.view(RecordList::Slot(at)).toByteArray();
      entryLoaded = true;
    }
    view->showMessageBox(ConflictMessage.arg(Cp1250ToUnicode(save.conflictName)));
    break;
  }
  case DataFileWrite::Merged:
    adoptFile(*save.file, true);
    [[fallthrough]];
  case DataFileWrite::Written:
    pending.clear();
    toldOfChange.clear();
    if (!save.historyNote.isEmpty())
      view->showError(save.historyNote);
    break;
  }
  return lastSave;
}

EntryStore::FileFollow EntryStore::FollowDataFile()
{
  DataFileStamp now;
  // A file gone stays gone until the next save writes it anew.
  if (!CurrentDataFileStamp(dataFilePath, now) || !now.exists || now == knownFile)
    return FileFollow::Unchanged;
  if (now == unreadableFile)
    return FileFollow::Kept;
  // Half a file is never taken for the file. The look through the other programs' files takes
  // a millisecond or more: it runs while the file is read, and what was read goes if it finds one.
  bool beingWritten = false;
  std::thread looking;
  try {
    looking = std::thread([&] { beingWritten = OpenForWritingElsewhere(dataFilePath); });
  } catch (const std::system_error &) {
    beingWritten = OpenForWritingElsewhere(dataFilePath);
  }
  DataFileContent content = ReadDataFile(dataFilePath, true);
  if (looking.joinable())
    looking.join();
  if (beingWritten)
    return FileFollow::BeingWritten;
  if (content.status == DataFileContent::Missing)
    return FileFollow::Unchanged;
  if (content.status != DataFileContent::Read) {
    unreadableFile = now;
    tellOnce(ChangedUnreadableMessage.arg(dataFilePath));
    return FileFollow::Kept;
  }
  // Written to while it was read: what was read may be half of each.
  if (content.stamp != now)
    return FileFollow::Unsettled;
  // Unsaved text stays on screen as it is; a save then tells whether its entry changed meanwhile.
  adoptFile(content, textModified);
  return FileFollow::Reloaded;
}

void EntryStore::TellStillWritten()
{
  tellOnce(StillWrittenMessage.arg(dataFilePath));
}

void EntryStore::adoptFile(DataFileContent &content, bool keepScreen)
{
  const int selected = SelectedIndex();
  const QByteArray selectedName = selected < 0 ? QByteArray() : list.text(selected);
  const qint64 shownAt = entryLoaded ? FindRecord(shownName) : -1;
  const QByteArray shownRecord = shownAt < 0 ? QByteArray() : tipsy.view(RecordList::Slot(shownAt)).toByteArray();

  // A file a save merged with (read without heads) has its heads taken here; a reload's came
  // with the records.
  NameList::Sorted sorted = content.heads.collation.size() == size_t(content.records.slotCount())
                                ? NameList::sortNames(content.records, std::move(content.heads))
                                : NameList::sortNames(content.records);
  list.fill(tipsy, {});  // the views let go of the old records before they go
  // Handing back the old records' memory takes a while for a large file: not on this thread.
  if (releasing.joinable())
    releasing.join();
  RecordList old = std::exchange(tipsy, std::move(content.records));
  try {
    releasing = std::thread([old = std::move(old)]() mutable { old = RecordList(); });
  } catch (const std::system_error &) {
    // No thread: they go here.
  }
  list.fill(tipsy, std::move(sorted));
  knownFile = content.stamp;
  fileWholeAtStart = true;
  toldOfChange.clear();
  pending.clear();

  if (selected >= 0) {
    const int row = list.findName(selectedName);
    SelectIndex(row >= 0 ? row : std::min(list.placeOf(selectedName), list.count() - 1));
  }
  // The entry on screen follows its record; gone, its text stays to be saved anew, as after Delete.
  if (entryLoaded) {
    const qint64 at = FindRecord(shownName);
    if (at < 0) {
      entryLoaded = false;
    } else if (!keepScreen) {
      if (tipsy.view(RecordList::Slot(at)) != shownRecord)
        setMemoToBody(at);
      editBase = tipsy.view(RecordList::Slot(at)).toByteArray();
    }
  }
  UpdateCounter();
}

int EntryStore::lastItemOfName(const QByteArray &name) const
{
  int row = list.findName(name);
  while (row >= 0 && row + 1 < list.count() && list.text(row + 1) == name)
    ++row;
  return row;
}

void EntryStore::tellOnce(const QString &message)
{
  if (message == toldOfChange)
    return;
  toldOfChange = message;
  view->showError(message);
}

void EntryStore::FillNameList()
{
  std::optional<NameList::Sorted> sorted = std::exchange(presorted, std::nullopt);
  if (tipsy.isEmpty())
    return;
  // The list's items point at the records; it reads the names from them.
  if (sorted && sorted->items.size() == size_t(tipsy.size()))
    list.fill(tipsy, std::move(*sorted));
  else
    list.fill(tipsy);
}

void EntryStore::ShowEntry(const QByteArray &name)
{
  showRecord(name, FindRecord(name));
}

void EntryStore::showRecord(const QByteArray &name, qint64 at)
{
  setMemo(nullptr);
  view->setNameText(QString());
  if (at < 0)
    return;
  setMemoToBody(at);
  view->setNameText(Cp1250ToUnicode(name));
  shownName = name;
  editBase = tipsy.view(RecordList::Slot(at)).toByteArray();
  setTextModified(false);
  entryLoaded = true;
}

void EntryStore::setMemoToBody(qint64 at)
{
  const QList<QByteArray> body = EntryBodyLines(tipsy.view(RecordList::Slot(at)));
  QStringList lines;
  lines.reserve(body.size());
  for (const QByteArray &line : body)
    lines.append(Cp1250ToUnicode(line));
  setMemo(&lines);
}

void EntryStore::setMemo(const QStringList *lines)
{
  const bool outer = std::exchange(settingMemo, true);
  if (lines)
    view->setMemoLines(*lines);
  else
    view->clearMemo();
  settingMemo = outer;
}

qint64 EntryStore::FindRecord(QByteArrayView name) const
{
  // Records of one name have neighbouring items in store order, so the first of them is the
  // record sought.
  const int row = list.findName(name);
  return row < 0 ? -1 : qint64(list.recordOf(row));
}

// --- the name list and its selection

int EntryStore::SelectedIndex() const
{
  const QModelIndexList rows = selectionModel.selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

void EntryStore::SelectIndex(int row)
{
  if (row < 0 || row >= list.count()) {
    selectionModel.clear();
    return;
  }
  selectionModel.setCurrentIndex(list.index(row), QItemSelectionModel::ClearAndSelect);
}

QByteArray EntryStore::SelectedText() const
{
  const int selected = SelectedIndex();
  return selected < 0 ? QByteArray() : list.text(selected);
}

// An item that goes takes the selection with it; no neighbour is selected in its place, as
// a list view does with its current item.
void EntryStore::removeItem(int row)
{
  if (selectionModel.currentIndex().row() == row)
    selectionModel.setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
  list.removeAt(row);
}

// --- counter and Index

QString EntryStore::CounterText(qsizetype position, qsizetype count)
{
  return counterNumber(position) + QStringLiteral(" / ") + counterNumber(count);
}

void EntryStore::UpdateCounter()
{
  const int selected = SelectedIndex();
  const QString text = CounterText(selected + 1, list.count());
  if (text == counter)
    return;
  counter = text;
  index = QString::number(selected);
  emit counterChanged(counter, index);
}

// --- browsing

bool EntryStore::mayDiscard()
{
  return !textModified || view->askYesNo(DiscardQuestion) == ResultYes;
}

void EntryStore::TextChanged()
{
  if (!settingMemo)
    setTextModified(true);
}

void EntryStore::setTextModified(bool modified)
{
  if (std::exchange(textModified, modified) != modified)
    emit textModifiedChanged(modified);
}

void EntryStore::ShowSelectedAfterClick()
{
  if (SelectedIndex() < 0 || !mayDiscard())
    return;
  const int selected = SelectedIndex();
  if (selected < 0)
    return;
  // The item knows its record; the name's first item knows the name's first record.
  showRecord(list.text(selected), list.recordOf(list.firstOfName(selected)));
}

std::shared_ptr<const FindSource> EntryStore::FindSourceNow() const
{
  if (!findSource)
    findSource = std::make_shared<const FindSource>(FindSource{tipsy, list.records()});
  return findSource;
}

bool EntryStore::ShowFound(RecordList::Slot slot, const QByteArray &name)
{
  int row = list.findName(name);
  if (row < 0)
    return false;
  for (int r = row; r < list.count() && list.nameView(r) == QByteArrayView(name); ++r)
    if (list.recordOf(r) == slot) {
      row = r;
      break;
    }
  SelectIndex(row);
  ShowSelectedAfterClick();
  return true;
}

void EntryStore::ListKeyPress(QChar ch)
{
  if (ch == Enter)
    ShowSelectedAfterClick();
}

void EntryStore::SearchKeyUp(const QString &searchText)
{
  QByteArray prefix;
  // A character without a Windows-1250 byte is in no name.
  if (!UnicodeToCp1250(searchText, prefix))
    return;
  const int row = list.findPrefix(LowerCp1250(prefix));
  if (row >= 0)
    SelectIndex(row);
}

void EntryStore::SearchKeyPress(QChar ch, const QString &searchText)
{
  if (searchText.isEmpty() || ch != Enter)
    return;
  ShowSelectedAfterClick();
}

// --- editing

void EntryStore::NewEntry()
{
  if (!mayDiscard())
    return;
  setMemo(nullptr);
  view->setNameText(NewEntryName);
  view->selectNameForTyping();
  setTextModified(false);
  entryLoaded = false;
}

void EntryStore::SaveEntry()
{
  const QString nameText = view->nameText();
  if (nameText.isEmpty()) {
    view->showMessageBox(NoNameMessage);
    return;
  }
  const QChar markChar = Cp1250ToUnicode(QByteArrayView(&EntryMark, 1)).front();
  const QStringList memo = view->memoLines();
  // A mark in the body would split its line once the entry is read back.
  const auto hasMark = [markChar](const QString &line) { return line.contains(markChar); };
  if (nameText.contains(markChar) || std::any_of(memo.begin(), memo.end(), hasMark)) {
    view->showMessageBox(MarkMessage);
    return;
  }
  QByteArray name;
  QList<QByteArray> body(memo.size());
  bool storable = toStorable(nameText, name);
  for (qsizetype i = 0; storable && i < memo.size(); ++i)
    storable = toStorable(memo[i], body[i]);
  if (!storable) {
    view->showMessageBox(UnsavableMessage);
    return;
  }

  // A name taken but for letter case needs a loaded entry; only one of exactly this name is
  // replaced (its first record and that record's item, the first of the name's items).
  EntryChange change{name, std::nullopt, MakeEntryRecord(name, body), false};
  if (list.hasNameIgnoringCase(name)) {
    if (!entryLoaded) {
      view->showMessageBox(NameTakenMessage);
      return;
    }
    change.nameTakenIgnoringCase = true;
    if (const qint64 at = FindRecord(name); at >= 0) {
      change.before = tipsy.view(RecordList::Slot(at)).toByteArray();
      // The entry on screen changed by another program since it was shown (the file was read
      // again under the unsaved text): told, and saved over only when saved again.
      if (name == shownName && *change.before != editBase) {
        editBase = *change.before;
        view->showMessageBox(ConflictMessage.arg(nameText));
        return;
      }
      removeItem(list.findName(name));  // while its record still gives the name
      tipsy.remove(RecordList::Slot(at));
    }
  }

  const RecordList::Slot slot = tipsy.append(*change.after);
  const int row = list.add(name, slot);
  const QByteArray record = *change.after;
  pending.append(std::move(change));
  const SaveOutcome saved = SaveEntries();
  if (!saved)
    return;
  shownName = name;
  editBase = record;
  // The last item of this name: the one just added.
  SelectIndex(saved.result == DataFileWrite::Merged ? lastItemOfName(name) : row);
}

void EntryStore::DeleteEntry()
{
  const int selected = SelectedIndex();
  if (selected < 0)
    return;
  const QByteArray name = SelectedText();
  const int first = list.firstOfName(selected);
  const qint64 at = qint64(list.recordOf(first));
  const QString question = QStringLiteral("Skasować \"%1\"?").arg(Cp1250ToUnicode(name));
  if (view->askYesNo(question) != ResultYes)
    return;
  // The first record of the name goes, and the selected item: the items of the name before it
  // take the record of their next neighbour, so that they stay in store order.
  for (int row = first; row >= 0 && row < selected; ++row)
    list.setRecordOf(row, list.recordOf(row + 1));
  pending.append({name, tipsy.view(RecordList::Slot(at)).toByteArray(), std::nullopt, false});
  tipsy.remove(RecordList::Slot(at));
  removeItem(selected);
  if (!SaveEntries())
    return;
  entryLoaded = false;
}
