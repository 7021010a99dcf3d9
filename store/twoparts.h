#pragma once
// Large files are read, split and sorted in two halves (kwillo-cli: in several parts) at once: on a machine with two cores and
// more, most of a large start is fresh memory being handed out and filled, which a second core
// halves.

#include <QThread>

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

// Below these a second thread saves nothing measurable (a file of 32 MB is read and sorted
// long before the windows are built) and its own allocations add to the peak of memory.
// Tests lower them to take the two-part paths with small files.
inline long long TwoPartsMinimumBytes = 64 << 20;
inline long long TwoPartsMinimumItems = 1 << 18;

// How many parts of a large file kwillo-cli's commands read and sort at once: one a processor
// thread this process may run on (taskset and the like counted), at most 8 (beyond that the
// memory's bandwidth, not the processor, sets the pace). Tests set a number of their own; 0
// takes the processor's.
constexpr int MostPartsAtOnce = 8;
inline int PartsWanted = 0;
inline int PartsAtOnce()
{
  return std::clamp(PartsWanted > 0 ? PartsWanted : QThread::idealThreadCount(), 1, MostPartsAtOnce);
}

// Calls work(0) to work(count - 1) and returns once all have ended. With `atOnce`, work(0) here
// and each other on a thread of its own (here, after the others, where no thread can be had), an
// exception from any thrown here, the lowest part's first; otherwise all here, one after the other.
template <typename Work>
void InParts(Work work, int count, bool atOnce = true)
{
  if (!atOnce) {
    for (int part = 0; part < count; ++part)
      work(part);
    return;
  }
  std::vector<std::exception_ptr> failed(size_t(std::max(count, 1)));
  std::vector<std::thread> threads;
  threads.reserve(size_t(std::max(count, 1)));
  int started = 1;
  const auto run = [&](int part) {
    try {
      work(part);
    } catch (...) {
      failed[size_t(part)] = std::current_exception();
    }
  };
  try {
    for (; started < count; ++started)
      threads.emplace_back(run, started);
  } catch (const std::system_error &) {
  }
  run(0);
  for (int part = started; part < count; ++part)
    run(part);
  for (std::thread &t : threads)
    t.join();
  for (const std::exception_ptr &e : failed)
    if (e)
      std::rethrow_exception(e);
}

// The same for two parts: the window's start reads, splits and sorts in two halves.
template <typename Work>
void InTwoParts(Work work, bool atOnce)
{
  InParts(work, 2, atOnce);
}
