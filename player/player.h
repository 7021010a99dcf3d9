#pragma once
// The player wrapper: the parameter block shared with the audio library's play thread, and the
// routines that start, stop and describe a play. All run on the interface thread.

#include "mp3.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class QObject;

class Player {
public:
  // Runs a play on a thread of its own; throws std::system_error when no thread can be made.
  using ThreadStarter = std::function<std::thread(std::function<void()> play)>;
  // The platform's way: a std::thread.
  static std::thread StartThread(std::function<void()> play);

  explicit Player(ThreadStarter startThread = StartThread);
  ~Player();  // stops a running play and waits for its thread
  Player(const Player &) = delete;
  Player &operator=(const Player &) = delete;

  // The block shared with the play thread, one for the whole run: the library keeps its address
  // between calls. The play thread writes ErrorCode, Position and Busy; FileName is the player's.
  static PlayerRequest &request();

  // Runs on the interface thread, posted there by each play thread once its play has ended.
  void setPlayEnded(std::function<void()> handler);
  // Shows a message of PlayerReportError; the window puts it in the standard error box.
  void setErrorShown(std::function<void(const QString &)> show);

  // Busy, positions and FileName back to zero (freeing the old buffer); Time1 0.0, Time2 26.0.
  void PlayerInit();
  // Starts a play thread on the path; true when one was started or one already runs.
  // ErrorCode is cleared first, so it tells only about the play started here.
  bool PlayerStart(const QString &path, std::int32_t startPosition, std::int32_t option);
  // Points FileName at a copy of the path; only while no play thread runs.
  void PlayerSetFile(const QString &path, std::int32_t startPosition, std::int32_t option);
  // The library's two figures of the file into Time1 and Time2.
  void PlayerGetTime();
  // Asks the play to end and returns once its thread has ended.
  void PlayerStop();
  // 1 and 2 have a message; any other code shows nothing.
  void PlayerReportError(int code);

  double time1() const { return Time1; }
  double time2() const { return Time2; }

private:
  ThreadStarter startThread;
  std::thread thread;
  // Lives on the interface thread; a play thread only posts to it, and is joined before it goes.
  std::unique_ptr<QObject> endPost;
  std::function<void()> playEnded;
  std::function<void(const QString &)> errorShown;
  double Time1 = 0.0;
  double Time2 = 0.0;
};
