#pragma once
// What the benchmarks share: timing and the generated entries.

#include <QByteArray>
#include <QList>
#include <functional>
#include <vector>

inline constexpr int Runs = 7;

double median(std::vector<double> v);
// Median milliseconds of `runs` calls.
double timeMs(const std::function<void()> &work, int runs = Runs);
// Names of about 20 characters and bodies of 5 lines of 60, with Polish letters, the same every run.
QList<QByteArray> makeRecords(int count);
