/*
 * Builds the main window and joins its widgets to the entry store, the player and the other
 * windows. Clicks, menu commands and keys arrive in short handlers, many of which only pass them
 * to Store. Store answers with signals that scroll the list and set the counter, and the view
 * methods near the end read and fill the name and text fields for it. The constructor's order
 * matters: store, controls, connections and menu first, and only then FormCreate, which finds the
 * files and opens the data. Closing runs through closeEvent, which saves the settings, and
 * FormClose, which may still refuse.
 */
#include "main.h"

#include "clockpanel.h"
#include "conflictwatch.h"
#include "cp1250.h"
#include "datafilewatch.h"
#include "dialogresult.h"
#include "entrystore.h"
#include "fields.h"
#include "findwindow.h"
#include "info.h"
#include "namelistview.h"
#include "picturebutton.h"
#include "platform.h"
#include "popupmenu.h"
#include "programfolders.h"
#include "skin.h"
#include "skinaccess.h"
#include "skindrag.h"
#include "snap.h"
#include "wiad.h"
#include "wiad_tn.h"

#include <QApplication>
#include <QCloseEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

#include <utility>

TForm1 *Form1 = nullptr;

namespace {

// The background _TLO is placed with the same 630 by 410 and the controls at fixed pixels within
// it, so a change here needs createControls changed too.
constexpr QSize ClientSize(630, 410);
// In milliseconds, as QTimer counts. The timer is single-shot, so this is the delay after an
// arming and not a steady beat.
constexpr int TimerInterval = 2;
constexpr int MaxTypedChars = 40;
const QColor FieldColour(152, 175, 169);
const QColor WindowColour(192, 192, 192);

QFont arial(int pixels, bool bold)
{
  return ArialFont(pixels, bold);
}

// Edits and the list paint their face with Base; panels fill their background with Window.
void colourField(QWidget *w, QPalette::ColorRole face, QPalette::ColorRole text)
{
  QPalette palette = w->palette();
  palette.setColor(face, FieldColour);
  palette.setColor(text, Qt::black);
  w->setPalette(palette);
  // A child widget lets its parent's background show through unless it fills its own, so without
  // this the new Window colour would not be seen.
  if (face == QPalette::Window)
    w->setAutoFillBackground(true);
}

QLabel *picture(QWidget *parent, const QString &name, const QRect &place)
{
  auto *label = new QLabel(parent);
  label->setGeometry(place);
  // QLabel centres its pixmap vertically by default. Top left keeps a picture lower than its
  // rectangle at the exact pixel given by the rectangle's corner.
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setPixmap(SkinPicture(name));
  return label;
}

PictureButton *button(QWidget *parent, const QString &strip, const QRect &place)
{
  auto *b = new PictureButton(SkinPicture(strip), parent);
  b->setGeometry(place);
  return b;
}

}  // namespace

const QString DroppedCharsMessage = QStringLiteral("Pominięto znaki spoza Windows-1250: %1");

// Form2 is null until Forms has built it, which is after TForm1, and again once it is torn down,
// which is before TForm1. A message sent in between gets its box; one sent outside that time shows
// nothing and returns ResultClosed. AskYesNo treats Form3 the same way, so a caller must be ready
// for that answer to a question nobody saw.
int ShowMessageBox(const QString &text)
{
  return Form2 ? Form2->Run(text) : ResultClosed;
}

// Names the dropped characters so that the whole message fits the width of Form2's label. It tries
// at most three names, then two, then one, measuring the message with the names put in each time.
// Without Form2 there is nothing to measure, so the first try is taken.
QString UnstorableCharsFitting(const QString &message, QStringView text, bool inName)
{
  const auto fits = [&](const QString &named) {
    return !Form2 || QFontMetrics(Form2->Label1->font()).horizontalAdvance(message.arg(named)) <= Form2->Label1->width();
  };
  QString named;
  for (qsizetype most = 3; most >= 1; --most) {
    named = NameUnstorableChars(text, inName, most);
    if (fits(named))
      return named;
  }
  // Short of room, the first one without its number, unless the number is all there is.
  static const QRegularExpression number(QStringLiteral(" \\(U\\+[0-9A-F]+\\)"));
  // Here named still holds the try with one character. The pattern takes out the space, the
  // brackets and the number, so "Ж (U+0416)" would become "Ж". If nothing is left, the numbered
  // form is returned even though it is too wide.
  const QString shorter = QString(named).remove(number);
  return shorter.isEmpty() ? named : shorter;
}

int AskYesNo(const QString &text)
{
  return Form3 ? Form3->Run(text) : ResultClosed;
}

TForm1::TForm1(const QString &programDir, QWidget *parent, Player::ThreadStarter startThread)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), PlayerState(std::move(startThread))
{
  InstallSkinAccess();  // before anything asks what this window is
  setWindowTitle(QStringLiteral("Kwillo"));
  setFixedSize(ClientSize);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, WindowColour);
  setPalette(palette);

  ProgramDir = programDir;
  // Must exist before createControls, which takes the list's model and selection from it, and
  // before the connections to its signals.
  Store = new EntryStore(this, this);
  createControls();
  connectStore();
  createPopupMenu();

  // Timer1 has work only when the counter may differ or a play has ended; between those an
  // idle program sleeps instead of waking 500 times a second.
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(TimerInterval);
  Timer1->setSingleShot(true);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  connect(Store, &EntryStore::selectionChanged, this, &TForm1::armTimer1);
  connect(&Store->names(), &QAbstractItemModel::rowsInserted, this, &TForm1::armTimer1);
  connect(&Store->names(), &QAbstractItemModel::rowsRemoved, this, &TForm1::armTimer1);
  connect(&Store->names(), &QAbstractItemModel::modelReset, this, &TForm1::armTimer1);
  // These two signals have the same signature and can share a loop; modelReset takes no rows and
  // needs a connect of its own.
  for (auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(&Store->names(), change, this, &TForm1::entriesChanged);
  connect(&Store->names(), &QAbstractItemModel::modelReset, this, &TForm1::entriesChanged);
  PlayerState.setPlayEnded([this] { armTimer1(); });
  PlayerState.setErrorShown(ShowPlayerError);
  // The play thread must not outlive the event loop, however the program is told to end.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { PlayerState.PlayerStop(); });
  armTimer1();

  attachStor();
  // Opens the data file, so it comes after the list, the connections and the menu are in place and
  // what opening signals finds its receivers. The two watches below are made once Store has been
  // given its path.
  FormCreate();
  new DataFileWatch(Store, Store);
  new ConflictCopyWatch(Store, this);
}

TForm1::~TForm1()
{
  // Covers a window destroyed without its settings saved. As in closeEvent, nothing is written
  // unless Restored is set.
  if (Restored && !Saved)
    SaveSettings();
  // While this window is still whole, no play thread may run on.
  PlayerState.PlayerStop();
  // Children die after this object's own part; none of their signals may reach it then.
  Timer1->stop();
  // findChildren goes down the whole tree, not just the direct children. Disconnecting by receiver
  // also cuts the lambdas that were connected with this window as their context, which no longer
  // have members to work on once the destructor body is over.
  const QList<QObject *> children = findChildren<QObject *>();
  for (QObject *child : children)
    child->disconnect(this);
}

void TForm1::createControls()
{
  // Siblings are stacked in the order they are made, so the background comes first: made later, it
  // would cover the controls before it, as it fills the whole window.
  _TLO = picture(this, QStringLiteral("tlo"), QRect(0, 0, 630, 410));
  _NOWY = button(this, QStringLiteral("knob"), QRect(8, 373, 31, 31));
  Image2 = picture(this, QStringLiteral("word_nowy"), QRect(40, 382, 63, 20));
  _ZAPISZ = button(this, QStringLiteral("knob"), QRect(112, 373, 31, 31));
  Image8 = picture(this, QStringLiteral("word_zapisz"), QRect(144, 382, 63, 20));
  Image9 = picture(this, QStringLiteral("word_usun"), QRect(248, 379, 63, 20));
  Image10 = picture(this, QStringLiteral("word_kopiuj"), QRect(352, 382, 63, 20));
  Image11 = picture(this, QStringLiteral("word_wytnij"), QRect(456, 382, 63, 20));
  Image12 = picture(this, QStringLiteral("word_wklej"), QRect(560, 382, 63, 20));
  _USUN = button(this, QStringLiteral("knob"), QRect(216, 373, 31, 31));
  _KOPIUJ = button(this, QStringLiteral("knob"), QRect(320, 373, 31, 31));
  _WYTNIJ = button(this, QStringLiteral("knob"), QRect(424, 373, 31, 31));
  _WKLEJ = button(this, QStringLiteral("knob"), QRect(528, 373, 31, 31));
  _LOGO = picture(this, QStringLiteral("logo"), QRect(7, 5, 86, 30));
  _ABOUT = button(this, QStringLiteral("btn_about"), QRect(540, 3, 28, 28));
  _MINI = button(this, QStringLiteral("btn_mini"), QRect(568, 3, 28, 28));
  _CLOSE = button(this, QStringLiteral("btn_close"), QRect(596, 3, 28, 28));

  // Index and mode are never shown; they hold state as text. Index follows the store's
  // counterChanged signal, and mode holds words such as "stop" and "play".
  Index = new QLabel(QStringLiteral("0"), this);
  Index->hide();
  mode = new QLabel(QStringLiteral("stop"), this);
  mode->hide();

  _LISTA = new NameListView(this);
  _LISTA->setGeometry(424, 56, 197, 317);
  _LISTA->setFont(arial(11, false));
  colourField(_LISTA, QPalette::Base, QPalette::Text);
  _LISTA->setModel(&Store->names());
  // The store owns the selection; the view shows it and moves it on clicks and keys.
  QItemSelectionModel *own = _LISTA->selectionModel();
  // setModel has just given the view a selection model of its own. The view does not delete it
  // when another takes its place, so it is remembered above and deleted by hand, after the
  // exchange. The model must be set first, as a view takes only a selection model that works on
  // its own model.
  _LISTA->setSelectionModel(Store->selection());
  delete own;

  _TRESC = new MemoEdit(this);
  _TRESC->setGeometry(8, 31, 409, 342);
  _TRESC->setFont(arial(11, false));
  colourField(_TRESC, QPalette::Base, QPalette::Text);

  _NAZWA = new KeyEdit(false, this);
  _NAZWA->setGeometry(96, 8, 261, 19);
  _NAZWA->setFont(arial(12, true));
  _NAZWA->setTypedLimit(MaxTypedChars);
  _NAZWA->setText(QStringLiteral("Nienazwany"));
  colourField(_NAZWA, QPalette::Base, QPalette::Text);

  _LICZNIK = new CounterPanel(QStringLiteral("000000 / 000000"), this);
  _LICZNIK->setGeometry(364, 8, 101, 19);
  _LICZNIK->setFont(arial(12, false));
  _LICZNIK->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  _LICZNIK->setAlignment(Qt::AlignCenter);
  colourField(_LICZNIK, QPalette::Window, QPalette::WindowText);

  _SZUKAJ = new KeyEdit(true, this);
  _SZUKAJ->setGeometry(424, 32, 197, 19);
  _SZUKAJ->setFont(arial(12, true));
  _SZUKAJ->setTypedLimit(MaxTypedChars);
  _SZUKAJ->setText(QStringLiteral("SZUKAJ"));
  colourField(_SZUKAJ, QPalette::Base, QPalette::Text);

  _CLOCK = new ClockPanel(this);
  _CLOCK->setGeometry(472, 8, 65, 19);
  _CLOCK->setFont(arial(12, false));
  colourField(_CLOCK, QPalette::Window, QPalette::WindowText);

  const std::pair<QWidget *, const char *> names[] = {
      {_TLO, "_TLO"},       {_NOWY, "_NOWY"},       {Image2, "Image2"},   {_ZAPISZ, "_ZAPISZ"},
      {Image8, "Image8"},   {Image9, "Image9"},     {Image10, "Image10"}, {Image11, "Image11"},
      {Image12, "Image12"}, {_USUN, "_USUN"},       {_KOPIUJ, "_KOPIUJ"}, {_WYTNIJ, "_WYTNIJ"},
      {_WKLEJ, "_WKLEJ"},   {_LOGO, "_LOGO"},       {_ABOUT, "_ABOUT"},   {_MINI, "_MINI"},
      {_CLOSE, "_CLOSE"},   {Index, "Index"},       {mode, "mode"},       {_LISTA, "_LISTA"},
      {_TRESC, "_TRESC"},   {_NAZWA, "_NAZWA"},     {_LICZNIK, "_LICZNIK"}, {_SZUKAJ, "_SZUKAJ"},
      {_CLOCK, "_CLOCK"}};
  for (const auto &[w, name] : names)
    w->setObjectName(QLatin1String(name));

  // What screen readers call them; none of it is shown.
  const std::pair<QWidget *, const char *> spoken[] = {
      {_NOWY, "Nowy"},       {_ZAPISZ, "Zapisz"},  {_USUN, "Usuń"},      {_KOPIUJ, "Kopiuj"},
      {_WYTNIJ, "Wytnij"},   {_WKLEJ, "Wklej"},    {_ABOUT, "O programie"}, {_MINI, "Minimalizuj"},
      {_CLOSE, "Zamknij"},   {_SZUKAJ, "Szukaj"},  {_LISTA, "Wpisy"},    {_NAZWA, "Nazwa wpisu"},
      {_TRESC, "Treść"}};
  // These names hold Polish letters in UTF-8; read as Latin-1, as the plain object names above
  // are, "Usuń" would be spoken wrongly.
  for (const auto &[w, name] : spoken)
    w->setAccessibleName(QString::fromUtf8(name));
  _ZAPISZ->setAccessibleDescription(QStringLiteral("Ctrl+Z lub Ctrl+S"));

  drag = new SkinDrag(this, {_TLO, _LOGO, _LICZNIK}, &TForm1::_TLOMouseDown, &TForm1::_TLOMouseMove,
                      &TForm1::_TLOMouseUp);

  // All nine buttons share one pair of handlers, with the button captured as the sender. Only the
  // picture changes there; the commands hang on clicked, connected one by one below.
  for (PictureButton *b : {_NOWY, _ZAPISZ, _USUN, _KOPIUJ, _WYTNIJ, _WKLEJ, _ABOUT, _MINI, _CLOSE}) {
    connect(b, &PictureButton::mouseDown, this, [this, b] { _NOWYMouseDown(b); });
    connect(b, &PictureButton::mouseUp, this, [this, b] { _NOWYMouseUp(b); });
  }
  connect(_NOWY, &PictureButton::clicked, this, &TForm1::_NOWYClick);
  connect(_ZAPISZ, &PictureButton::clicked, this, &TForm1::_ZAPISZClick);
  connect(_USUN, &PictureButton::clicked, this, &TForm1::_USUNClick);
  connect(_KOPIUJ, &PictureButton::clicked, this, &TForm1::_KOPIUJClick);
  connect(_WYTNIJ, &PictureButton::clicked, this, &TForm1::_WYTNIJClick);
  connect(_WKLEJ, &PictureButton::clicked, this, &TForm1::_WKLEJClick);
  connect(_ABOUT, &PictureButton::clicked, this, &TForm1::_ABOUTClick);
  connect(_MINI, &PictureButton::clicked, this, &TForm1::_MINIClick);
  connect(_CLOSE, &PictureButton::clicked, this, &TForm1::_CLOSEClick);

  connect(_LISTA, &NameListView::leftPressed, this, [this] { _LISTAMouseDown(Qt::LeftButton); });
  connect(_LISTA, &NameListView::keyPressed, this, &TForm1::_LISTAKeyPress);
  connect(_SZUKAJ, &KeyEdit::keyPressed, this, &TForm1::_SZUKAJKeyPress);
  connect(_SZUKAJ, &KeyEdit::keyReleased, this, &TForm1::_SZUKAJKeyUp);
  connect(_TRESC, &QPlainTextEdit::textChanged, this, &TForm1::_TRESCChange);
  // What the file cannot hold is dropped on the way in, and said so.
  const auto tellDropped = [](const QString &text) {
    // The message goes in twice: once to measure how many names fit beside its own words, and once
    // to be filled with them.
    ShowMessageBox(DroppedCharsMessage.arg(UnstorableCharsFitting(DroppedCharsMessage, text)));
  };
  connect(_TRESC, &MemoEdit::unstorableEntered, this, tellDropped);
  connect(_NAZWA, &KeyEdit::unstorableEntered, this, tellDropped);

  // Tab goes from the search field to the list, the name and then the text, and typing starts in
  // the search field.
  setTabOrder(_SZUKAJ, _LISTA);
  setTabOrder(_LISTA, _NAZWA);
  setTabOrder(_NAZWA, _TRESC);
  _SZUKAJ->setFocus();
}

void TForm1::connectStore()
{
  // A selection made by the store (search, save, restore) is scrolled into sight.
  connect(Store, &EntryStore::selectionChanged, this, [this](int row) {
    // A negative row stands for no selection, and there is nothing to scroll to.
    if (row >= 0)
      _LISTA->scrollTo(Store->names().index(row));
  });
  connect(Store, &EntryStore::counterChanged, this, [this](const QString &counter, const QString &index) {
    _LICZNIK->setText(counter);
    Index->setText(index);
  });
}

void TForm1::createPopupMenu()
{
  MainCommands c;
  c.OtwrzplikMP31Click = [this] { OtwrzplikMP31Click(); };
  c.Odtwarzaj1Click = [this] { Odtwarzaj1Click(); };
  c.Zatrzymaj1Click = [this] { Zatrzymaj1Click(); };
  c.Zmieczcionk1Click = [this] { Zmieczcionk1Click(); };
  c.Zmienczcionklisty1Click = [this] { Zmienczcionklisty1Click(); };
  c.Zmieczcionkpltekstowych1Click = [this] { Zmieczcionkpltekstowych1Click(); };
  c.Zmieczcionkwywietlaczy1Click = [this] { Zmieczcionkwywietlaczy1Click(); };
  c.Zmiekolorta1Click = [this] { Zmiekolorta1Click(); };
  c._NOWYClick = [this] { _NOWYClick(); };
  c._ZAPISZClick = [this] { _ZAPISZClick(); };
  c._USUNClick = [this] { _USUNClick(); };
  c.Zaznaczwszystko1Click = [this] { Zaznaczwszystko1Click(); };
  c.Pomoc1Click = [this] { Pomoc1Click(); };
  PopupMenu1 = new PopupMenu(PopupMenu1Items(c), this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  // About and Minimise have a picture button only; these keys are their keyboard road. Ctrl+S
  // saves too, as in every other editor.
  PopupMenu1->setKeyCommands({{0x4070 /* Ctrl+F1 */, [this] { _ABOUTClick(); }},
                              {0x8078 /* Alt+F9 */, [this] { _MINIClick(); }},
                              {0x4053 /* Ctrl+S */, [this] { _ZAPISZClick(); }},
                              {0x4048 /* Ctrl+H */, [this] { Historia1Click(); }},
                              {0x4046 /* Ctrl+F */, [this] { FindClick(); }},
                              {0x72 /* F3 */, [this] { FindNextClick(); }},
                              {0x2072 /* Shift+F3 */, [this] { FindPreviousClick(); }}});

  // Every control made in createControls but the hidden Index and mode. A new visible control has
  // to be added here, or the menu will not be attached to it.
  const QList<QWidget *> carriers = {_TLO, _NOWY, Image2, _ZAPISZ, Image8, Image9, Image10, Image11,
                                     Image12, _USUN, _KOPIUJ, _WYTNIJ, _WKLEJ, _LOGO, _ABOUT, _MINI,
                                     _CLOSE, _LISTA, _TRESC, _NAZWA, _LICZNIK, _SZUKAJ, _CLOCK};
  for (QWidget *w : carriers)
    PopupMenu1->attachTo(w);
}

// --- start-up and closing

void TForm1::FormCreate()
{
  move(CentredOnScreen(size(), ScreenSize()));
  // An empty ProgramDir means the executable's own folder. From here on ProgramDir is the folder
  // of the data and settings files, which need not be the one passed in, and HelpDir that of the
  // help page.
  const ProgramFolders folders =
      ProgramFoldersFor(ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : ProgramDir);
  ProgramDir = folders.files;
  HelpDir = folders.help;
  PlayRequested = false;
  PlayerState.PlayerInit();
  Mp3FileName.clear();
  const ProgramFile data = FindProgramFile(ProgramDir, QStringLiteral("Vorlyx.DAT"));
  const ProgramFile ini = FindProgramFile(ProgramDir, QStringLiteral("Vorlyx.INI"));
  IniFileName = ini.path;
  IniClash = ini.ambiguous();
  Store->open(data.path);
  // An ambiguous data file is still opened, but writes are refused straight after, with the clash
  // as the reason. For the settings file the clash is only noted in IniClash.
  if (data.ambiguous())
    Store->refuseWrites(ProgramFileClashMessage(data));
  // Told once the window is up, not while it is being built; one after the other.
  QStringList clashes;
  for (const ProgramFile *clash : {&data, &ini})
    if (clash->ambiguous())
      clashes << ProgramFileClashMessage(*clash);
  // The list is captured by copy because this method has returned by the time the event loop runs
  // the call. With this window as the context, the call is dropped if the window is gone by then.
  if (!clashes.isEmpty())
    QMetaObject::invokeMethod(
        this, [this, clashes] {
          for (const QString &text : clashes)
            showError(text);
        },
        Qt::QueuedConnection);
}

void TForm1::closeEvent(QCloseEvent *event)
{
  // The close query: the file gets the values in force before FormClose, even when it refuses.
  if (Restored)
    SaveSettings();
  FormClose(event);
}

void TForm1::FormClose(QCloseEvent *event)
{
  // A refusal leaves before anything is touched: the find window stays open and the music plays
  // on.
  if (!Store->mayDiscard()) {
    event->ignore();
    return;
  }
  if (FindForm)
    FindForm->close();
  // Marked "play" again so that the next start resumes the music.
  if (PlayRequested) {
    StopPlayback();
    // Set after StopPlayback, so that "play" is what stays in mode whatever stopping leaves there.
    mode->setText(QStringLiteral("play"));
  }
  event->accept();
}

// --- dragging and snapping

QPoint TForm1::DragOrigin() const
{
  return drag->dragOrigin();
}

// SkinDrag was given this handler and the two below when it was made, for the background, the logo
// and the counter. They hand the event back to it, press first, then the moves, then the release.
void TForm1::_TLOMouseDown(QPoint pos)
{
  drag->press(pos);
}

void TForm1::_TLOMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos)
{
  drag->drag(buttons, modifiers, pos);
}

void TForm1::_TLOMouseUp()
{
  drag->release();
}

// --- picture buttons and commands

void TForm1::_NOWYMouseDown(PictureButton *sender)
{
  // Picture 1 of the strip is shown while the button is held down, and picture 0 again after the
  // release.
  sender->SetGlyphNum(1);
}

void TForm1::_NOWYMouseUp(PictureButton *sender)
{
  sender->SetGlyphNum(0);
}

void TForm1::_NOWYClick()
{
  Store->NewEntry();
}

void TForm1::_ZAPISZClick()
{
  Store->SaveEntry();
}

void TForm1::_USUNClick()
{
  Store->DeleteEntry();
}

void TForm1::_KOPIUJClick()
{
  // Copy, cut, paste and select all act on the entry's text whichever field has the focus.
  _TRESC->copy();
}

void TForm1::_WYTNIJClick()
{
  _TRESC->cut();
}

void TForm1::_WKLEJClick()
{
  _TRESC->paste();
}

void TForm1::Zaznaczwszystko1Click()
{
  _TRESC->selectAll();
}

void TForm1::_ABOUTClick()
{
  if (Form4)
    Form4->Run();
}

void TForm1::_MINIClick()
{
  showMinimized();
}

void TForm1::_CLOSEClick()
{
  close();
}

void TForm1::Pomoc1Click()
{
  const ProgramFile help = FindProgramFile(HelpDir, QStringLiteral("pomoc.htm"));
  // With two candidates for the page neither is opened; the user gets the clash message instead.
  if (help.ambiguous()) {
    ShowMessageBox(ProgramFileClashMessage(help));
    return;
  }
  ShellOpen(HelpPageUrl(HelpDir));
}

void TForm1::FindClick()
{
  // The find window is the last one Forms makes and the first it destroys, so the three find
  // commands check for it and do nothing without it.
  if (FindForm)
    FindForm->open();
}

void TForm1::FindNextClick()
{
  if (FindForm)
    FindForm->showNext();
}

void TForm1::FindPreviousClick()
{
  if (FindForm)
    FindForm->showPrevious();
}

std::shared_ptr<const FindSource> TForm1::FindSourceNow() const
{
  return Store->FindSourceNow();
}

void TForm1::ShowFound(quint32 slot, const QByteArray &name)
{
  Store->ShowFound(slot, name);
}

// --- browsing

void TForm1::_LISTAMouseDown(Qt::MouseButton button)
{
  if (button == Qt::LeftButton)
    Store->ShowSelectedAfterClick();
}

void TForm1::_LISTAKeyPress(QChar key)
{
  Store->ListKeyPress(key);
}

void TForm1::_SZUKAJKeyUp()
{
  Store->SearchKeyUp(_SZUKAJ->text());
}

void TForm1::_SZUKAJKeyPress(QChar key)
{
  Store->SearchKeyPress(key, _SZUKAJ->text());
}

void TForm1::_TRESCChange()
{
  // The memo's textChanged also comes when setMemoLines or clearMemo changes the text, not only
  // when the user types.
  Store->TextChanged();
}

// --- the store's view

QString TForm1::nameText() const
{
  return _NAZWA->fullText();
}

void TForm1::setNameText(const QString &text)
{
  _NAZWA->setText(text);
}

void TForm1::selectNameForTyping()
{
  // With the whole name selected, the first character typed replaces it.
  _NAZWA->selectAll();
  _NAZWA->setFocus();
}

QStringList TForm1::memoLines() const
{
  return _TRESC->shownLines();
}

void TForm1::setMemoLines(const QStringList &lines)
{
  // A line break after every line, the last too: the memo's lines read back then give the same
  // lines, an empty last one included.
  QString text;
  // Counts the characters first so that the text is allocated once. The lines "a", "b" and an
  // empty one need 2 + 2 + 1 = 5 and give "a\nb\n\n"; an empty list gives an empty text.
  qsizetype size = 0;
  for (const QString &line : lines)
    size += line.size() + 1;
  text.reserve(size);
  for (const QString &line : lines) {
    text += line;
    text += QLatin1Char('\n');
  }
  _TRESC->setPlainText(text);
}

void TForm1::clearMemo()
{
  _TRESC->clear();
}

int TForm1::askYesNo(const QString &text)
{
  return AskYesNo(text);
}

int TForm1::showMessageBox(const QString &text)
{
  return ShowMessageBox(text);
}

void TForm1::showError(const QString &message)
{
  // Uses Qt's own message box, so unlike ShowMessageBox it needs no other window of the program to
  // exist.
  QString text = message;
  if (!text.endsWith(QLatin1Char('.')))
    text += QLatin1Char('.');
  // A hidden parent would place the box off the screen's centre.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Kwillo"), text, QMessageBox::Ok,
                  isVisible() ? this : nullptr);
  // Returns only when the box is closed, which is why FormCreate's loop shows two clashes one
  // after the other.
  box.exec();
}

const QString &TForm1::DataFilePath() const
{
  return Store->DataFilePath();
}
