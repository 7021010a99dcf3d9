#pragma once
// Records what the null sink plays (parec of null.monitor, under tests/with-pulse.sh) and finds
// sound and silence in it, in 1 ms windows. Shared by the audio tests and the audio benchmark.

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

  // Starts parec and returns once its first data has come; false (with a reason) if it did not.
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
  std::thread reader_;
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
