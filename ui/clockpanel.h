#pragma once
// The two displays of the main window. The clock panel: local time as HH:MM:SS, 24-hour, each
// character centred in a cell as wide as the digit 8, so the text never shifts; checked every
// 450 ms and repainted on a change. The counter panel: one centred line of text.
// Screen readers read both as static text (skinaccess.h).

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QTime>

class QTimer;

class ClockPanel : public QFrame {
  Q_OBJECT
public:
  explicit ClockPanel(QWidget *parent = nullptr);
  QString shownText() const { return shown; }
  static QString FormatTime(const QTime &t);
  // The cell of the i-th character shown.
  QRect characterRect(int i) const;

protected:
  void paintEvent(QPaintEvent *) override;

private:
  void tick();
  QTimer *timer;
  QString shown;
};

class CounterPanel : public QLabel {
  Q_OBJECT
public:
  explicit CounterPanel(const QString &text, QWidget *parent = nullptr);
  QString shownText() const { return text(); }
  // Where the i-th character of the centred line is drawn.
  QRect characterRect(int i) const;
};
