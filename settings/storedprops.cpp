/*
 * Converts the window's placement, texts, fonts, colours and custom-colour list to key text in a
 * ProfileFile and back. Saving and restoring walk the same StoredProps() list and switch on each
 * item's kind, so a new kind needs a case in both switches. A restore offers the present value in
 * its written form as the default, so a missing key falls back to what the window has now. The
 * custom-colour list passes through here as plain lines; a second pair of functions turns those
 * lines into the dialog's slots and back. These functions change only the file's text in memory,
 * so the caller must still call save().
 */
#include "storedprops.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// Same order as the members in styleMember(): one index serves both arrays.
const QString StyleWords[] = {QStringLiteral("fsBold"), QStringLiteral("fsItalic"),
                              QStringLiteral("fsUnderline"), QStringLiteral("fsStrikeOut")};
// Same order as StoredFont::Pitch: the enum value is the index here, and ParsePitch casts the
// index back.
const QString PitchWords[] = {QStringLiteral("fpDefault"), QStringLiteral("fpVariable"),
                              QStringLiteral("fpFixed")};

// n / d with halves rounded away from zero, as the window system's MulDiv rounds; d > 0.
int divideRounded(qint64 n, qint64 d)
{
  // Integer division drops the fraction, so a half is added first: 5 / 2 becomes (10 + 2) / 4 = 3.
  // Negative numbers are mirrored, which makes -5 / 2 give -3 and not -2.
  const qint64 q = n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d));
  // A large size times 96 / 72 can leave the range of int, so the quotient is held at the nearest
  // limit before it is narrowed.
  return int(std::clamp<qint64>(q, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool *styleMember(StoredFont *font, int i)
{
  bool *members[] = {&font->bold, &font->italic, &font->underline, &font->strikeOut};
  return members[i];
}

// Delphi's standard scheme of the system colours, by index: what a stored system colour
// shows as on a desktop that has none.
constexpr quint32 SystemColours[] = {
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
    0x808080, 0x808080, 0x000000, 0xC8D0D4, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x6A240A, 0xC8D0D4,
};

QString numberText(int n)
{
  return QString::number(n);
}

QString readValue(const ProfileFile &file, const QString &section, const QString &key, const QString &present)
{
  // Trimmed again after reading, because a quoted value can still hold blanks inside its quotes.
  return TrimmedValue(file.readString(section, key, TrimmedValue(present)));
}

int readNumber(const ProfileFile &file, const QString &key, int present)
{
  int value = 0;
  // A missing key gives `present`, whose own text is parsed back; a key with malformed or empty
  // text gives 0, not `present`.
  return ParseInteger(readValue(file, MainSection, key, numberText(present)), &value) ? value : 0;
}

}  // namespace

int FontSizeFromHeight(int height)
{
  // Height -11 gives 792 / 96 = 8.25, so size 8; a positive height gives a negative size. Widening
  // to 64 bits comes before the sign change and the product, which could both overflow an int.
  return divideRounded(-qint64(height) * 72, PixelsPerInch);
}

int FontHeightFromSize(int size)
{
  // Size 8 gives 768 / 72 = 10.67, so height -11, which FontSizeFromHeight turns back into 8.
  return -divideRounded(qint64(size) * PixelsPerInch, 72);
}

QString PitchText(StoredFont::Pitch pitch)
{
  return PitchWords[pitch];
}

bool ParsePitch(const QString &text, StoredFont::Pitch *pitch)
{
  for (int i = 0; i < 3; ++i) {
    if (text.compare(PitchWords[i], Qt::CaseInsensitive) == 0) {
      *pitch = StoredFont::Pitch(i);
      return true;
    }
  }
  // `*pitch` is left as it was, and ReadFont relies on that to keep the present pitch for an
  // unknown word.
  return false;
}

QString StyleText(const StoredFont &font)
{
  // styleMember() hands out pointers to writable members, so a const font has to be copied first.
  StoredFont copy = font;
  QStringList present;
  for (int i = 0; i < 4; ++i)
    if (*styleMember(&copy, i))
      present << StyleWords[i];
  // Bold and italic give "[fsBold,fsItalic]"; a plain font gives "[]", which ParseStyle reads back
  // as no style at all.
  return QLatin1Char('[') + present.join(QLatin1Char(',')) + QLatin1Char(']');
}

void ParseStyle(const QString &text, StoredFont *font)
{
  // Cleared first, so that a style the text does not name is switched off rather than kept.
  for (int i = 0; i < 4; ++i)
    *styleMember(font, i) = false;
  static const QRegularExpression separators(QStringLiteral("[\\[\\],\\s]+"));
  for (const QString &word : text.split(separators, Qt::SkipEmptyParts))
    for (int i = 0; i < 4; ++i)
      if (word.compare(StyleWords[i], Qt::CaseInsensitive) == 0)
        *styleMember(font, i) = true;
}

quint32 ColorToRgb(ColorNumber color)
{
  if (color >= 0)
    return quint32(color) & 0xFFFFFF;
  // The low byte is the index: 0x80000005 gives entry 5, white. An index past the table gives
  // black, as EmptySlot does with its index 255.
  const quint32 index = quint32(color) & 0xFF;
  return index < std::size(SystemColours) ? SystemColours[index] : 0;
}

bool ParseInteger(const QString &text, int *value)
{
  qsizetype i = 0;
  while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
    ++i;
  // A sign belongs to the decimal form only: "-$5" and "$-5" are both refused.
  if (i < text.size() && text[i] == QLatin1Char('$')) {
    const QStringView digits = QStringView(text).sliced(i + 1);
    quint64 n = 0;
    if (digits.isEmpty())
      return false;
    for (const QChar c : digits) {
      const char16_t u = c.unicode();
      const int d = u >= '0' && u <= '9' ? u - '0' : u >= 'a' && u <= 'f' ? u - 'a' + 10 : u >= 'A' && u <= 'F' ? u - 'A' + 10 : -1;
      if (d < 0)
        return false;
      n = n * 16 + quint64(d);
      // Tested after each digit, so `n` cannot overflow however long the text is. Values above
      // 7FFFFFFF come out negative: "$FFFFFFFF" is -1, the number of EmptySlot.
      if (n > 0xFFFFFFFFu)
        return false;
    }
    *value = int(quint32(n));
    return true;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
    negative = text[i++] == QLatin1Char('-');
  // Nothing left after the blanks and the sign: "", "  " and "-" are not numbers.
  if (i == text.size())
    return false;
  qint64 n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
      return false;
    n = n * 10 + (text[i].unicode() - '0');
    // One more than the largest int is let through here, because -2147483648 needs it; the test
    // after the sign is applied refuses it when positive.
    if (n > qint64(std::numeric_limits<int>::max()) + 1)
      return false;
  }
  if (negative)
    n = -n;
  if (n > std::numeric_limits<int>::max())
    return false;
  *value = int(n);
  return true;
}

QString NotAnInteger(const QString &text)
{
  return QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value.");
}

QString TrimmedValue(const QString &text)
{
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin].unicode() <= 32)
    ++begin;
  while (end > begin && text[end - 1].unicode() <= 32)
    --end;
  return text.sliced(begin, end - begin);
}

QString Placement::minMaxText() const
{
  return QStringLiteral("%1,%2,%3,%4").arg(minPosition.x()).arg(minPosition.y()).arg(maxPosition.x()).arg(maxPosition.y());
}

QString Placement::normText() const
{
  // The far edges are computed from the size because QRect::right() is x + width - 1: x 100 and
  // width 400 must be written as 500, not 499.
  return QStringLiteral("%1,%2,%3,%4")
      .arg(normal.x())
      .arg(normal.y())
      .arg(normal.x() + normal.width())
      .arg(normal.y() + normal.height());
}

int ParseFlags(const QString &text, int defaultValue)
{
  QString number = text;
  // ParseInteger knows only "$" for hexadecimal, so "0x2" is passed on as "$2". A bare "0x"
  // becomes "$", is refused and gives the default.
  if (number.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    number = QLatin1Char('$') + number.sliced(2);
  int value = 0;
  return ParseInteger(number, &value) ? value : defaultValue;
}

QStringList PositionWords(const QString &text)
{
  static const QRegularExpression separators(QStringLiteral("[ ,]+"));
  // Runs of separators count as one, so an empty field is not kept: "10,,30" gives two words, and
  // 30 becomes word 1.
  return text.split(separators, Qt::SkipEmptyParts);
}

int PositionWord(const QStringList &words, qsizetype i, int defaultValue)
{
  int value = 0;
  return i < words.size() && ParseInteger(words[i], &value) ? value : defaultValue;
}

const QList<StoredProp> &StoredProps()
{
  // Texts, fonts and colours are stored under key(). The StringList kind uses only item(), and its
  // lines go to the one fixed CustomColorsSection, so a second entry of that kind would replace
  // the first one's lines.
  static const QList<StoredProp> props = {
      {QStringLiteral("Index"), QStringLiteral("Caption"), StoredProp::Text},
      {QStringLiteral("mode"), QStringLiteral("Caption"), StoredProp::Text},
      {QStringLiteral("OpenMP3"), QStringLiteral("FileName"), StoredProp::Text},
      {QStringLiteral("_SZUKAJ"), QStringLiteral("Text"), StoredProp::Text},
      {QStringLiteral("_TRESC"), QStringLiteral("Font"), StoredProp::Font},
      {QStringLiteral("_LISTA"), QStringLiteral("Font"), StoredProp::Font},
      {QStringLiteral("_NAZWA"), QStringLiteral("Font"), StoredProp::Font},
      {QStringLiteral("_SZUKAJ"), QStringLiteral("Font"), StoredProp::Font},
      {QStringLiteral("_LISTA"), QStringLiteral("Color"), StoredProp::Color},
      {QStringLiteral("_NAZWA"), QStringLiteral("Color"), StoredProp::Color},
      {QStringLiteral("_SZUKAJ"), QStringLiteral("Color"), StoredProp::Color},
      {QStringLiteral("_TRESC"), QStringLiteral("Color"), StoredProp::Color},
      {QStringLiteral("Color1"), QStringLiteral("CustomColors"), StoredProp::StringList},
  };
  return props;
}

namespace {

void writeFont(ProfileFile &file, const QString &key, const StoredFont &font)
{
  // In the order of FontKeyNames, which the loop below pairs by index. The height is written
  // twice, in pixels and as a point size; ReadFont lets the size decide.
  const QString values[] = {numberText(font.color),
                            numberText(font.height),
                            TrimmedValue(font.name.left(MaxFontNameLength)),
                            PitchText(font.pitch),
                            numberText(FontSizeFromHeight(font.height)),
                            StyleText(font)};
  for (int i = 0; i < 6; ++i)
    file.writeString(MainSection, key + FontKeyNames[i], values[i]);
}

}  // namespace

void WriteSettings(ProfileFile &file, const Placement &placement, const StoredValues &values)
{
  file.writeString(MainSection, u"Flags", numberText(placement.flags));
  file.writeString(MainSection, u"ShowCmd", numberText(placement.showCmd));
  file.writeString(MainSection, u"MinMaxPos", placement.minMaxText());
  file.writeString(MainSection, u"NormPos", placement.normText());
  for (const StoredProp &prop : StoredProps()) {
    const QString item = prop.item();
    switch (prop.kind) {
    case StoredProp::Text:
      // An item missing from `values` is written too, as an empty text, a default font or colour
      // 0, so the caller should fill in all of them before a save.
      file.writeString(MainSection, prop.key(), TrimmedValue(values.texts.value(item)));
      break;
    case StoredProp::Font:
      writeFont(file, prop.key(), values.fonts.value(item));
      break;
    case StoredProp::Color:
      file.writeString(MainSection, prop.key(), numberText(values.colors.value(item)));
      break;
    case StoredProp::StringList: {
      const QStringList list = values.lists.value(item);
      // An empty list leaves the section already in the file as it stands.
      if (list.isEmpty())
        break;
      // Removed first, or a list shorter than the last one would leave old "Item" lines behind.
      file.removeSection(CustomColorsSection);
      file.writeString(CustomColorsSection, u"Count", numberText(int(list.size())));
      for (qsizetype i = 0; i < list.size(); ++i)
        file.writeString(CustomColorsSection, QStringLiteral("Item%1").arg(i), list[i]);
      break;
    }
    }
  }
}

RestoredPlacement ReadPlacement(const ProfileFile &file, const Placement &present)
{
  RestoredPlacement r;
  r.placement = present;
  Placement &p = r.placement;
  // Unlike readNumber, malformed text here gives the present flags and not 0.
  p.flags = ParseFlags(file.readString(MainSection, u"Flags", numberText(present.flags)), present.flags);
  const QString minMax = file.readString(MainSection, u"MinMaxPos");
  const QString norm = file.readString(MainSection, u"NormPos");
  if (!minMax.isEmpty()) {
    const QStringList words = PositionWords(minMax);
    // Once the key has text, a missing or malformed word counts as 0; without the key the present
    // positions stay.
    p.minPosition = QPoint(PositionWord(words, 0, 0), PositionWord(words, 1, 0));
    p.maxPosition = QPoint(PositionWord(words, 2, 0), PositionWord(words, 3, 0));
  }
  if (!norm.isEmpty()) {
    const QStringList words = PositionWords(norm);
    // Only the first two words are used, and moveTo() keeps the size: "200,150,900,700" moves a
    // 400 by 300 window to 200,150 and leaves it 400 by 300.
    p.normal.moveTo(PositionWord(words, 0, present.normal.x()), PositionWord(words, 1, present.normal.y()));
  }
  r.apply = !minMax.isEmpty() || !norm.isEmpty();
  return r;
}

QString ReadText(const ProfileFile &file, const QString &key, const QString &present)
{
  return readValue(file, MainSection, key, present);
}

StoredFont ReadFont(const ProfileFile &file, const QString &key, const StoredFont &present)
{
  StoredFont font = present;
  font.color = readNumber(file, key + FontKeyNames[0], font.color);
  // Counts only when the Size key is missing, as it then supplies that key's default: height -13
  // gives size 10, which gives -13 again.
  font.height = readNumber(file, key + FontKeyNames[1], font.height);
  font.name = readValue(file, MainSection, key + FontKeyNames[2], font.name.left(MaxFontNameLength))
                  .left(MaxFontNameLength);
  ParsePitch(readValue(file, MainSection, key + FontKeyNames[3], PitchText(font.pitch)), &font.pitch);
  // The size comes last of the numbers, so it decides the height.
  font.height = FontHeightFromSize(readNumber(file, key + FontKeyNames[4], FontSizeFromHeight(font.height)));
  // The default text is built before ParseStyle clears the styles, so a missing key keeps the
  // present ones.
  ParseStyle(readValue(file, MainSection, key + FontKeyNames[5], StyleText(font)), &font);
  return font;
}

void ReadStoredValues(const ProfileFile &file, StoredValues *values)
{
  for (const StoredProp &prop : StoredProps()) {
    const QString item = prop.item();
    switch (prop.kind) {
    case StoredProp::Text:
      values->texts[item] = ReadText(file, prop.key(), values->texts.value(item));
      break;
    case StoredProp::Font:
      values->fonts[item] = ReadFont(file, prop.key(), values->fonts.value(item));
      break;
    case StoredProp::Color:
      values->colors[item] = readNumber(file, prop.key(), values->colors.value(item));
      break;
    case StoredProp::StringList: {
      int count = 0;
      if (!ParseInteger(file.readString(CustomColorsSection, u"Count", QStringLiteral("0")), &count))
        count = 0;
      // A hand-edited count must not ask for millions of empty lines: read no further than
      // the last item there is.
      int items = 0;
      for (const QString &name : file.keyNames(CustomColorsSection)) {
        int n = -1;
        // The highest number decides, not how many items there are: with Item0 and Item4 a Count
        // of 9 becomes 5, and the gaps are read as empty lines.
        if (name.startsWith(QLatin1String("Item"), Qt::CaseInsensitive) && ParseInteger(name.sliced(4), &n) && n >= 0)
          items = std::max(items, n + 1);
      }
      count = std::min(count, items);
      // With no usable count or no items, the list already in `values` is kept.
      if (count <= 0)
        break;
      QStringList list;
      list.reserve(count);
      for (int i = 0; i < count; ++i)
        list << file.readString(CustomColorsSection, QStringLiteral("Item%1").arg(i));
      values->lists[item] = list;
      break;
    }
    }
  }
}

namespace {

QString slotName(int slot)
{
  return QStringLiteral("Color") + QChar(char16_t(u'A' + slot));
}

// The first line named for the slot, or -1.
qsizetype slotLine(const QStringList &list, int slot)
{
  const QString name = slotName(slot);
  for (qsizetype i = 0; i < list.size(); ++i) {
    const qsizetype equals = list[i].indexOf(QLatin1Char('='));
    // The whole name before the first "=" must match, in any case; a line without "=" never does.
    if (equals >= 0 && QStringView(list[i]).first(equals).compare(name, Qt::CaseInsensitive) == 0)
      return i;
  }
  return -1;
}

}  // namespace

CustomSlots ReadCustomColors(const QStringList &list)
{
  CustomSlots result;
  for (int slot = 0; slot < CustomColorSlots; ++slot) {
    const qsizetype line = slotLine(list, slot);
    const qsizetype equals = line < 0 ? -1 : list[line].indexOf(QLatin1Char('='));
    const QString value = equals < 0 ? QString() : list[line].sliced(equals + 1);
    int colour = EmptySlot;
    // The values are bare hexadecimal, so "$" is put in front: "0000FF" gives 255. An empty value
    // or a missing line leaves the slot at EmptySlot.
    if (!value.isEmpty() && !ParseInteger(QLatin1Char('$') + value, &colour)) {
      // One bad value discards the slots read so far, so the caller gets either all 16 colours or
      // none. The value is not empty here, so ok() turns false.
      result.badValue = value;
      result.colors.clear();
      return result;
    }
    result.colors << colour;
  }
  return result;
}

void WriteCustomColors(QStringList *list, const QList<ColorNumber> &colors)
{
  // A shorter `colors` leaves the lines of the remaining slots alone, and colours past the
  // sixteenth are ignored.
  for (int slot = 0; slot < CustomColorSlots && slot < colors.size(); ++slot) {
    const QString text = slotName(slot) + QLatin1Char('=') + CustomColorText(colors[slot]);
    const qsizetype line = slotLine(*list, slot);
    if (line < 0)
      list->append(text);
    else
      (*list)[line] = text;
  }
}

QString CustomColorText(ColorNumber color)
{
  // Made unsigned first, so that -1 is written as "FFFFFFFF" and not as a negative number. Padding
  // only adds zeros in front and does not cut the eight digits to six.
  return QString::number(quint32(color), 16).toUpper().rightJustified(6, QLatin1Char('0'));
}
