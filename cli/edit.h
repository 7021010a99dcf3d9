#pragma once
// The commands that change the data file (add, delete, import) drive the window's own store
// through a view of their own: the name field and the memo are the command's arguments, every
// question is answered yes (the command is the user's answer), and a refusal is told in the
// window's own words. So every rule of the window's Save and Delete holds as it is, and the file
// is written as the window writes it, merged with what another program saved since it was read.

#include "entrystore.h"
#include "entryview.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class CommandView : public EntryView {
public:
  QString name;
  QStringList memo;
  QStringList messages;  // the message dialog's texts: refusals
  QStringList errors;    // the error box's texts

  QString nameText() const override { return name; }
  void setNameText(const QString &text) override { name = text; }
  void selectNameForTyping() override {}
  QStringList memoLines() const override { return memo; }
  void setMemoLines(const QStringList &lines) override { memo = lines; }
  void clearMemo() override { memo.clear(); }
  int askYesNo(const QString &) override;
  int showMessageBox(const QString &text) override;
  void showError(const QString &message) override { errors.append(message); }
};

// Changes to the data file, made in memory one by one and written once.
class EntrySession {
public:
  explicit EntrySession(const QString &dataPath);

  // Reads the file; false after telling why it may not be changed (it could not be read whole).
  bool open()
  {
    read();
    return usable();
  }
  // The two halves of open(), for a command that looks at the entries before it tells anything.
  void read();
  bool usable();
  // The window's Save of this name and body (Windows-1250): with `replace` as for a shown entry,
  // which replaces the stored entry of exactly this name; without as for a new one, which a name
  // taken but for letter case refuses. False after telling the refusal, prefixed by `source`.
  bool save(const QByteArray &name, const QList<QByteArray> &lines, bool replace, const QString &source);
  // The first entry of exactly this name, its record or its body; false when there is none.
  bool record(const QByteArray &name, QByteArray &record) const;
  bool body(const QByteArray &name, QList<QByteArray> &lines) const;
  // Every record read, in file order.
  QList<QByteArray> records() const { return store.Tipsy().toList(); }
  // Whether a stored name equals this one but for letter case.
  bool hasNameIgnoringCase(const QByteArray &name) const { return store.names().hasNameIgnoringCase(name); }
  // The window's Delete of the first entry of exactly this name; false when there is none (told).
  bool remove(const QByteArray &name);
  // Writes the file, durably and only over the file that was read; false after telling why not.
  bool commit();

private:
  QString path;
  CommandView view;
  EntryStore store{&view};
};

