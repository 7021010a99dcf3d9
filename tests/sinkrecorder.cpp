/*
 * Records what a PulseAudio sink plays, by running parec on its monitor, and measures where the
 * recording is loud or quiet. parec writes raw samples into a pipe; a reader thread appends them
 * with their arrival times, under the mutex that the counting and copying methods also take.
 * SinkRecording turns the samples into one level per window and searches these with the functions
 * in levels. Its firstSound and lastSound look at the levels that end stores, so end comes first.
 */
#include "sinkrecorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

SinkRecorder::~SinkRecorder()
{
  stop();
}

// Returns true only once a first frame has arrived, so sound played afterwards meets a running
// recorder. On failure the reason goes to error, which may be null.
bool SinkRecorder::start(std::string *error)
{
  auto fail = [error](std::string why) {
    if (error)
      *error = std::move(why);
    return false;
  };
  int pipeEnds[2];
  // Close-on-exec keeps both pipe ends out of parec; the copy that dup2 makes on its stdout does
  // not inherit the flag.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0)
    return fail("pipe: " + std::string(strerror(errno)));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  const char *argv[] = {"parec",          "-d",           "null.monitor",       "--raw",
                        "--format=s16le", "--rate=44100", "--channels=2",       "--latency-msec=10",
                        nullptr};
  const int spawned = posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char **>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this copy of the write end stayed open, the reader would see no end of file and the join
  // in stop would hang.
  close(pipeEnds[1]);
  if (spawned != 0) {
    close(pipeEnds[0]);
    pid_ = -1;
    return fail("parec: " + std::string(strerror(spawned)));
  }
  // From here the reader thread owns the read end and closes it.
  reader_ = std::thread(&SinkRecorder::read, this, pipeEnds[0]);
  // Ends as soon as data comes; only a missing server waits this long, not a busy machine.
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (frames() == 0) {
    // The frames are counted again because the last data may arrive between the loop's test and
    // ended_ being set.
    if (ended_.load() && frames() == 0) {
      stop();
      return fail("parec ended without data (is there a sink \"null\"?)");
    }
    if (Clock::now() > deadline) {
      stop();
      return fail("parec gave no data within 60 s (is PULSE_SERVER set, by tests/with-pulse.sh?)");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Ending parec closes the pipe's write end, which lets the reader finish, so the kill must precede
// the join. A second call does nothing.
void SinkRecorder::stop()
{
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  if (reader_.joinable())
    reader_.join();
}

void SinkRecorder::read(int fd)
{
  char buffer[4096];
  std::size_t partial = 0;  // bytes of an incomplete frame kept at the buffer's start
  for (;;) {
    const ssize_t got = ::read(fd, buffer + partial, sizeof buffer - partial);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    const auto now = Clock::now();
    const std::size_t bytes = partial + std::size_t(got);
    // With two channels a frame is 4 bytes: of 10 bytes, 8 are stored and 2 wait for the next
    // read.
    const std::size_t whole = bytes - bytes % (channels * sizeof(std::int16_t));
    {
      std::lock_guard lock(mutex_);
      const std::size_t before = samples_.size();
      samples_.resize(before + whole / sizeof(std::int16_t));
      std::memcpy(samples_.data() + before, buffer, whole);
      // The running total, not this piece's size, so framesAt can take it straight from the entry
      // it finds.
      arrivals_.emplace_back(std::int64_t(samples_.size() / channels), now);
    }
    partial = bytes - whole;
    std::memmove(buffer, buffer + whole, partial);
  }
  close(fd);
  ended_.store(true);
}

// With totals of 100 frames at 5 ms and 250 at 9 ms, asking for 7 ms gives 100; before the first
// arrival it gives 0.
std::int64_t SinkRecorder::framesAt(Clock::time_point time) const
{
  std::lock_guard lock(mutex_);
  const auto after = std::upper_bound(arrivals_.begin(), arrivals_.end(), time,
                                      [](Clock::time_point t, const auto &arrival) { return t < arrival.second; });
  return after == arrivals_.begin() ? 0 : std::prev(after)->first;
}

std::int64_t SinkRecorder::frames() const
{
  std::lock_guard lock(mutex_);
  return std::int64_t(samples_.size() / channels);
}

std::vector<std::int16_t> SinkRecorder::samples() const
{
  std::lock_guard lock(mutex_);
  return samples_;
}

std::vector<double> SinkRecorder::windowLevels() const
{
  return levels::of(samples(), channels, framesPerMs);
}

bool SinkRecording::waitForSound(std::chrono::milliseconds patience)
{
  const auto deadline = Clock::now() + patience;
  while (levels::firstLoud(recorder_.windowLevels(), startWindow()) < 0) {
    if (Clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void SinkRecording::end(std::chrono::milliseconds tail)
{
  std::this_thread::sleep_for(tail);
  recorder_.stop();
  windows_ = recorder_.windowLevels();
}

std::int64_t SinkRecording::firstSound() const
{
  return levels::firstLoud(windows_, startWindow());
}

std::int64_t SinkRecording::lastSound() const
{
  return levels::lastLoud(windows_);
}

namespace levels {

// Each level is the RMS over all channels in dB of full scale: a constant 16384 gives about -6.
// Digital silence gets -200, as its logarithm would be minus infinity, and an incomplete last
// window is dropped.
std::vector<double> of(const std::vector<std::int16_t> &samples, int channels, int framesPerWindow)
{
  const std::size_t window = std::size_t(channels) * std::size_t(framesPerWindow);
  std::vector<double> result;
  result.reserve(samples.size() / window);
  for (std::size_t at = 0; at + window <= samples.size(); at += window) {
    double sum = 0;
    for (std::size_t i = at; i < at + window; ++i)
      sum += double(samples[i]) * double(samples[i]);
    const double rms = std::sqrt(sum / double(window)) / 32768.0;
    result.push_back(rms > 0 ? 20.0 * std::log10(rms) : -200.0);
  }
  return result;
}

std::int64_t firstLoud(const std::vector<double> &levels, std::int64_t from)
{
  for (std::int64_t i = std::max<std::int64_t>(from, 0); i < std::int64_t(levels.size()); ++i)
    if (levels[std::size_t(i)] >= SinkRecorder::quietDb)
      return i;
  return -1;
}

std::int64_t lastLoud(const std::vector<double> &levels)
{
  for (std::int64_t i = std::int64_t(levels.size()) - 1; i >= 0; --i)
    if (levels[std::size_t(i)] >= SinkRecorder::quietDb)
      return i;
  return -1;
}

// Loud, quiet, quiet, loud, quiet gives 2, as the edges do not count. With nothing loud, first is
// -1 and the result 0.
std::int64_t quietInside(const std::vector<double> &levels)
{
  const std::int64_t first = firstLoud(levels), last = lastLoud(levels);
  std::int64_t quiet = 0;
  for (std::int64_t i = first; first >= 0 && i <= last; ++i)
    quiet += levels[std::size_t(i)] < SinkRecorder::quietDb;
  return quiet;
}

std::int64_t longestQuietInside(const std::vector<double> &levels)
{
  const std::int64_t first = firstLoud(levels), last = lastLoud(levels);
  std::int64_t longest = 0, run = 0;
  for (std::int64_t i = first; first >= 0 && i <= last; ++i) {
    run = levels[std::size_t(i)] < SinkRecorder::quietDb ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

// Ten levels, loud first at 3 and last at 7, give 3 and 2. An all-quiet recording counts wholly as
// leading.
std::pair<std::int64_t, std::int64_t> quietEdges(const std::vector<double> &levels)
{
  const std::int64_t first = firstLoud(levels), last = lastLoud(levels);
  if (first < 0)
    return {std::int64_t(levels.size()), 0};
  return {first, std::int64_t(levels.size()) - 1 - last};
}

}  // namespace levels
