#include "clockpanel.h"

#include <QPainter>
#include <QTimer>

ClockPanel::ClockPanel(QWidget *parent) : QFrame(parent), timer(new QTimer(this))
{
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setAutoFillBackground(true);
  shown = FormatTime(QTime::currentTime());
  timer->setInterval(450);
  connect(timer, &QTimer::timeout, this, &ClockPanel::tick);
  timer->start();
}

QString ClockPanel::FormatTime(const QTime &t)
{
  return t.toString(QStringLiteral("HH:mm:ss"));
}

void ClockPanel::tick()
{
  const QString now = FormatTime(QTime::currentTime());
  if (now == shown) return;
  shown = now;
  update();
}

void ClockPanel::paintEvent(QPaintEvent *e)
{
  QFrame::paintEvent(e);
  QPainter p(this);
  p.setFont(font());
  p.setPen(palette().color(QPalette::WindowText));
  // Every character gets a cell as wide as an '8', so the row never shifts.
  const QFontMetrics fm(font());
  const int cell = fm.horizontalAdvance(QLatin1Char('8'));
  const QRect inside = contentsRect();
  const int left = inside.left() + (inside.width() - cell * int(shown.size())) / 2;
  for (int i = 0; i < shown.size(); ++i)
    p.drawText(QRect(left + i * cell, inside.top(), cell, inside.height()), Qt::AlignCenter,
               shown.mid(i, 1));
}
