/*
 * Draws a ticking clock and locates the characters of a centred counter line. The timer calls
 * tick, which stores a new time string in shown and asks for a repaint; paintEvent then draws from
 * shown, placing each character with characterRect. The counter leaves painting to QLabel and
 * works out positions from its current text.
 */
#include "clockpanel.h"

#include "skinaccess.h"

#include <QAccessible>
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
  InstallSkinAccess();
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
  // As a label's text: clients that keep names learn the new time; nothing is announced.
  if (QAccessible::isActive()) {
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
  }
}

QRect ClockPanel::characterRect(int i) const
{
  // Every character gets a cell as wide as an '8', so the row never shifts.
  const int cell = QFontMetrics(font()).horizontalAdvance(QLatin1Char('8'));
  const QRect inside = contentsRect();
  // Half the spare width goes to the left: 8 characters in cells of 10, inside 100 pixels from x =
  // 1, start at 1 + (100 - 80) / 2 = 11, so character 2 is at 31.
  const int left = inside.left() + (inside.width() - cell * int(shown.size())) / 2;
  return QRect(left + i * cell, inside.top(), cell, inside.height());
}

void ClockPanel::paintEvent(QPaintEvent *e)
{
  QFrame::paintEvent(e);
  QPainter p(this);
  p.setFont(font());
  p.setPen(palette().color(QPalette::WindowText));
  for (int i = 0; i < shown.size(); ++i)
    p.drawText(characterRect(i), Qt::AlignCenter, shown.mid(i, 1));
}

CounterPanel::CounterPanel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
  InstallSkinAccess();
}

QRect CounterPanel::characterRect(int i) const
{
  const QFontMetrics metrics(font());
  const QString line = text();
  const QRect inside = contentsRect();
  const int left = inside.left() + (inside.width() - metrics.horizontalAdvance(line)) / 2;
  const int top = inside.top() + (inside.height() - metrics.height()) / 2;
  // An index past the end gives a zero-width rectangle at the line's right edge.
  return QRect(left + metrics.horizontalAdvance(line.left(i)), top, metrics.horizontalAdvance(line.mid(i, 1)),
               metrics.height());
}
