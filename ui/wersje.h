#pragma once
// TForm5, the history's dialog: the shown entry's earlier versions and the entries deleted
// lately, a row each (time and first line), over the skin's texture. Choosing one gives the
// caller its name and text; nothing is written.

#include "wiad.h"

#include <QList>
#include <QString>
#include <QStringList>

class QListWidget;

struct VersionRow {
  QString text;      // what the row shows and screen readers read
  QString name;      // the entry's name then
  QStringList lines; // and its body
};

class TForm5 : public SkinDialog {
  Q_OBJECT
public:
  explicit TForm5(QWidget *parent = nullptr);
  // Shows the rows modally at the screen's centre, the first one current; Ok when one was chosen
  // (Chosen()), No for Esc or the NIE knob, Closed when the window system closed it.
  int Run(const QString &title, const QList<VersionRow> &rows);
  int Chosen() const { return chosen; }

  QLabel *Label1;      // the title over the bar
  QListWidget *Lista;  // the rows
  PictureButton *_OK;  // choose the current row
  PictureButton *_NIE; // close

protected:
  void keyPressEvent(QKeyEvent *e) override;

private:
  void choose();
  int chosen = -1;
};

extern TForm5 *Form5;
