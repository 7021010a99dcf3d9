#include "entrystore.h"

#include "cp1250.h"
#include "datafile.h"
#include "dialogresult.h"
#include "entryrecord.h"
#include "entryview.h"
#include "preload.h"

#include <algorithm>

namespace {

const QString NoNameMessage = QStringLiteral("Musisz podać jakąś nazwę!");
const QString MarkMessage = QStringLiteral("Nie możesz używać znaku \"ě\"!");
const QString NameTakenMessage = QStringLiteral("Wpis o tej nazwie już istnieje!");
const QString UnsavableMessage = QStringLiteral("Tekst zawiera znaki, których nie można zapisać!");
const QString ChangedOnDiskMessage = QStringLiteral(
    "Plik danych %1 został zmieniony przez inny program. Zmian nie zapisano, aby nie zniszczyć "
    "tamtych; zostają w otwartym oknie. Uruchom program ponownie, aby wczytać plik");
const QString NewEntryName = QStringLiteral("Nienazwany");
constexpr QChar Enter = QChar(13);

QByteArrayView nameOf(QByteArrayView record)
{
  const qsizetype mark = record.indexOf(EntryMark);
  return mark < 0 ? record : record.first(mark);
}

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
  return QString::number(n).rightJustified(6, u'0');
}

}  // namespace

EntryStore::EntryStore(EntryView *view, QObject *parent)
    : QObject(parent), view(view)
{
  // The selection stays on its item while rows come and go around it.
  connect(&list, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
    if (selected >= first)
      SelectIndex(selected + (last - first + 1));
  });
  connect(&list, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
    if (selected > last)
      SelectIndex(selected - (last - first + 1));
    else if (selected >= first)
      SelectIndex(-1);
  });
  connect(&list, &QAbstractItemModel::modelReset, this, [this] { SelectIndex(-1); });
}

// --- records and the data file

void EntryStore::LoadEntries()
{
  presorted.reset();
  DataFileContent content;
  std::optional<NameList::Sorted> sorted;
  if (std::unique_ptr<PreloadedEntries> preloaded = TakePreload(DataFilePath)) {
    content = std::move(preloaded->content);
    sorted = std::move(preloaded->sorted);
  } else {
    // What a save cut short left behind is never data of ours: the file itself is whole.
    RemoveStaleTemporaryFiles(DataFilePath);
    content = ReadDataFile(DataFilePath);
  }
  knownFile = content.stamp;
  switch (content.status) {
  case DataFileContent::Missing:
    return;
  case DataFileContent::Unreadable:
    fileWholeAtStart = false;
    view->showError(QStringLiteral("Cannot open file %1").arg(DataFilePath));
    return;
  case DataFileContent::CutAtNul:
    fileWholeAtStart = false;
    view->showError(QStringLiteral("The data file %1 holds a NUL byte: the entries after it were not loaded, "
                                   "and the file will not be overwritten")
                        .arg(DataFilePath));
    break;
  case DataFileContent::Read:
    break;
  }
  Tipsy = std::move(content.records);
  presorted = std::move(sorted);
  TextModified = false;
}

bool EntryStore::SaveEntries()
{
  if (!fileWholeAtStart) {
    view->showError(QStringLiteral("The data file %1 could not be read whole at start and was not overwritten")
                        .arg(DataFilePath));
    return false;
  }
  switch (WriteDataFile(DataFilePath, Tipsy, &knownFile)) {
  case DataFileWrite::CannotCreate:
    view->showError(QStringLiteral("Cannot create file %1").arg(DataFilePath));
    return false;
  case DataFileWrite::WriteError:
    view->showError(QStringLiteral("Stream write error"));
    return false;
  case DataFileWrite::Changed:
    view->showError(ChangedOnDiskMessage.arg(DataFilePath));
    return false;
  case DataFileWrite::Written:
    break;
  }
  TextModified = false;
  EntryLoaded = true;
  UpdateCounter();
  return true;
}

void EntryStore::FillNameList()
{
  std::optional<NameList::Sorted> sorted = std::exchange(presorted, std::nullopt);
  if (Tipsy.isEmpty())
    return;
  // The list's items point at the records; it reads the names from them.
  if (sorted && sorted->items.size() == size_t(Tipsy.size()))
    list.fill(Tipsy, std::move(*sorted));
  else
    list.fill(Tipsy);
}

void EntryStore::ShowEntry(const QByteArray &name)
{
  showRecord(name, FindRecord(name));
}

void EntryStore::showRecord(const QByteArray &name, qint64 at)
{
  // Clearing the memo reaches TextChanged, but an emptied memo is no change of the user's.
  const bool modified = TextModified;
  view->clearMemo();
  TextModified = modified;
  view->setNameText(QString());
  if (at < 0)
    return;
  const QList<QByteArray> body = EntryBodyLines(Tipsy.view(RecordList::Slot(at)));
  QStringList lines;
  lines.reserve(body.size());
  for (const QByteArray &line : body)
    lines.append(Cp1250ToUnicode(line));
  view->setMemoLines(lines);
  view->setNameText(Cp1250ToUnicode(name));
  TextModified = false;
  EntryLoaded = true;
}

qint64 EntryStore::FindRecord(QByteArrayView name) const
{
  // Records of one name have neighbouring items in store order, so the first of them is the
  // record sought. A list filled with other names (as tests do) has no such items.
  if (listIsOfTipsy()) {
    const int row = list.findName(name);
    return row < 0 ? -1 : qint64(list.recordOf(row));
  }
  qint64 found = -1;
  Tipsy.forEachSlot([&](RecordList::Slot s) {
    if (found < 0 && nameOf(Tipsy.view(s)) == name)
      found = s;
  });
  return found;
}

// --- the name list and its selection

void EntryStore::SelectIndex(int row)
{
  if (row < 0 || row >= list.count())
    row = -1;
  if (row == selected)
    return;
  selected = row;
  emit selectionChanged(row);
}

QByteArray EntryStore::SelectedText() const
{
  return selected < 0 ? QByteArray() : list.text(selected);
}

// --- counter and Index

QString EntryStore::CounterText(qsizetype position, qsizetype count)
{
  return counterNumber(position) + QStringLiteral(" / ") + counterNumber(count);
}

void EntryStore::UpdateCounter()
{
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
  return !TextModified || view->askYesNo(DiscardQuestion) == ResultYes;
}

void EntryStore::TextChanged()
{
  TextModified = true;
}

void EntryStore::ShowSelectedAfterClick()
{
  if (selected < 0 || !mayDiscard())
    return;
  if (!listIsOfTipsy()) {
    ShowEntry(SelectedText());
    return;
  }
  // The item knows its record; the name's first item knows the name's first record.
  showRecord(list.text(selected), list.recordOf(list.firstOfName(selected)));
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
  view->clearMemo();
  view->setNameText(NewEntryName);
  view->selectNameForTyping();
  TextModified = false;
  EntryLoaded = false;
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
  if (list.hasNameIgnoringCase(name)) {
    if (!EntryLoaded) {
      view->showMessageBox(NameTakenMessage);
      return;
    }
    if (const qint64 at = FindRecord(name); at >= 0) {
      list.removeAt(list.findName(name));  // while its record still gives the name
      Tipsy.remove(RecordList::Slot(at));
    }
  }

  const RecordList::Slot slot = Tipsy.append(MakeEntryRecord(name, body));
  const int row = listIsOfTipsy() ? list.add(name, slot) : list.add(name);
  if (!SaveEntries())
    return;
  // The last item of this name: the one just added.
  SelectIndex(row);
}

void EntryStore::DeleteEntry()
{
  if (selected < 0)
    return;
  const QByteArray name = SelectedText();
  const int first = listIsOfTipsy() ? list.firstOfName(selected) : -1;
  const qint64 at = first >= 0 ? qint64(list.recordOf(first)) : FindRecord(name);
  if (at < 0)
    return;
  const QString question = QStringLiteral("Skasować \"%1\"?").arg(Cp1250ToUnicode(name));
  if (view->askYesNo(question) != ResultYes)
    return;
  // The first record of the name goes, and the selected item: the items of the name before it
  // take the record of their next neighbour, so that they stay in store order.
  for (int row = first; row >= 0 && row < selected; ++row)
    list.setRecordOf(row, list.recordOf(row + 1));
  Tipsy.remove(RecordList::Slot(at));
  list.removeAt(selected);
  if (!SaveEntries())
    return;
  EntryLoaded = false;
}
