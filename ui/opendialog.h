#pragma once
// An open-file dialog that remembers its file name between uses, like the program's other
// stored components: the name a user confirmed is kept even when no such file exists.

#include <QString>

class QWidget;

class OpenDialog {
public:
  OpenDialog(QString filter, QString title) : filter(std::move(filter)), title(std::move(title)) {}

  QString fileName() const { return name; }
  void setFileName(const QString &fileName) { name = fileName; }
  QString filterText() const { return filter; }
  QString titleText() const { return title; }

  // Shows the dialog modally on the remembered name; true when the user confirmed a name.
  bool Execute(QWidget *parent);

private:
  QString filter;
  QString title;
  QString name;
};
