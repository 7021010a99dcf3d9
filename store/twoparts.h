#pragma once
// Large files are read, split and sorted in two halves at once: on a machine with two cores and
// more, most of a large start is fresh memory being handed out and filled, which a second core
// halves.

#include <exception>
#include <system_error>
#include <thread>

// Below these a second thread saves nothing measurable (a file of 32 MB is read and sorted
// long before the windows are built) and its own allocations add to the peak of memory.
// Tests lower them to take the two-part paths with small files.
inline long long TwoPartsMinimumBytes = 64 << 20;
inline long long TwoPartsMinimumItems = 1 << 18;

// Calls work(0) and work(1) and returns once both have ended: with `atOnce`, work(1) on a thread
// of its own, an exception from either thrown here (the first part's first); otherwise, or
// without a second thread, both here, one after the other.
template <typename Work>
void InTwoParts(Work work, bool atOnce)
{
  if (!atOnce) {
    work(0);
    work(1);
    return;
  }
  std::exception_ptr secondFailed;
  std::thread second;
  try {
    second = std::thread([&] {
      try {
        work(1);
      } catch (...) {
        secondFailed = std::current_exception();
      }
    });
  } catch (const std::system_error &) {
    work(0);
    work(1);
    return;
  }
  std::exception_ptr firstFailed;
  try {
    work(0);
  } catch (...) {
    firstFailed = std::current_exception();
  }
  second.join();
  if (firstFailed)
    std::rethrow_exception(firstFailed);
  if (secondFailed)
    std::rethrow_exception(secondFailed);
}
