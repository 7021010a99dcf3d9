/*
 * Generates repeatable entry records for benchmarks and times a piece of work by running it
 * repeatedly and taking the median, so one slow run hardly shifts the figure.
 */
#include "benchdata.h"

#include "cp1250.h"
#include "entryrecord.h"

#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <random>

double median(std::vector<double> v)
{
  std::sort(v.begin(), v.end());
  // Needs at least one value, so timeMs needs at least one run; 7 values give index 3, an even
  // count the upper middle one.
  return v[v.size() / 2];
}

double timeMs(const std::function<void()> &work, int runs)
{
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer timer;
    timer.start();
    work();
    times.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  return median(times);
}

QList<QByteArray> makeRecords(int count)
{
  // The seed depends on the count alone, so equal counts give equal records.
  std::mt19937 random(20240601u + unsigned(count));
  QByteArray letters;
  UnicodeToCp1250(QStringLiteral("aąbcćdeęfghijklłmnńoóprsśtuwyzźż"), letters);
  const QByteArray capitals = LowerCp1250(letters).toUpper();  // ASCII capitals only; enough for names
  auto word = [&](int length) {
    QByteArray w;
    for (int i = 0; i < length; ++i)
      w.append(letters[int(random() % unsigned(letters.size()))]);
    return w;
  };
  QList<QByteArray> records;
  records.reserve(count);
  for (int i = 0; i < count; ++i) {
    // Lengths 6 to 11, a space, then 6 to 13: 13 to 25 bytes.
    QByteArray name = word(6 + int(random() % 6)) + ' ' + word(6 + int(random() % 8));
    if (random() % 2)
      name[0] = capitals[int(random() % unsigned(capitals.size()))];
    QList<QByteArray> lines;
    for (int l = 0; l < 5; ++l) {
      QByteArray line;
      while (line.size() < 60)
        line += word(2 + int(random() % 9)) + ' ';
      // The last word may overshoot: 59 bytes can grow to 70, cut back to 60.
      lines.append(line.left(60));
    }
    records.append(MakeEntryRecord(name, lines));
  }
  return records;
}

