// TForm1's settings store Stor: the save at each close request, the restore before the
// window is first shown, and the font and colour commands whose results it keeps.

#include "main.h"

#include "clockpanel.h"
#include "cp1250.h"
#include "entrystore.h"
#include "fields.h"
#include "namelistview.h"
#include "fontdialog.h"
#include "platform.h"
#include "snap.h"

#include <QFileInfo>
#include <QApplication>
#include <QColorDialog>
#include <QFontInfo>
#include <QLabel>
#include <QSessionManager>

#include <cmath>

namespace {

const QString UnstorablePathMessage = QStringLiteral("Ścieżka pliku zawiera znaki nie do zapisania: %1");

// How an empty custom-colour slot looks in Qt's dialog, which has no empty slot.
const QColor EmptySlotShown(Qt::white);

QColor rgbColor(ColorNumber color)
{
  const quint32 rgb = ColorToRgb(color);
  return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

ColorNumber colorNumber(const QColor &color)
{
  const QColor c = color.toRgb();
  return ColorNumber(c.red() | c.green() << 8 | c.blue() << 16);
}

// Edits and the list paint their face with Base; the counter and the clock are panels.
bool isPanel(const QWidget *field)
{
  return qobject_cast<const QLabel *>(field) || qobject_cast<const ClockPanel *>(field);
}

QPalette::ColorRole faceRole(const QWidget *field)
{
  return isPanel(field) ? QPalette::Window : QPalette::Base;
}

QPalette::ColorRole textRole(const QWidget *field)
{
  return isPanel(field) ? QPalette::WindowText : QPalette::Text;
}

// Height 0 asks for the desktop's default size.
void setDefaultSize(QFont *font)
{
  const QFont desktop = QApplication::font();
  if (desktop.pointSizeF() > 0)
    font->setPointSizeF(desktop.pointSizeF());
  else
    font->setPixelSize(desktop.pixelSize());
}

// Points at the fixed 96 pixels per inch that heights are counted in.
qreal pointsOf(int height)
{
  if (height == 0)
    return QFontInfo(QApplication::font()).pixelSize() * 72.0 / PixelsPerInch;
  return std::abs(height) * 72.0 / PixelsPerInch;
}

int heightOf(const QFont &font)
{
  if (font.pixelSize() > 0)
    return -font.pixelSize();
  return -int(std::lround(font.pointSizeF() * PixelsPerInch / 72.0));
}

// The size and style of `font`, as stored; the name, pitch and colour are the caller's.
void takeSizeAndStyle(StoredFont &f, const QFont &font)
{
  f.height = heightOf(font);
  f.bold = font.weight() > QFont::Normal;
  f.italic = font.italic();
  f.underline = font.underline();
  f.strikeOut = font.strikeOut();
}

// The one stored component that is no widget of the window.
const QString OpenMP3Component = QStringLiteral("OpenMP3");

}  // namespace

// --- the stored look of the fields

StoredFont TForm1::fieldFont(const QWidget *field) const
{
  if (const auto kept = storedFonts.constFind(field); kept != storedFonts.cend())
    return *kept;
  // The design font, as createControls made it.
  const QFont font = field->font();
  StoredFont f;
  f.name = font.family().left(MaxFontNameLength);
  takeSizeAndStyle(f, font);
  f.color = colorNumber(field->palette().color(textRole(field)));
  return f;
}

void TForm1::setFieldFont(QWidget *field, const StoredFont &f)
{
  storedFonts[field] = f;
  QFont font = field->font();
  // The design fonts carry a fallback for a machine without Arial: keep it while the name is.
  if (font.family() != f.name)
    font.setFamilies(f.name.isEmpty() ? QApplication::font().families() : QStringList{f.name});
  // A positive height is a cell height; taken as the character's, it comes out a little larger.
  if (f.height == 0)
    setDefaultSize(&font);
  else
    font.setPixelSize(std::abs(f.height));
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strikeOut);
  font.setFixedPitch(f.pitch == StoredFont::fpFixed);
  field->setFont(font);
  QPalette palette = field->palette();
  palette.setColor(textRole(field), rgbColor(f.color));
  field->setPalette(palette);
}

ColorNumber TForm1::fieldColor(const QWidget *field) const
{
  if (const auto kept = storedColors.constFind(field); kept != storedColors.cend())
    return *kept;
  return colorNumber(field->palette().color(faceRole(field)));
}

void TForm1::setFieldColor(QWidget *field, ColorNumber color)
{
  storedColors[field] = color;
  QPalette palette = field->palette();
  palette.setColor(faceRole(field), rgbColor(color));
  field->setPalette(palette);
}

// --- the stored items: StoredProps() lists them, each by its component's object name

QWidget *TForm1::storedField(const QString &component) const
{
  auto *field = findChild<QWidget *>(component, Qt::FindDirectChildrenOnly);
  Q_ASSERT_X(field, "storedField", "a stored item names no control of the window");
  return field;
}

QString TForm1::storedText(const QString &component) const
{
  // The open-file dialog is no widget of the window; the search field may hold more than it shows.
  if (component == OpenMP3Component)
    return OpenMP3.fileName();
  QWidget *field = storedField(component);
  if (const auto *edit = qobject_cast<const KeyEdit *>(field))
    return edit->fullText();
  return qobject_cast<const QLabel *>(field)->text();
}

void TForm1::setStoredText(const QString &component, const QString &text)
{
  if (component == OpenMP3Component) {
    OpenMP3.setFileName(text);
    return;
  }
  QWidget *field = storedField(component);
  // Only the text: the search runs when the user types.
  if (auto *edit = qobject_cast<KeyEdit *>(field))
    edit->setText(text);
  else
    qobject_cast<QLabel *>(field)->setText(text);
}

StoredValues TForm1::storedValues() const
{
  StoredValues v;
  for (const StoredProp &prop : StoredProps()) {
    const QString item = prop.item();
    switch (prop.kind) {
    case StoredProp::Text: v.texts[item] = storedText(prop.component); break;
    case StoredProp::Font: v.fonts[item] = fieldFont(storedField(prop.component)); break;
    case StoredProp::Color: v.colors[item] = fieldColor(storedField(prop.component)); break;
    case StoredProp::StringList: v.lists[item] = CustomColors; break;  // the colour dialog's only
    }
  }
  return v;
}

void TForm1::setStoredValues(const StoredValues &v)
{
  for (const StoredProp &prop : StoredProps()) {
    const QString item = prop.item();
    switch (prop.kind) {
    case StoredProp::Text: setStoredText(prop.component, v.texts.value(item)); break;
    case StoredProp::Font: setFieldFont(storedField(prop.component), v.fonts.value(item)); break;
    case StoredProp::Color: setFieldColor(storedField(prop.component), v.colors.value(item)); break;
    case StoredProp::StringList: CustomColors = v.lists.value(item); break;
    }
  }
}

// --- save and restore

void TForm1::attachStor()
{
#ifndef QT_NO_SESSIONMANAGER
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { StorCommitData(); });
#endif
}

void TForm1::setVisible(bool visible)
{
  // Before the window is first mapped, so it appears where it was left.
  if (visible && !Restored && !isVisible())
    RestoreSettings();
  QWidget::setVisible(visible);
}

void TForm1::SaveSettings()
{
  // Of two settings files equal but for letter case neither is written over (told at start).
  if (IniClash) {
    Saved = true;
    return;
  }
  Placement placement;
  placement.showCmd = isMinimized() ? 2 : 1;
  placement.maxPosition = maxPosition;
  placement.normal = geometry();
  ProfileFile file(IniFileName);
  WriteSettings(file, placement, storedValues());
  const ProfileSaveResult result = file.save();
  if (!result.ok()) {
    showError(result.message);
    return;
  }
  Saved = true;
}

void TForm1::RestoreSettings()
{
  Saved = false;
  const ProfileFile file(IniFileName);
  Placement present;
  present.maxPosition = maxPosition;
  present.normal = geometry();
  const RestoredPlacement read = ReadPlacement(file, present);
  // A window left on a screen that is gone could never be dragged back.
  if (read.apply)
    move(BroughtOnScreen(read.placement.normal, ScreenRects()));
  Restored = true;

  StoredValues values = storedValues();
  ReadStoredValues(file, &values);
  setStoredValues(values);

  if (!StorRestorePlacement(this))
    return;
  maxPosition = QPoint(0, 0);  // the window has no border to maximise into
}

bool TForm1::StorRestorePlacement(QObject *)
{
  restorePlayback();
  if (Store->Tipsy().isEmpty())
    return true;
  int row = 0;
  if (!ParseInteger(Index->text(), &row)) {
    showError(NotAnInteger(Index->text()));
    return false;
  }
  Store->SelectIndex(row);
  if (Store->SelectedIndex() >= 0)
    Store->ShowEntry(Store->SelectedText());
  return true;
}

bool TForm1::refuseUnstorableMusic(const QString &remembered)
{
  const QString chosen = OpenMP3.fileName();
  const QString unstorable = UnstorableCharsFitting(UnstorablePathMessage, chosen);
  if (unstorable.isEmpty())
    return false;
  // The settings file would give back another path at the next start: forget this one.
  OpenMP3.setFileName(remembered);
  // A name of nothing is passed over without a word, as any other.
  if (QFileInfo(chosen).isFile())
    ShowMessageBox(UnstorablePathMessage.arg(unstorable));
  return true;
}

void TForm1::restorePlayback()
{
  // A stored file that is gone leaves no track; the restored mode is kept for the next save.
  if (!QFileInfo(OpenMP3.fileName()).isFile())
    return;
  Mp3FileName = OpenMP3.fileName();
  const bool play = mode->text() == QLatin1String("play");
  PrepareTrack();
  if (play)
    StartPlayback();
}

void TForm1::StorCommitData()
{
  if (Restored)
    SaveSettings();
}

// --- font and colour commands

void TForm1::runFontCommand(QWidget *source, const QList<QWidget *> &targets)
{
  StoredFont font = fieldFont(source);
  // The dialog lists real typefaces only; a name the desktop stands in for ("Arial" shown in
  // Liberation Sans) opens on its stand-in and stays as it was unless another is chosen.
  const QString shownFamily = QFontInfo(source->font()).family();
  QFont shown(shownFamily);
  shown.setPointSizeF(pointsOf(font.height));
  shown.setBold(font.bold);
  shown.setItalic(font.italic);
  shown.setUnderline(font.underline);
  shown.setStrikeOut(font.strikeOut);

  FontColorDialog dialog(this);
  dialog.setCurrentFont(shown);
  dialog.setColor(rgbColor(font.color));
  if (dialog.exec() != QDialog::Accepted)
    return;

  const QFont chosen = dialog.selectedFont();
  if (chosen.family() != shownFamily)
    font.name = chosen.family().left(MaxFontNameLength);
  takeSizeAndStyle(font, chosen);
  font.color = colorNumber(dialog.color());
  // The pitch stays: the dialog does not offer it.
  for (QWidget *target : targets)
    setFieldFont(target, font);
}

void TForm1::Zmieczcionk1Click()
{
  runFontCommand(_TRESC, {_TRESC});
}

void TForm1::Zmienczcionklisty1Click()
{
  runFontCommand(_LISTA, {_LISTA});
}

void TForm1::Zmieczcionkpltekstowych1Click()
{
  runFontCommand(_NAZWA, {_NAZWA, _SZUKAJ});
}

void TForm1::Zmieczcionkwywietlaczy1Click()
{
  runFontCommand(_LICZNIK, {_LICZNIK, _CLOCK});
}

void TForm1::Zmiekolorta1Click()
{
  const CustomSlots custom = ReadCustomColors(CustomColors);
  if (!custom.ok()) {
    showError(NotAnInteger(QLatin1Char('$') + custom.badValue));
    return;
  }
  // Qt keeps custom colours for every program in the user's own configuration: set all
  // sixteen each time, so none leaks in from elsewhere.
  for (int slot = 0; slot < CustomColorSlots; ++slot)
    QColorDialog::setCustomColor(slot, custom.colors[slot] == EmptySlot ? EmptySlotShown : rgbColor(custom.colors[slot]));

  QColorDialog dialog(rgbColor(fieldColor(_TRESC)), this);
  dialog.setWindowTitle(QStringLiteral("Kolor"));
  // The desktop's dialog would ignore the custom colours.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted)
    return;

  QList<ColorNumber> after;
  for (int slot = 0; slot < CustomColorSlots; ++slot) {
    const QColor shown = QColorDialog::customColor(slot);
    const bool stillEmpty = custom.colors[slot] == EmptySlot && shown == EmptySlotShown;
    after << (stillEmpty ? EmptySlot : colorNumber(shown));
  }
  WriteCustomColors(&CustomColors, after);
  const ColorNumber chosen = colorNumber(dialog.selectedColor());
  for (QWidget *field : {static_cast<QWidget *>(_NAZWA), static_cast<QWidget *>(_SZUKAJ),
                         static_cast<QWidget *>(_TRESC), static_cast<QWidget *>(_LISTA),
                         static_cast<QWidget *>(_LICZNIK), static_cast<QWidget *>(_CLOCK)})
    setFieldColor(field, chosen);
}
