#pragma once
// The entries: the store Tipsy, the data file, the name list with its selection, the counter,
// the editing flags, and the rules of showing, browsing, searching, New, Save and Delete.
// The main window's handlers call into here; nothing here touches a widget.

#include "entryfind.h"
#include "saveroad.h"
#include "namelist.h"

#include <memory>
#include <optional>
#include <thread>

#include <QByteArray>
#include <QItemSelectionModel>
#include <QList>
#include <QObject>
#include <QString>

class EntryView;

class EntryStore : public QObject {
  Q_OBJECT
public:
  explicit EntryStore(EntryView *view, QObject *parent = nullptr);
  ~EntryStore() override;

  static inline const QString DiscardQuestion = QStringLiteral("Do tekstu wprowadzono zmiany. Kontynuować?");

  // Loads the data file at this path, fills the name list, then selects and shows its first
  // name: the whole start of the store, for the window, the tests and the benchmarks alike.
  void open(const QString &dataFilePath);

  // --- records and the data file
  const QString &DataFilePath() const { return dataFilePath; }
  const RecordList &Tipsy() const { return tipsy; }  // in store order
  bool TextModified() const { return textModified; }
  bool EntryLoaded() const { return entryLoaded; }

  // False when the file was not written (the error was shown). When another program changed
  // other entries since the file was read, the save is made on its file, which the store then
  // takes as after a reload (list, selection, counter), leaving the screen as it is.
  SaveOutcome SaveEntries();
  // Why the last save was or was not written (Save and Delete tell the user themselves).
  const SaveOutcome &LastSave() const { return lastSave; }

  enum class FileFollow {
    Unchanged,  // the file is as this copy last read or wrote it, or gone
    Reloaded,   // read again
    Kept,       // changed, but kept as shown: the file cannot be read
    Unsettled,  // changed again while it was read: to be read once it settles
    BeingWritten,  // another program has it open for writing: to be read once it is closed
  };
  Q_ENUM(FileFollow)
  // Follows a change another program made to the data file: reads it again, keeping the selected
  // name (or the nearest) and the entry on screen (unsaved text: the name field and the memo as
  // they are). A file that cannot be read is kept back and told of once. Never writes.
  FileFollow FollowDataFile();
  // Tells the user, once, that another program keeps the file open for writing.
  void TellStillWritten();
  // While on, SaveEntries() writes nothing and succeeds, so Save and Delete change only the
  // records and the list; once off, the next SaveEntries() writes them all at once.
  void deferWrites(bool on) { writesDeferred = on; }
  // Every write refused with this error, as when no file may be chosen.
  void refuseWrites(const QString &message) { writeRefusal = message; }
  void ShowEntry(const QByteArray &name);
  // The slot of the first record in store order of exactly this name, or -1.
  qint64 FindRecord(QByteArrayView name) const;

  // --- the name list and its selection
  NameList &names() { return list; }
  const NameList &names() const { return list; }
  // The one selection of the name list: the list view adopts it.
  QItemSelectionModel *selection() { return &selectionModel; }
  int SelectedIndex() const;
  void SelectIndex(int row);  // -1 or out of range clears the selection
  QByteArray SelectedText() const;

  // --- counter and Index
  QString CounterCaption() const { return counter; }
  QString IndexCaption() const { return index; }
  void UpdateCounter();
  // "000003 / 000042": the position from 1 (0 for none) and the count, whole beyond six digits.
  static QString CounterText(qsizetype position, qsizetype count);

  // --- browsing
  void TextChanged();                             // _TRESCChange
  void ShowSelectedAfterClick();                  // _LISTAMouseDown, left button, selection already moved
  void ListKeyPress(QChar ch);                    // _LISTAKeyPress
  void SearchKeyUp(const QString &searchText);    // _SZUKAJKeyUp
  void SearchKeyPress(QChar ch, const QString &searchText);  // _SZUKAJKeyPress

  // --- editing
  void NewEntry();     // _NOWYClick
  void SaveEntry();    // _ZAPISZClick
  void DeleteEntry();  // _USUNClick

  // --- find
  // The records and the list's order as they are now, for a search on other threads; one copy
  // serves every search until the list changes.
  std::shared_ptr<const FindSource> FindSourceNow() const;
  // Shows a found record as a click on its item does (the discard question included), its item
  // selected: the item of this slot, else the first of this name. False when the name has gone.
  bool ShowFound(RecordList::Slot slot, const QByteArray &name);

  // The discard question when the body has unsaved changes; true when it may be lost.
  bool mayDiscard();

signals:
  void selectionChanged(int row);
  void counterChanged(const QString &counter, const QString &index);
  void textModifiedChanged(bool modified);

private:
  void LoadEntries();
  void FillNameList();
  void showRecord(const QByteArray &name, qint64 at);  // at: a slot of Tipsy, or -1
  // The memo as the store sets it: no change of the user's (null: emptied).
  void setMemo(const QStringList *lines);
  void setMemoToBody(qint64 at);
  void setTextModified(bool modified);
  // keepScreen: the name field and the memo stay as they are (a save's own merge or conflict).
  void adoptFile(DataFileContent &content, bool keepScreen = false);
  int lastItemOfName(const QByteArray &name) const;
  void tellOnce(const QString &message);
  void removeItem(int row);
  SaveOutcome writeFile();  // the error shown when not written

  EntryView *view;
  QString dataFilePath;
  RecordList tipsy;  // the list's items name their records by slot
  bool textModified = false;
  bool entryLoaded = false;
  bool settingMemo = false;
  bool writesDeferred = false;
  NameList list{tipsy};
  QItemSelectionModel selectionModel{&list};
  QString counter = QStringLiteral("000000 / 000000");
  QString index = QStringLiteral("0");
  bool fileWholeAtStart = true;  // false: the file could not be read whole, never overwrite it
  DataFileStamp knownFile;       // the file as this copy last read or wrote it
  DataFileStamp unreadableFile;  // a change of the file that could not be read
  QString writeRefusal;          // set: nothing is written
  QString toldOfChange;          // what the user was told of the file's change since knownFile
  QByteArray shownName;          // of the entry on screen while EntryLoaded
  QByteArray editBase;           // its record as shown or last saved: what the user's text changes
  QList<EntryChange> pending;    // the changes made since the file was last read or written
  SaveOutcome lastSave;
  std::optional<NameList::Sorted> presorted;  // the list's order of Tipsy, sorted while loading
  mutable std::shared_ptr<const FindSource> findSource;  // null: to be copied at the next search
  std::thread releasing;  // gives the records a reload replaced back to the system
};
