/*
 * Adds a colour choice to Qt's font dialog. The constructor fills a combo box with swatches, names
 * and QColor data and sets it among the effects. The combo box alone holds the choice: setColor
 * selects an entry, adding one for an unlisted colour, and color reads the current entry's data.
 * An index change runs showColorInSample, which recolours the sample text.
 */
#include "fontdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

namespace {

struct NamedColor {
  const char *name;
  QRgb rgb;
};

// The sixteen colours of the desktop's font dialogs, in their order.
constexpr NamedColor Standard[] = {
    {"Czarny", 0x000000},    {"Bordowy", 0x800000}, {"Zielony", 0x008000},   {"Oliwkowy", 0x808000},
    {"Granatowy", 0x000080}, {"Purpura", 0x800080}, {"Morski", 0x008080},    {"Szary", 0x808080},
    {"Srebrny", 0xC0C0C0},   {"Czerwony", 0xFF0000}, {"Limonka", 0x00FF00},  {"Żółty", 0xFFFF00},
    {"Niebieski", 0x0000FF}, {"Fuksja", 0xFF00FF},  {"Akwamaryna", 0x00FFFF}, {"Biały", 0xFFFFFF},
};

QIcon swatch(const QColor &color)
{
  QPixmap pixmap(16, 12);
  pixmap.fill(color);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  // A one-pixel outline reaches one pixel past its rectangle's size, so 15 by 11 just fills the 16
  // by 12 pixmap.
  p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  return QIcon(pixmap);
}

}  // namespace

FontColorDialog::FontColorDialog(QWidget *parent) : QFontDialog(parent)
{
  // The desktop's dialog would have no colour at all.
  setOption(QFontDialog::DontUseNativeDialog);
  setWindowTitle(QStringLiteral("Czcionka"));

  colors = new QComboBox(this);
  colors->setObjectName(QStringLiteral("fontColor"));
  for (const NamedColor &c : Standard)
    colors->addItem(swatch(QColor(c.rgb)), QString::fromUtf8(c.name), QColor(c.rgb));
  connect(colors, &QComboBox::currentIndexChanged, this, &FontColorDialog::showColorInSample);

  // Beside underline and strike-out, in the effects box, where the desktop's dialogs have it.
  QGroupBox *effects = nullptr;
  // The effects box is known by its check boxes, not by its title; the last match is kept.
  for (QGroupBox *box : findChildren<QGroupBox *>())
    if (box->findChild<QCheckBox *>())
      effects = box;
  auto *label = new QLabel(QStringLiteral("Kolor:"), effects ? static_cast<QWidget *>(effects) : this);
  label->setBuddy(colors);
  if (effects && effects->layout()) {
    effects->layout()->addWidget(label);
    effects->layout()->addWidget(colors);
  } else if (layout()) {
    layout()->addWidget(label);
    layout()->addWidget(colors);
  }
  // The first addItem made entry 0 current before the signal was connected, so the sample needs
  // this first call.
  showColorInSample();
}

void FontColorDialog::setColor(const QColor &color)
{
  const QColor opaque = color.toRgb();
  // QColor equality also compares the colour model, hence toRgb above: pure red given as HSV still
  // finds entry 9. An unlisted colour is appended once and found on later calls.
  int at = colors->findData(opaque);
  if (at < 0) {
    colors->addItem(swatch(opaque), QStringLiteral("Inny"), opaque);
    at = colors->count() - 1;
  }
  colors->setCurrentIndex(at);
}

QColor FontColorDialog::color() const
{
  return colors->currentData().value<QColor>();
}

void FontColorDialog::showColorInSample()
{
  for (QLineEdit *sample : findChildren<QLineEdit *>(QStringLiteral("qt_fontDialog_sampleEdit"))) {
    QPalette palette = sample->palette();
    palette.setColor(QPalette::Text, color());
    sample->setPalette(palette);
  }
}
