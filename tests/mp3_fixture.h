#pragma once
// What the audio tests share: one PlayerRequest as the program has it, and one play on a thread
// of its own, started and awaited as the player wrapper does.

#include "mp3.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <thread>

#ifndef KWILLO_TEST_DATA
#error "KWILLO_TEST_DATA must name tests/data"
#endif

namespace mp3test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long a test waits for what is bound to happen (a play's end, the first sound): the wait
// ends as soon as it happens, so only a broken library waits this long, never a busy machine.
constexpr milliseconds patience = std::chrono::seconds(60);

inline QString dataFile(const char *name)
{
  return QStringLiteral(KWILLO_TEST_DATA "/") + QString::fromUtf8(name);
}

inline double msBetween(Clock::time_point from, Clock::time_point to)
{
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// One play thread, as PlayerStart starts it: Busy set, then the thread.
class Play {
public:
  explicit Play(PlayerRequest &request) : request_(request) {}
  ~Play() { join(); }

  void setFile(const QString &path)
  {
    fileName_ = QFile::encodeName(path);
    request_.FileName = fileName_.constData();
  }
  void start()
  {
    join();
    request_.ErrorCode.store(0);
    request_.Position.store(0);
    request_.Busy.store(1, std::memory_order_release);
    thread_ = std::thread(mp3play, &request_);
  }
  bool busy() const { return request_.Busy.load(std::memory_order_acquire) != 0; }
  // Waits for Busy to clear, testing it every `poll` (the program's timer ticks every 2 ms).
  bool waitIdle(milliseconds timeout = patience, milliseconds poll = milliseconds(1))
  {
    const auto deadline = Clock::now() + timeout;
    while (busy()) {
      if (Clock::now() > deadline)
        return false;
      std::this_thread::sleep_for(poll);
    }
    join();
    return true;
  }
  void join()
  {
    if (thread_.joinable())
      thread_.join();
  }
  int errorCode() const { return request_.ErrorCode.load(); }
  int position() const { return request_.Position.load(); }
  std::thread &thread() { return thread_; }

private:
  PlayerRequest &request_;
  QByteArray fileName_;
  std::thread thread_;
};

}  // namespace mp3test
