#pragma once
// Records what the null sink plays (parec of null.monitor, under tests/with-pulse.sh) and finds
// sound and silence in it, in 1 ms windows. Shared by the audio tests and the audio benchmark.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

class SinkRecorder {
public:
  using Clock = std::chrono::steady_clock;
  static constexpr int rate = 44100;
  static constexpr int channels = 2;
  static constexpr int framesPerMs = rate / 1000;  // 44: a window of "1 ms" is 44 frames
  static constexpr double quietDb = -40.0;         // a window below this is silence

  SinkRecorder() = default;
  ~SinkRecorder();
  SinkRecorder(const SinkRecorder &) = delete;
  SinkRecorder &operator=(const SinkRecorder &) = delete;

  // Starts parec and returns once its first data has come; false (with a reason) if it did not,
  // at once when parec ends without any (no sink "null" on the server).
  bool start(std::string *error = nullptr);
  // Ends the recording; the samples stay.
  void stop();

  // The number of frames that had reached us at the given time. The recording lags the sink by
  // up to one capture fragment (10 ms), so times turned into frames come out slightly early.
  std::int64_t framesAt(Clock::time_point time) const;
  std::int64_t frames() const;

  // Level of each 1 ms window (44 frames, both channels) in dBFS.
  std::vector<double> windowLevels() const;
  std::vector<std::int16_t> samples() const;

private:
  void read(int fd);

  mutable std::mutex mutex_;
  std::vector<std::int16_t> samples_;
  std::vector<std::pair<std::int64_t, Clock::time_point>> arrivals_;  // frames so far, when
  pid_t pid_ = -1;
  std::atomic<bool> ended_{false};  // parec's output has closed
  std::thread reader_;
};

// One take for a test: the sink recorded around a sound the test starts, the moment of the start
// marked, and the recording's levels taken once it ends.
class SinkRecording {
public:
  using Clock = SinkRecorder::Clock;

  // Starts recording; false (with a reason) when no recording came.
  bool begin(std::string *error = nullptr) { return recorder_.start(error); }
  // Marks the moment just before the test starts the sound.
  void markStart() { started_ = Clock::now(); }
  // Waits until the recording holds sound after the start; false after `patience` without.
  bool waitForSound(std::chrono::milliseconds patience);
  // Records `tail` longer, for what is still queued to be heard, then stops and takes the levels.
  void end(std::chrono::milliseconds tail);

  // Level of each 1 ms window of the take.
  const std::vector<double> &windows() const { return windows_; }
  std::vector<std::int16_t> samples() const { return recorder_.samples(); }
  // The window at which the recording stood at the given time, and at the start.
  std::int64_t windowAt(Clock::time_point time) const { return recorder_.framesAt(time) / SinkRecorder::framesPerMs; }
  std::int64_t startWindow() const { return windowAt(started_); }
  // First window of sound since the start (or -1), and the last window of sound (or -1).
  std::int64_t firstSound() const;
  std::int64_t lastSound() const;
  // Milliseconds from the first sound since the start to the end of the last.
  double soundedMs() const { return double(lastSound() - firstSound() + 1); }
  // Milliseconds from the given time to the end of the last sound.
  double soundAfterMs(Clock::time_point time) const { return double(lastSound() + 1 - windowAt(time)); }

private:
  SinkRecorder recorder_;
  Clock::time_point started_;
  std::vector<double> windows_;
};

// Sound and silence in a row of window levels (from SinkRecorder::windowLevels or a decoded file).
namespace levels {
// First window at or after `from` louder than the silence bound, or -1.
std::int64_t firstLoud(const std::vector<double> &levels, std::int64_t from = 0);
// Last window louder than the silence bound, or -1.
std::int64_t lastLoud(const std::vector<double> &levels);
// Quiet windows between the first and the last loud window.
std::int64_t quietInside(const std::vector<double> &levels);
// The longest run of quiet windows between the first and the last loud window.
std::int64_t longestQuietInside(const std::vector<double> &levels);
// Quiet windows at the start and at the end (before the first and after the last loud one).
std::pair<std::int64_t, std::int64_t> quietEdges(const std::vector<double> &levels);
// Levels of interleaved 16-bit samples, 1 ms windows.
std::vector<double> of(const std::vector<std::int16_t> &samples, int channels, int framesPerWindow);
}  // namespace levels
