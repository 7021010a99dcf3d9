#pragma once
// TForm1, the main window: a fixed, borderless 630x410 window drawn from the skin's pictures,
// carrying every control of the program. It wires the controls to the entry store and the
// popup menu, drags and snaps itself, and is the store's view of the fields and dialogs.

#include "entryview.h"
#include "opendialog.h"
#include "player.h"
#include "storedprops.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class ClockPanel;
struct FindSource;
class EntryStore;
class KeyEdit;
class MemoEdit;
class NameListView;
class PictureButton;
class PopupMenu;
class QCloseEvent;
class QLabel;
class QTimer;
class SkinDrag;

// The main unit's routines for the program's own dialogs; they return the dialog's result code.
int ShowMessageBox(const QString &text);
int AskYesNo(const QString &text);

class TForm1 : public QWidget, public EntryView {
  Q_OBJECT
public:
  // An empty programDir means the folder of the running executable.
  explicit TForm1(const QString &programDir = {}, QWidget *parent = nullptr,
                  Player::ThreadStarter startThread = Player::StartThread);
  ~TForm1() override;

  // The controls are found by their object names (the component names), Timer1 and
  // PopupMenu1 too; what no control shows is read here.
  bool playRequested() const { return PlayRequested; }
  QString mp3FileName() const { return Mp3FileName; }
  // Timer1 as the program sees it: enabled from start, disabled by a stop, enabled by a start.
  bool timerEnabled() const { return timer1Enabled; }
  const QString &DataFilePath() const;
  const OpenDialog &openMP3() const { return OpenMP3; }
  // The colour dialog's custom-colour list, "ColorA=…" to "ColorP=…", as the settings file has it.
  const QStringList &customColors() const { return CustomColors; }
  // Whether the settings file has been written since the window was first shown.
  bool saved() const { return Saved; }
  // Where a button was last pressed on a drag surface, in that surface's coordinates.
  QPoint DragOrigin() const;

  void setVisible(bool visible) override;

  // The find window's road to the entries: the records as they are now, and a found record
  // shown as a click on its item shows it (the item of this slot, else the first of the name).
  std::shared_ptr<const FindSource> FindSourceNow() const;
  void ShowFound(quint32 slot, const QByteArray &name);

signals:
  // The name list's items changed: a find runs again.
  void entriesChanged();

public slots:
  // The desktop session ends: only the save runs.
  void StorCommitData();

  // Drag surfaces (_TLO, _LOGO, _LICZNIK); positions in the pressed surface's coordinates.
  void _TLOMouseDown(QPoint pos);
  void _TLOMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
  void _TLOMouseUp();

  // The commands, as the picture buttons, the menu and the shortcuts run them.
  void _NOWYClick();
  void _ZAPISZClick();
  void _USUNClick();
  void _KOPIUJClick();
  void _WYTNIJClick();
  void _WKLEJClick();
  void Zaznaczwszystko1Click();
  void _ABOUTClick();
  void _MINIClick();
  void _CLOSEClick();

  void OtwrzplikMP31Click();
  void Odtwarzaj1Click();
  void Zatrzymaj1Click();
  void Zmieczcionk1Click();
  void Zmienczcionklisty1Click();
  void Zmieczcionkpltekstowych1Click();
  void Zmieczcionkwywietlaczy1Click();
  void Zmiekolorta1Click();
  void Pomoc1Click();
  // Ctrl+H: an earlier version of the shown entry, or a deleted entry, as unsaved text.
  void Historia1Click();
  // Ctrl+F, F3, Shift+F3: the find window, its next and its previous hit.
  void FindClick();
  void FindNextClick();
  void FindPreviousClick();

protected:
  void closeEvent(QCloseEvent *event) override;

private slots:
  void FormCreate();
  void FormClose(QCloseEvent *event);

  void SaveSettings();
  void RestoreSettings();
  // False when the remembered position was not a number (the error was shown).
  bool StorRestorePlacement(QObject *sender);

  // Pressed look of all nine picture buttons.
  void _NOWYMouseDown(PictureButton *sender);
  void _NOWYMouseUp(PictureButton *sender);

  void _LISTAMouseDown(Qt::MouseButton button);
  void _LISTAKeyPress(QChar key);
  void _SZUKAJKeyUp();
  void _SZUKAJKeyPress(QChar key);
  void _TRESCChange();
  void Timer1Timer();

  void PrepareTrack();
  void StartPlayback();
  void StopPlayback();

private:
  // EntryView: the store's road to the fields and dialogs.
  QString nameText() const override;
  void setNameText(const QString &text) override;
  void selectNameForTyping() override;
  QStringList memoLines() const override;
  void setMemoLines(const QStringList &lines) override;
  void clearMemo() override;
  int askYesNo(const QString &text) override;
  int showMessageBox(const QString &text) override;
  void showError(const QString &message) override;

  void attachStor();
  void restorePlayback();
  // A chosen music file whose path the settings file cannot hold is refused with a message,
  // and the dialog keeps the name it had; true when refused.
  bool refuseUnstorableMusic(const QString &remembered);
  QWidget *storedField(const QString &component) const;
  QString storedText(const QString &component) const;
  void setStoredText(const QString &component, const QString &text);
  StoredValues storedValues() const;
  void setStoredValues(const StoredValues &values);
  // A field's font and background colour as the settings file writes them.
  StoredFont fieldFont(const QWidget *field) const;
  ColorNumber fieldColor(const QWidget *field) const;
  void setFieldFont(QWidget *field, const StoredFont &font);
  void setFieldColor(QWidget *field, ColorNumber color);
  void runFontCommand(QWidget *source, const QList<QWidget *> &targets);

  void createControls();
  void connectStore();
  void createPopupMenu();
  void enableTimer1(bool enabled);
  void armTimer1();

  // Controls, from bottom to top.
  QLabel *_TLO;
  PictureButton *_NOWY;
  QLabel *Image2;
  PictureButton *_ZAPISZ;
  QLabel *Image8;
  QLabel *Image9;
  QLabel *Image10;
  QLabel *Image11;
  QLabel *Image12;
  PictureButton *_USUN;
  PictureButton *_KOPIUJ;
  PictureButton *_WYTNIJ;
  PictureButton *_WKLEJ;
  QLabel *_LOGO;
  PictureButton *_ABOUT;
  PictureButton *_MINI;
  PictureButton *_CLOSE;
  QLabel *Index;  // hidden: the selected list position, for the settings file
  QLabel *mode;   // hidden: "play" or "stop"
  NameListView *_LISTA;
  MemoEdit *_TRESC;
  KeyEdit *_NAZWA;
  QLabel *_LICZNIK;
  KeyEdit *_SZUKAJ;
  ClockPanel *_CLOCK;

  QTimer *Timer1;  // ticks only when it has work: see armTimer1()
  PopupMenu *PopupMenu1;
  EntryStore *Store;
  OpenDialog OpenMP3{QStringLiteral("Pliki MP3 (*.mp3)"), QStringLiteral("Otwórz plik MP3")};

  QString ProgramDir;  // the folder of the user's files (programfolders.h)
  QString HelpDir;     // the folder of the help page
  SkinDrag *drag = nullptr;  // by _TLO, _LOGO and _LICZNIK

  // Playback state.
  bool PlayRequested = false;
  QString Mp3FileName;
  Player PlayerState;
  bool timer1Enabled = true;

  // The settings store Stor (mainsettings.cpp).
  QString IniFileName;
  QStringList CustomColors;
  bool Restored = false;
  bool Saved = false;
  QPoint maxPosition{-1, -1};  // the placement record's, as the restore leaves it
  // Kept beside the widgets: what Qt's fonts and palettes cannot tell (pitch, a height of 0,
  // a system colour's number).
  QHash<const QWidget *, StoredFont> storedFonts;
  QHash<const QWidget *, ColorNumber> storedColors;
};

extern TForm1 *Form1;
