#pragma once
// What the settings file keeps of the main window and the written form of each value: the
// placement keys, the stored items in their order, fonts as six keys, colours as numbers, the
// custom-colour list. Plain data only: the window turns it into fonts, palettes and places.

#include "profilefile.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

inline const QString MainSection = QStringLiteral("TForm1");
inline const QString CustomColorsSection = QStringLiteral("TForm1.Color1_CustomColors");

// Font heights and sizes convert at this resolution whatever the screen's, so a file reads
// the same on every machine.
inline constexpr int PixelsPerInch = 96;

// A 32-bit colour number: 0x00BBGGRR, or a system colour with the top bit set.
using ColorNumber = qint32;

struct StoredFont {
  enum Pitch { fpDefault, fpVariable, fpFixed };

  QString name;     // typeface, at most MaxFontNameLength characters
  int height = 0;   // negative: character height in pixels; positive: cell height; 0: the default
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  ColorNumber color = 0;
  Pitch pitch = fpDefault;

  friend bool operator==(const StoredFont &, const StoredFont &) = default;
};

inline constexpr qsizetype MaxFontNameLength = 31;

// Point size from the window system's height and back, halves rounded away from zero.
int FontSizeFromHeight(int height);
int FontHeightFromSize(int size);

QString PitchText(StoredFont::Pitch pitch);
// Case-blind; false for an unknown name.
bool ParsePitch(const QString &text, StoredFont::Pitch *pitch);
QString StyleText(const StoredFont &font);
// The known words between "[", "]", "," and blanks set the style; the others are skipped.
void ParseStyle(const QString &text, StoredFont *font);

// The colour shown for a stored number: RGB as it is, a system colour as the standard
// desktop scheme paints it. 0x00BBGGRR.
quint32 ColorToRgb(ColorNumber color);

// Optional sign and decimal digits, or "$" and up to 8 hexadecimal digits, after optional
// leading blanks; a signed 32-bit number. False for anything else, empty text too.
bool ParseInteger(const QString &text, int *value);
// The message for text that ParseInteger refuses.
QString NotAnInteger(const QString &text);
// Leading and trailing characters of codes 0 to 32 removed.
QString TrimmedValue(const QString &text);

// The window system's placement record, as far as the file keeps it.
struct Placement {
  int flags = 0;
  int showCmd = 1;            // 1 normal, 2 minimised
  QPoint minPosition{-1, -1};
  QPoint maxPosition{-1, -1};
  QRect normal;               // the window's own rectangle; right and bottom are exclusive

  QString minMaxText() const;
  QString normText() const;
};

// The "Flags" value: "0x" or "0X" starts hexadecimal; anything that is not a number gives
// the default.
int ParseFlags(const QString &text, int defaultValue);
// The words of a "MinMaxPos" or "NormPos" value: split at runs of blanks and commas.
QStringList PositionWords(const QString &text);
// Word `i` as a number, or the default when it is missing or not a number.
int PositionWord(const QStringList &words, qsizetype i, int defaultValue);

// The stored items, in the order a save writes them and a restore reads them: the one list of
// them, which the window walks to collect and apply their values.
struct StoredProp {
  enum Kind { Text, Font, Color, StringList };
  QString component;  // the object name of the window's component
  QString property;
  Kind kind;

  // "Index_Caption", "_TRESC_Font" (the font's keys add Color, Height, ...), "_LISTA_Color".
  QString key() const { return component + QLatin1Char('_') + property; }
  // The item's name in StoredValues: "Index.Caption".
  QString item() const { return component + QLatin1Char('.') + property; }
};
const QList<StoredProp> &StoredProps();
inline const QStringList FontKeyNames = {QStringLiteral("Color"), QStringLiteral("Height"),
                                         QStringLiteral("Name"),  QStringLiteral("Pitch"),
                                         QStringLiteral("Size"),  QStringLiteral("Style")};

// The present value of each stored item. Keyed by "component.property" ("Index.Caption").
struct StoredValues {
  QHash<QString, QString> texts;
  QHash<QString, StoredFont> fonts;
  QHash<QString, ColorNumber> colors;
  QHash<QString, QStringList> lists;
};

// Writes the placement keys and every stored item into the file's text; nothing is saved yet.
void WriteSettings(ProfileFile &file, const Placement &placement, const StoredValues &values);

// The position read from the file: whether it moves the window, and where to.
struct RestoredPlacement {
  bool apply = false;  // "MinMaxPos" or "NormPos" was there and not empty
  Placement placement;
};
// Step 2 of the restore: `present` is the window's record; the window keeps its size.
RestoredPlacement ReadPlacement(const ProfileFile &file, const Placement &present);

// Reads each stored item with its present value, in its written form, as the default.
// A hand-edited "Count" asks for at most as many lines as the section has items.
void ReadStoredValues(const ProfileFile &file, StoredValues *values);

// A text item's written form and its value read with that form as the default.
QString ReadText(const ProfileFile &file, const QString &key, const QString &present);
// A font's six keys read in order, each with the font as set so far as the default.
StoredFont ReadFont(const ProfileFile &file, const QString &key, const StoredFont &present);

// --- the colour dialog's custom-colour list: lines "ColorA=…" to "ColorP=…"

inline constexpr int CustomColorSlots = 16;
inline constexpr ColorNumber EmptySlot = -1;

struct CustomSlots {
  QList<ColorNumber> colors;  // 16, EmptySlot for none
  QString badValue;           // the first value that is not hexadecimal; the slots are then unset
  bool ok() const { return badValue.isNull(); }
};
CustomSlots ReadCustomColors(const QStringList &list);
// Each slot's line replaced where it stands or added at the end; other lines kept.
void WriteCustomColors(QStringList *list, const QList<ColorNumber> &colors);
// Upper-case hexadecimal, at least six digits: red is "0000FF", empty "FFFFFFFF".
QString CustomColorText(ColorNumber color);
