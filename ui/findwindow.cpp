/*
 * Finds the entries that hold a typed text and lists them, each row giving the entry's name and,
 * for a match elsewhere, a piece of the line around it. A change of the text or the checkbox
 * cancels the running search and starts another on the pool, over one source that the list shares.
 * Its reports are queued to the window's thread, where they lengthen the list and renew the count.
 * Each search carries a run number, and reports of an earlier run are dropped. The chosen row goes
 * to the main window, from the list, the button or the next and previous steps.
 */
#include "findwindow.h"

#include "cp1250.h"
#include "entryrecord.h"
#include "namelistview.h"
#include "main.h"
#include "picturebutton.h"
#include "skin.h"
#include "skinaccess.h"
#include "skindrag.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>

FindWindow *FindForm = nullptr;

namespace {

const QColor BarColour(150, 173, 168);  // the picture's bar and panel
const QColor Ink(18, 30, 90);           // text on the texture, as the about box's
constexpr qsizetype LeadBytes = 24;     // of the line before its match
constexpr qsizetype LineBytes = 300;    // of the line shown at the most
constexpr qsizetype NameBytes = 200;

void onBar(QWidget *w, QPalette::ColorRole face)
{
  QPalette palette = w->palette();
  palette.setColor(face, BarColour);
  palette.setColor(QPalette::Text, Qt::black);
  w->setPalette(palette);
}

// A row with its match in bold.
class MatchDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // The style draws the row with its text emptied, so background and selection look as usual; the
  // text then comes from a layout of its own, which can set part of it in bold.
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
  {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);

    // A start and a length in the row's text, not a place on the screen; without a positive length
    // nothing is bold.
    const QPoint match = index.data(FoundList::MatchRole).toPoint();
    QTextLayout layout(text, o.font);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    if (match.y() > 0)
      layout.setFormats({{match.x(), match.y(), bold}});
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // So wide that the text stays on one line; the clip below cuts what passes the row's edge.
    line.setLineWidth(1e6);
    layout.endLayout();
    const QRect r = o.rect.adjusted(3, 0, 0, 0);
    painter->save();
    painter->setClipRect(o.rect);
    painter->setPen(o.palette.color(o.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    layout.draw(painter, QPointF(r.left(), r.top() + (r.height() - line.height()) / 2));
    painter->restore();
  }
};

}  // namespace

// --- the rows

int FoundList::rowCount(const QModelIndex &parent) const
{
  return parent.isValid() ? 0 : int(rows.size());
}

// Text and match place are both worked out anew from the record at each call, so the two roles
// must cut the line alike or the bold part shifts.
QVariant FoundList::data(const QModelIndex &index, int role) const
{
  if (!index.isValid() || index.row() >= int(rows.size()) || (role != Qt::DisplayRole && role != MatchRole))
    return {};
  const QByteArrayView record = source->records.view(source->order[rows[size_t(index.row())]]);
  const EntryFinder::Place place = finder->firstPlace(record);
  const QByteArrayView whole = EntryNameView(record);
  const QString name = Cp1250ToUnicode(whole.first(std::min<qsizetype>(NameBytes, whole.size())));
  // One character a byte: places in the bytes are places in the text.
  if (place.inName || place.at < 0)
    return role == MatchRole ? QVariant(QPoint(int(place.at), int(place.size))) : QVariant(name);
  // With a match at 40 the line is shown from 16, after an ellipsis. For a name of 5 characters
  // the match then starts at 5 + 2 + 1 + 24 = 32 of the row's text; the 2 is the colon and space.
  const qsizetype lead = std::max<qsizetype>(0, place.at - LeadBytes);
  const QString cut = lead > 0 ? QStringLiteral("…") : QString();
  if (role == MatchRole)
    return QPoint(int(name.size() + 2 + cut.size() + (place.at - lead)), int(place.size));
  return name + QStringLiteral(": ") + cut + Cp1250ToUnicode(place.line.sliced(lead).first(
                                                  std::min(LineBytes, place.line.size() - lead)));
}

// The rows are places in the source's order, so they mean nothing under another source and go
// together with it. With no rows left, a null source is never read.
void FoundList::reset(std::shared_ptr<const FindSource> newSource, std::shared_ptr<const EntryFinder> newFinder)
{
  beginResetModel();
  source = std::move(newSource);
  finder = std::move(newFinder);
  rows.clear();
  endResetModel();
}

// Takes the whole list of hits so far, not just the new ones: with 3 rows and 5 hits, rows 3 and 4
// are added. Earlier hits must keep their places, as they are not looked at again.
void FoundList::extend(const std::vector<quint32> &hits)
{
  if (hits.size() <= rows.size())
    return;
  beginInsertRows({}, int(rows.size()), int(hits.size()) - 1);
  rows.insert(rows.end(), hits.begin() + qsizetype(rows.size()), hits.end());
  endInsertRows();
}

// The row must exist; callers check it first.
RecordList::Slot FoundList::recordOf(int row) const
{
  return source->order[rows[size_t(row)]];
}

QByteArray FoundList::nameOf(int row) const
{
  return EntryName(source->records.view(recordOf(row)));
}

// --- the window

FindWindow::FindWindow(TForm1 *main)
    : SkinDialog(QSize(400, 330), QStringLiteral("Znajdź"), QStringLiteral("find"), main), main(main)
{
  InstallSkinAccess();
  setObjectName(QStringLiteral("FindWindow"));
  setAccessibleName(QStringLiteral("Znajdź"));
  setModal(false);
  // At least one thread and at most eight: 16 cores still give 8.
  pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 8));

  _TEKST = new QLineEdit(this);
  _TEKST->setGeometry(26, 16, 348, 20);
  _TEKST->setFrame(false);
  _TEKST->setFont(ArialFont(12, true));
  onBar(_TEKST, QPalette::Base);
  _TEKST->setAccessibleName(QStringLiteral("Szukany tekst"));
  _TEKST->setAccessibleDescription(
      QString::fromUtf8("Wpisy, których nazwa albo wiersz treści zawiera tekst; kilka słów: każde z nich"));

  _OGONKI = new QCheckBox(CheckBoxText, this);
  _OGONKI->setGeometry(16, 46, 160, 20);
  _OGONKI->setFont(ArialFont(12, true));
  QPalette ink = _OGONKI->palette();
  ink.setColor(QPalette::WindowText, Ink);
  _OGONKI->setPalette(ink);

  _ILE = new QLabel(this);
  _ILE->setGeometry(180, 46, 204, 20);
  _ILE->setFont(ArialFont(12, true));
  _ILE->setPalette(ink);
  _ILE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  _WYNIKI = new NameListView(this);
  _WYNIKI->setGeometry(18, 78, 364, 196);
  _WYNIKI->setFrameShape(QFrame::NoFrame);
  _WYNIKI->setFont(ArialFont(11, false));
  onBar(_WYNIKI, QPalette::Base);
  _WYNIKI->setModel(&hits);
  _WYNIKI->setItemDelegate(new MatchDelegate(_WYNIKI));
  _WYNIKI->setAccessibleName(QStringLiteral("Znalezione wpisy"));

  _POKAZ = Knob(QPoint(196, 290));
  Picture(QStringLiteral("word_pokaz"), QPoint(228, 299));
  _POKAZ->setAccessibleName(QString::fromUtf8("Pokaż wpis"));
  _ZAMKNIJ = Knob(QPoint(290, 290));
  Picture(QStringLiteral("word_zamknij"), QPoint(322, 299));
  _ZAMKNIJ->setAccessibleName(QStringLiteral("Zamknij"));

  const std::pair<QWidget *, const char *> names[] = {{_TEKST, "_TEKST"},   {_OGONKI, "_OGONKI"},
                                                      {_WYNIKI, "_WYNIKI"}, {_ILE, "_ILE"},
                                                      {_POKAZ, "_POKAZ"},   {_ZAMKNIJ, "_ZAMKNIJ"}};
  for (const auto &[w, name] : names)
    w->setObjectName(QLatin1String(name));
  setTabOrder(_TEKST, _OGONKI);
  setTabOrder(_OGONKI, _WYNIKI);

  connect(_TEKST, &QLineEdit::textChanged, this, &FindWindow::restart);
  connect(_OGONKI, &QCheckBox::toggled, this, &FindWindow::restart);
  connect(_WYNIKI, &QAbstractItemView::doubleClicked, this, &FindWindow::showCurrent);
  connect(_POKAZ, &PictureButton::clicked, this, &FindWindow::showCurrent);
  connect(_ZAMKNIJ, &PictureButton::clicked, this, &QWidget::close);

  // The handlers read the member only when they are called, by which time it is set.
  drag = new SkinDrag(this, {Image1, _ILE},
                      {[this](QPoint pos) { drag->press(pos); },
                       [this](Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos) {
                         drag->drag(buttons, modifiers, pos);
                       },
                       [this] { drag->release(); }});

  // With no delay but through the event loop, so several changes of the entries in a row bring one
  // new search.
  restartSoon.setSingleShot(true);
  restartSoon.setInterval(0);
  connect(&restartSoon, &QTimer::timeout, this, &FindWindow::rerun);
  connect(main, &TForm1::entriesChanged, &restartSoon, qOverload<>(&QTimer::start));
  updateCount();
}

// A search's callback uses this window, so the pool must be idle before the members go.
FindWindow::~FindWindow()
{
  stop();
  pool.waitForDone();
}

int FindWindow::hitCount() const
{
  return hits.rowCount();
}

void FindWindow::open()
{
  if (!isVisible()) {
    const QRect over = main->geometry();
    move(over.center() - QPoint(width() / 2, height() / 2));
    show();
  } else {
    raise();
  }
  activateWindow();
  _TEKST->setFocus();
  _TEKST->selectAll();
}

// Reports already queued still arrive after this; the run number in hitsFound sorts them out.
void FindWindow::stop()
{
  if (search)
    search->cancel();
  search.reset();
}

// Searches again after the entries changed, keeping the current row by its name, since row numbers
// may shift. The name is read before restart empties the list and stored after it, because restart
// clears keptName.
void FindWindow::rerun()
{
  const int row = _WYNIKI->currentIndex().row();
  const QByteArray name = row >= 0 && row < hits.rowCount() ? hits.nameOf(row) : QByteArray();
  restart();
  keptName = name;
}

void FindWindow::restart()
{
  stop();
  keptName.clear();
  // Raised even when no search follows, so late reports of the cancelled one cannot fill the
  // emptied list.
  const quint64 run = ++generation;
  QByteArray text;
  // A character Windows-1250 lacks is in no entry.
  if (_TEKST->text().isEmpty() || !UnicodeToCp1250(_TEKST->text(), text)) {
    // No search runs here, yet its end is still signalled.
    hits.reset(nullptr, nullptr);
    updateCount();
    emit searchDone();
    return;
  }
  auto finder = std::make_shared<const EntryFinder>(text, FindRules{_OGONKI->isChecked(), true});
  auto source = main->FindSourceNow();
  // The list gets the very source and finder that the search uses; hits are places in that
  // source's order.
  hits.reset(source, finder);
  // The queued call holds its own copy of the hits, as it runs after the callback has returned.
  search = EntrySearch::start(pool, source, *finder, [this, run](const std::vector<quint32> &found, bool done) {
    QMetaObject::invokeMethod(this, [this, run, found, done] { hitsFound(run, found, done); }, Qt::QueuedConnection);
  });
  updateCount();
}

void FindWindow::hitsFound(quint64 run, const std::vector<quint32> &found, bool done)
{
  if (run != generation)
    return;
  // The first hits make row 0 current. A kept name is then sought among the new rows only, and
  // once found it is cleared, so later reports leave the current row alone.
  const int before = hits.rowCount();
  hits.extend(found);
  if (before == 0 && hits.rowCount() > 0)
    _WYNIKI->setCurrentIndex(hits.index(0));
  for (int row = before; !keptName.isEmpty() && row < hits.rowCount(); ++row)
    if (hits.nameOf(row) == keptName) {
      _WYNIKI->setCurrentIndex(hits.index(row));
      keptName.clear();
    }
  // Cleared before the count is renewed, as a search still held adds the "szukam" note; the signal
  // comes last, when list and label are final.
  if (done)
    search.reset();
  updateCount();
  if (done)
    emit searchDone();
}

void FindWindow::updateCount()
{
  QString text = QStringLiteral("Znalezione wpisy: %1").arg(hits.rowCount());
  if (search)
    text += QStringLiteral(" (szukam…)");
  _ILE->setText(text);
}

void FindWindow::showCurrent()
{
  const int row = _WYNIKI->currentIndex().row();
  if (row < 0 || row >= hits.rowCount())
    return;
  main->ShowFound(hits.recordOf(row), hits.nameOf(row));
}

// Stops at the ends: from the last of 5 rows, 4 + 1 is held at 4 and that entry is shown again.
// Without a current row (-1) either direction gives row 0. With no hits the window opens for a
// text instead.
void FindWindow::step(int by)
{
  if (hits.rowCount() == 0) {
    open();
    return;
  }
  const int row = std::clamp(_WYNIKI->currentIndex().row() + by, 0, hits.rowCount() - 1);
  _WYNIKI->setCurrentIndex(hits.index(row));
  showCurrent();
}

void FindWindow::showNext()
{
  step(1);
}

void FindWindow::showPrevious()
{
  step(-1);
}

void FindWindow::keyPressEvent(QKeyEvent *e)
{
  // Other modifiers are masked out, or the keypad's Enter, which carries a keypad flag, would not
  // count as plain.
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
    close();
  } else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
    showCurrent();
  } else if (e->key() == Qt::Key_F && mods == Qt::ControlModifier) {
    open();
  } else if (e->key() == Qt::Key_F3 && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
    step(mods == Qt::ShiftModifier ? -1 : 1);
  } else if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up || e->key() == Qt::Key_PageDown ||
              e->key() == Qt::Key_PageUp) &&
             _TEKST->hasFocus() && hits.rowCount() > 0) {
    // From the field, the keys of the list move its current row.
    QKeyEvent copy(e->type(), e->key(), e->modifiers());
    // Sent straight to the list, so the focus stays in the field and typing can go on.
    QCoreApplication::sendEvent(_WYNIKI, &copy);
  } else {
    SkinDialog::keyPressEvent(e);
  }
}

void FindWindow::hideEvent(QHideEvent *e)
{
  SkinDialog::hideEvent(e);
  // Shown again, the main window keeps the keyboard.
  if (main->isVisible())
    main->activateWindow();
}
