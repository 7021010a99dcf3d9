#pragma once
// The clock panel: local time as HH:MM:SS, 24-hour, each character centred in a cell as wide
// as the digit 8, so the text never shifts; checked every 450 ms and repainted on a change.

#include <QFrame>
#include <QString>
#include <QTime>

class QTimer;

class ClockPanel : public QFrame {
  Q_OBJECT
public:
  explicit ClockPanel(QWidget *parent = nullptr);
  QString shownText() const { return shown; }
  static QString FormatTime(const QTime &t);

protected:
  void paintEvent(QPaintEvent *) override;

private:
  void tick();
  QTimer *timer;
  QString shown;
};
