#pragma once
// What the entry rules need of the window: the name field, the memo, and the program's
// dialogs. The main window implements it; tests implement it without widgets.

#include <QString>
#include <QStringList>

class EntryView {
public:
  virtual ~EntryView() = default;

  virtual QString nameText() const = 0;
  virtual void setNameText(const QString &text) = 0;
  // Selects the whole name and gives the name field the focus, so typing replaces it.
  virtual void selectNameForTyping() = 0;

  // The memo's lines as the memo shows them (wrapped lines apart, final empty line left out).
  virtual QStringList memoLines() const = 0;
  // Replaces the memo's text; a change of the memo's text reaches EntryStore::TextChanged.
  virtual void setMemoLines(const QStringList &lines) = 0;
  virtual void clearMemo() = 0;

  virtual int askYesNo(const QString &text) = 0;        // a DialogResult: yes, no or closed
  virtual int showMessageBox(const QString &text) = 0;  // the program's message dialog
  // The standard error box for errors that escape a handler ("Kwillo", stop icon, OK).
  virtual void showError(const QString &message) = 0;
};
