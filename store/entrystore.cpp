#include "entrystore.h"

#include "cp1250.h"
#include "datafile.h"
#include "dialogresult.h"
#include "entryrecord.h"
#include "entryview.h"
#include "textroutines.h"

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

QString counterNumber(qsizetype n)
{
  const QByteArray digits = QByteArray::number(n);
  return QString::fromLatin1(RepeatText("0", 6 - int(digits.size())) + digits);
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
  // What a save cut short left behind is never data of ours: the file itself is whole.
  RemoveStaleTemporaryFiles(DataFilePath);
  DataFileContent content = ReadDataFile(DataFilePath);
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
  if (Tipsy.isEmpty())
    return;
  // The list copies the names straight from the records.
  list.fill(Tipsy.size(), [this](qsizetype i) { return nameOf(Tipsy[i]); });
}

void EntryStore::ShowEntry(const QByteArray &name)
{
  // Clearing the memo reaches TextChanged, but an emptied memo is no change of the user's.
  const bool modified = TextModified;
  view->clearMemo();
  TextModified = modified;
  view->setNameText(QString());

  const int at = FindRecord(name);
  if (at < 0)
    return;
  const QList<QByteArray> body = EntryBodyLines(Tipsy[at]);
  QStringList lines;
  lines.reserve(body.size());
  for (const QByteArray &line : body)
    lines.append(Cp1250ToUnicode(line));
  view->setMemoLines(lines);
  view->setNameText(Cp1250ToUnicode(name));
  TextModified = false;
  EntryLoaded = true;
}

int EntryStore::FindRecord(QByteArrayView name) const
{
  for (qsizetype i = 0; i < Tipsy.size(); ++i)
    if (nameOf(Tipsy[i]) == name)
      return int(i);
  return -1;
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
  ShowEntry(SelectedText());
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

  const QByteArray lowerName = LowerCp1250(name);
  for (int row = 0; row < list.count(); ++row) {
    if (list.lowerText(row) != lowerName)
      continue;
    if (!EntryLoaded) {
      view->showMessageBox(NameTakenMessage);
      return;
    }
    const int at = FindRecord(name);
    if (at < 0)
      continue;
    Tipsy.removeAt(at);
    // The item of the removed record, which is not the matched one when only the case agrees.
    for (int item = 0; item < list.count(); ++item) {
      if (list.text(item) == name) {
        list.removeAt(item);
        break;
      }
    }
    break;
  }

  Tipsy.append(MakeEntryRecord(name, body));
  list.add(name);
  if (!SaveEntries())
    return;
  for (int row = list.count() - 1; row >= 0; --row) {
    if (list.text(row) == name) {
      SelectIndex(row);
      break;
    }
  }
}

void EntryStore::DeleteEntry()
{
  if (selected < 0)
    return;
  const int at = FindRecord(SelectedText());
  if (at < 0)
    return;
  const QString question = QStringLiteral("Skasować \"%1\"?").arg(Cp1250ToUnicode(nameOf(Tipsy[at])));
  if (view->askYesNo(question) != ResultYes)
    return;
  Tipsy.removeAt(at);
  list.removeAt(selected);
  if (!SaveEntries())
    return;
  EntryLoaded = false;
}
