#pragma once
// The player wrapper: the one parameter block shared with the audio library's play thread,
// and the routines that start, stop and describe a play. All run on the interface thread.

#include "mp3.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

// Shared with the play thread; its FileName buffer belongs to the wrapper.
extern struct PlayerRequest PlayerRequest;

// The main window's player record: the last play thread and the two time figures.
class PlayerState {
public:
  PlayerState();
  ~PlayerState();  // stops a running play and waits for its thread
  PlayerState(const PlayerState &) = delete;
  PlayerState &operator=(const PlayerState &) = delete;

  std::thread::id ThreadId;
  double Time1 = 0.0;
  double Time2 = 0.0;

  // Runs on the interface thread, posted there by each play thread once its play has ended.
  void setPlayEnded(std::function<void()> handler);
  bool threadJoinable() const { return thread.joinable(); }

  // Test hook: while set, creating a play thread fails as the platform would let it fail.
  static void setThreadCreationFails(bool fails);

private:
  friend bool PlayerStart(PlayerState &, const QString &, std::int32_t, std::int32_t);
  friend void PlayerStop(PlayerState &);

  std::thread thread;
  // Lives on the interface thread; a play thread only posts to it, and is joined before it goes.
  std::unique_ptr<QObject> endPost;
  std::function<void()> playEnded;
};

// Busy, positions and FileName back to zero (freeing the old buffer); Time1 0.0, Time2 26.0.
void PlayerInit(PlayerState &state);
// Starts a play thread on the path; true when one was started or one already runs.
// ErrorCode is cleared first, so it tells only about the play started here.
bool PlayerStart(PlayerState &state, const QString &path, std::int32_t startPosition, std::int32_t option);
// Points FileName at a copy of the path; only while no play thread runs.
void PlayerSetFile(PlayerState &state, const QString &path, std::int32_t startPosition, std::int32_t option);
void PlayerGetTime(PlayerState &state);
// Asks the play to end and returns once its thread has ended.
void PlayerStop(PlayerState &state);
// 1 and 2 have a message in the standard error box; any other code shows nothing.
void PlayerReportError(PlayerState &state, int code);

// The standard error box: title "Error", error icon, one OK button; returns once closed.
void ShowPlayerError(const QString &text);
