#pragma once
// Play threads as a test starts them: real threads, counted as they start and end, or, while
// `fail` is set, none, as a platform out of threads refuses them.

#include "player.h"

#include <atomic>
#include <system_error>

class ThreadStarts {
public:
  std::atomic<bool> fail{false};

  int started() const { return starts; }
  int ended() const { return ends; }

  // Must outlive the player it is given to.
  Player::ThreadStarter starter()
  {
    return [this](std::function<void()> play) {
      if (fail)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      ++starts;
      return std::thread([this, play = std::move(play)] {
        play();
        ++ends;
      });
    };
  }

private:
  std::atomic<int> starts{0};
  std::atomic<int> ends{0};
};
