#pragma once
// Qt's own font dialog (never the desktop's) with the one choice it lacks: the text colour,
// from the sixteen standard colours, as the desktop's font dialogs offer it.

#include <QColor>
#include <QFontDialog>

class QComboBox;

class FontColorDialog : public QFontDialog {
  Q_OBJECT
public:
  explicit FontColorDialog(QWidget *parent = nullptr);

  // A colour outside the sixteen is added to the list, so the present one is never lost.
  void setColor(const QColor &color);
  QColor color() const;

private:
  void showColorInSample();

  QComboBox *colors;
};
