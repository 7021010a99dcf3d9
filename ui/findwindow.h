#pragma once
// The find window (Ctrl+F): every entry whose name or a body line holds a text, one row an entry
// in the list's order, following each key. The search runs on threads of its own over a copy of
// the records (store/entryfind.h); a row shown (Enter, a double-click, F3) is shown in the main
// window as a click on its item there. It remembers nothing in the settings file.

#include "entryfind.h"
#include "wiad.h"

#include <QAbstractListModel>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <vector>

class QCheckBox;
class QLineEdit;
class NameListView;
class SkinDrag;
class TForm1;

// The hits of one search, as the result list shows them: "name: line", the line cut so that
// the match stands near its start.
class FoundList : public QAbstractListModel {
  Q_OBJECT
public:
  using QAbstractListModel::QAbstractListModel;

  // Where a row's match lies in its text, as a QPoint (start, length).
  static constexpr int MatchRole = Qt::UserRole + 1;

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

  // A new search's rows replace the old; the same search's later rows go after its first.
  void reset(std::shared_ptr<const FindSource> source, std::shared_ptr<const EntryFinder> finder);
  void extend(const std::vector<quint32> &hits);
  RecordList::Slot recordOf(int row) const;
  QByteArray nameOf(int row) const;

private:
  std::shared_ptr<const FindSource> source;
  std::shared_ptr<const EntryFinder> finder;
  std::vector<quint32> rows;  // of source->order
};

class FindWindow : public SkinDialog {
  Q_OBJECT
public:
  explicit FindWindow(TForm1 *main);
  ~FindWindow() override;

  static inline const QString CheckBoxText = QString::fromUtf8("bez ogonków");

  bool searching() const { return search != nullptr; }
  int hitCount() const;

public slots:
  // Ctrl+F: shown over the main window (or raised), the field's text selected.
  void open();
  // Enter or a double-click: the current row's entry in the main window.
  void showCurrent();
  // F3 / Shift+F3: the next or previous row made current and shown.
  void showNext();
  void showPrevious();

signals:
  void searchDone();

protected:
  void keyPressEvent(QKeyEvent *e) override;
  void hideEvent(QHideEvent *e) override;

private:
  void restart();
  // The same search again over the entries as they are now, on the same entry where it is found.
  void rerun();
  void stop();
  void hitsFound(quint64 generation, const std::vector<quint32> &hits, bool done);
  void updateCount();
  void step(int by);

  TForm1 *const main;
  QLineEdit *_TEKST;
  QCheckBox *_OGONKI;
  NameListView *_WYNIKI;
  QLabel *_ILE;
  PictureButton *_POKAZ;
  PictureButton *_ZAMKNIJ;
  FoundList hits;
  QThreadPool pool;
  std::shared_ptr<EntrySearch> search;
  quint64 generation = 0;
  SkinDrag *drag;  // by the picture, as the main window is dragged
  QTimer restartSoon;  // coalesces the main list's changes
  QByteArray keptName;  // of the current row before a rerun, until found again
};

extern FindWindow *FindForm;
