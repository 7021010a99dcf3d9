// Audio figures of libmp3, beside Debian's mpg123 on the same file and the same sink. Runs under
// tests/with-pulse.sh (a private PulseAudio server with a null sink; `make bench-audio`):
//   CPU    user + system time of a process that loops a file for 20 s: ours against mpg123
//   gap    silence between two repetitions (1 ms windows below -40 dBFS), less the file's own
//   stop   mp3stop to silence in the recording of the sink
//   length mp3gettime on an hour of music, which it walks frame by frame (no sound server needed:
//          `kwillo_audiobench --length` measures this alone)
// `kwillo_audiobench --play FILE` is the looping player measured for CPU: one thread per play,
// the next started as soon as the last one has ended, as the program does.
#include "mp3.h"
#include "sinkrecorder.h"

#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int cpuSeconds = 20;
constexpr int cpuRounds = 5;
constexpr int gapRuns = 5;
constexpr int stopRuns = 12;
constexpr int lengthRuns = 7;
constexpr int hourCopies = 360;  // of a 10 s file

double msBetween(Clock::time_point from, Clock::time_point to)
{
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double median(std::vector<double> values)
{
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double maximum(const std::vector<double> &values)
{
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

pid_t spawn(const std::vector<std::string> &args, bool quiet = true)
{
  std::vector<char *> argv;
  for (const auto &arg : args)
    argv.push_back(const_cast<char *>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (quiet)
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed) {
    std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(failed));
    std::exit(1);
  }
  return pid;
}

int run(const std::vector<std::string> &args)
{
  int status = 0;
  waitpid(spawn(args), &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- the looping player, run as a child for the CPU figure

// Plays until killed (SIGTERM ends it where it stands, as it does mpg123).
int playLoop(const char *file)
{
  static PlayerRequest request;
  request.FileName = file;
  double time1, time2;
  mp3gettime(&request, &time1, &time2);
  for (;;) {
    request.Busy.store(1, std::memory_order_release);
    std::thread play(mp3play, &request);
    play.join();  // ends right after Busy clears
    if (request.ErrorCode.load() > 0) {
      std::fprintf(stderr, "play failed with %d\n", request.ErrorCode.load());
      return 1;
    }
  }
}

// ---- CPU: a process looping the file for 20 s, user + system time from wait4

double cpuSecondsOf(const std::vector<std::string> &args)
{
  const pid_t pid = spawn(args);
  std::this_thread::sleep_for(std::chrono::seconds(cpuSeconds));
  kill(pid, SIGTERM);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// ---- recordings

std::vector<double> decodedLevels(const char *file)
{
  mpg123_handle *decoder = mpg123_new(nullptr, nullptr);
  long rate = 0;
  int channels = 0, encoding = 0;
  std::vector<std::int16_t> samples;
  if (decoder && mpg123_open(decoder, file) == MPG123_OK
      && mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK) {
    mpg123_format_none(decoder);
    mpg123_format(decoder, rate, channels, MPG123_ENC_SIGNED_16);
    std::vector<unsigned char> block(mpg123_outblock(decoder));
    size_t got = 0;
    int status;
    do {
      status = mpg123_read(decoder, block.data(), block.size(), &got);
      const auto *first = reinterpret_cast<const std::int16_t *>(block.data());
      samples.insert(samples.end(), first, first + got / 2);
    } while (status == MPG123_OK || status == MPG123_NEW_FORMAT);
  }
  if (decoder)
    mpg123_delete(decoder);
  if (rate != SinkRecorder::rate) {
    std::fprintf(stderr, "%s: not a 44.1 kHz MP3\n", file);
    std::exit(1);
  }
  return levels::of(samples, channels, SinkRecorder::framesPerMs);
}

void startRecording(SinkRecorder &recorder)
{
  std::string error;
  if (!recorder.start(&error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
}

// Windows recorded from the given time on.
std::vector<double> windowsFrom(const SinkRecorder &recorder, Clock::time_point from)
{
  auto windows = recorder.windowLevels();
  const auto first = std::min<std::size_t>(windows.size(), std::size_t(recorder.framesAt(from) / SinkRecorder::framesPerMs));
  windows.erase(windows.begin(), windows.begin() + std::ptrdiff_t(first));
  return windows;
}

// Two plays of ours, the second started as soon as the first cleared Busy (tested every 2 ms,
// as the program's timer does): the silence inside the recording.
double ourGap(PlayerRequest &request)
{
  SinkRecorder recorder;
  startRecording(recorder);
  const auto started = Clock::now();
  for (int repetition = 0; repetition < 2; ++repetition) {
    request.Busy.store(1, std::memory_order_release);
    std::thread play(mp3play, &request);
    while (request.Busy.load(std::memory_order_acquire))
      std::this_thread::sleep_for(milliseconds(2));
    play.join();
  }
  std::this_thread::sleep_for(milliseconds(800));
  recorder.stop();
  return double(levels::quietInside(windowsFrom(recorder, started)));
}

double mpg123Gap(const char *file)
{
  SinkRecorder recorder;
  startRecording(recorder);
  const auto started = Clock::now();
  run({"mpg123", "-q", "-o", "pulse", "--loop", "2", file});
  std::this_thread::sleep_for(milliseconds(300));
  recorder.stop();
  return double(levels::quietInside(windowsFrom(recorder, started)));
}

struct StopFigures {
  double toSilence;
  double toEnd;
};

// The tone looping, a stop at a random moment of the first 2.5 s: call to silence, call to the
// play's end.
StopFigures ourStop(PlayerRequest &request, std::mt19937 &random)
{
  SinkRecorder recorder;
  startRecording(recorder);
  const auto stopAt = Clock::now() + milliseconds(std::uniform_int_distribution<int>(400, 2500)(random));
  std::thread play;
  Clock::time_point stopped, ended;
  for (;;) {
    request.Busy.store(1, std::memory_order_release);
    play = std::thread(mp3play, &request);
    while (request.Busy.load(std::memory_order_acquire) && Clock::now() < stopAt)
      std::this_thread::sleep_for(milliseconds(1));
    if (Clock::now() >= stopAt)
      break;
    play.join();
  }
  stopped = Clock::now();
  mp3stop();
  while (request.Busy.load(std::memory_order_acquire))
    std::this_thread::yield();
  ended = Clock::now();
  play.join();
  std::this_thread::sleep_for(milliseconds(400));
  recorder.stop();
  const auto windows = recorder.windowLevels();
  const auto stopWindow = recorder.framesAt(stopped) / SinkRecorder::framesPerMs;
  return {double(levels::lastLoud(windows) + 1 - stopWindow), msBetween(stopped, ended)};
}

// Ten seconds of pink noise, 44.1 kHz stereo: every band busy, a hard case for a decoder.
void makeNoise(const std::string &wav)
{
  if (run({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "10", "pinknoise", "vol", "0.3"}) != 0) {
    std::fprintf(stderr, "cannot make the noise with sox\n");
    std::exit(1);
  }
}

void encode(const std::string &wav, const std::string &mp3, const std::vector<std::string> &options)
{
  std::vector<std::string> args{"lame", "--quiet"};
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {wav, mp3});
  if (run(args) != 0) {
    std::fprintf(stderr, "cannot encode with lame\n");
    std::exit(1);
  }
}

// ---- length: mp3gettime on an hour of music

// An hour: the 10 s of noise without LAME's tag (so that nothing tells the length), 360 times.
std::string makeHour(const std::string &folder, const std::string &wav, const std::string &kbits)
{
  const std::string part = folder + "/part.mp3", hour = folder + "/hour-" + kbits + ".mp3";
  encode(wav, part, {"-t", "-b", kbits});
  std::FILE *in = std::fopen(part.c_str(), "rb");
  std::vector<char> bytes;
  for (int c; in && (c = std::fgetc(in)) != EOF;)
    bytes.push_back(char(c));
  if (in)
    std::fclose(in);
  std::FILE *out = std::fopen(hour.c_str(), "wb");
  for (int copy = 0; out && copy < hourCopies; ++copy)
    std::fwrite(bytes.data(), 1, bytes.size(), out);
  if (!out || std::fclose(out) != 0 || bytes.empty()) {
    std::fprintf(stderr, "cannot write %s\n", hour.c_str());
    std::exit(1);
  }
  std::remove(part.c_str());
  return hour;
}

// Drops the file's pages from the page cache, as after a reboot (the file only, not the machine's).
void evict(const std::string &file)
{
  const int fd = open(file.c_str(), O_RDONLY);
  if (fd >= 0) {
    fdatasync(fd);  // pages not yet written back stay
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
  }
}

// Milliseconds of one mp3gettime, and the length it gave.
double gettimeMs(const std::string &file, double &seconds)
{
  static PlayerRequest request;
  request.FileName = file.c_str();
  double frame = 0;
  const auto started = Clock::now();
  mp3gettime(&request, &seconds, &frame);
  return msBetween(started, Clock::now());
}

// libmpg123 alone, through its own reader: the guess (what mp3gettime did before it walked the
// file), or its walk (mpg123_scan).
double libraryMs(const std::string &file, bool walk, double &seconds)
{
  const auto started = Clock::now();
  mpg123_handle *decoder = mpg123_new(nullptr, nullptr);
  long rate = 0;
  int channels = 0, encoding = 0;
  seconds = -1;
  if (decoder && mpg123_open(decoder, file.c_str()) == MPG123_OK
      && mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK) {
    if (walk)
      mpg123_scan(decoder);
    seconds = double(mpg123_length(decoder)) / double(rate);
  }
  if (decoder)
    mpg123_delete(decoder);
  return msBetween(started, Clock::now());
}

void measureLength(const std::string &folder, const std::string &wav)
{
  std::printf("\nLength (mp3gettime), an hour of music without a Xing/Info tag (10 s of noise %d times), "
              "median of %d; goal < 100 ms at 128 kbit/s, cached\n",
              hourCopies, lengthRuns);
  for (const std::string kbits : {"128", "320"}) {
    const std::string hour = makeHour(folder, wav, kbits);
    double walked = 0, guessed = 0, scanned = 0;
    std::vector<double> cached, cold, guessing, scanning;
    gettimeMs(hour, walked);  // into the page cache
    for (int run = 0; run < lengthRuns; ++run) {
      cached.push_back(gettimeMs(hour, walked));
      guessing.push_back(libraryMs(hour, false, guessed));
      scanning.push_back(libraryMs(hour, true, scanned));
      evict(hour);
      cold.push_back(gettimeMs(hour, walked));
    }
    std::printf("  %s kbit/s: cached %.1f ms (worst %.1f), from disk %.1f ms (worst %.1f); length %.3f s\n",
                kbits.c_str(), median(cached), maximum(cached), median(cold), maximum(cold), walked);
    std::printf("  %s kbit/s, libmpg123's own reader: guess %.2f ms, length %.3f s; walk %.1f ms, length %.3f s\n",
                kbits.c_str(), median(guessing), guessed, median(scanning), scanned);
    std::fflush(stdout);
    std::remove(hour.c_str());
  }
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc == 3 && std::strcmp(argv[1], "--play") == 0)
    return playLoop(argv[2]);
  const bool lengthOnly = argc == 2 && std::strcmp(argv[1], "--length") == 0;
  if (!lengthOnly && !std::getenv("PULSE_SERVER")) {
    std::fprintf(stderr, "run under tests/with-pulse.sh\n");
    return 1;
  }
  const std::string self = argc > 0 ? argv[0] : "kwillo_audiobench";
  const std::string tone = KWILLO_TEST_DATA "/tone.mp3";
  char folder[] = "/tmp/kwillo-audiobench.XXXXXX";
  if (!mkdtemp(folder))
    return 1;
  const std::string wav = std::string(folder) + "/music.wav", music = std::string(folder) + "/music.mp3";
  makeNoise(wav);
  if (lengthOnly) {
    measureLength(folder, wav);
    std::remove(wav.c_str());
    rmdir(folder);
    return 0;
  }
  encode(wav, music, {"-b", "192"});

  std::printf("CPU, user + system over %d s of playing (10 s of pink noise at 192 kbit/s, looped), %d rounds\n",
              cpuSeconds, cpuRounds);
  std::vector<double> ours, theirs;
  for (int round = 0; round < cpuRounds; ++round) {
    // Each first in turn, so that a drift in the machine's load falls on both.
    const std::vector<std::string> oursArgs{self, "--play", music};
    const std::vector<std::string> theirArgs{"mpg123", "-q", "-o", "pulse", "--loop", "-1", music};
    if (round % 2 == 0) {
      ours.push_back(cpuSecondsOf(oursArgs));
      theirs.push_back(cpuSecondsOf(theirArgs));
    } else {
      theirs.push_back(cpuSecondsOf(theirArgs));
      ours.push_back(cpuSecondsOf(oursArgs));
    }
    std::printf("  round %d: libmp3 %.3f s, mpg123 %.3f s\n", round + 1, ours.back(), theirs.back());
    std::fflush(stdout);
  }
  std::printf("  median: libmp3 %.3f s (%.2f %% of a core), mpg123 %.3f s; ratio %.2f (goal <= 1.1)\n",
              median(ours), 100 * median(ours) / cpuSeconds, median(theirs), median(ours) / median(theirs));

  const auto own = levels::quietEdges(decodedLevels(tone.c_str()));
  const double ownSilence = double(own.first + own.second);
  std::printf("\nLoop gap, tests/data/tone.mp3 (1.5 s, 1 kHz); its own silence: %lld ms at the start, %lld ms at the end\n",
              (long long)own.first, (long long)own.second);
  static PlayerRequest request;
  request.FileName = tone.c_str();
  double time1, time2;
  mp3gettime(&request, &time1, &time2);
  std::vector<double> gaps, theirGaps;
  for (int run = 0; run < gapRuns; ++run) {
    gaps.push_back(std::max(0.0, ourGap(request) - ownSilence));
    theirGaps.push_back(std::max(0.0, mpg123Gap(tone.c_str()) - ownSilence));
  }
  std::printf("  libmp3, two plays:   median %.0f ms, worst %.0f ms of %d (goal <= 26)\n", median(gaps), maximum(gaps),
              gapRuns);
  std::printf("  mpg123 --loop 2:     median %.0f ms, worst %.0f ms of %d\n", median(theirGaps), maximum(theirGaps),
              gapRuns);

  std::printf("\nStop, the tone looping, a stop at a random moment (%d runs)\n", stopRuns);
  std::mt19937 random(7);
  std::vector<double> toSilence, toEnd;
  for (int run = 0; run < stopRuns; ++run) {
    const auto figures = ourStop(request, random);
    toSilence.push_back(figures.toSilence);
    toEnd.push_back(figures.toEnd);
  }
  std::printf("  mp3stop to silence:      median %.0f ms, worst %.0f ms\n", median(toSilence), maximum(toSilence));
  std::printf("  mp3stop to the play's end: median %.1f ms, worst %.1f ms\n", median(toEnd), maximum(toEnd));

  measureLength(folder, wav);

  std::remove(wav.c_str());
  std::remove(music.c_str());
  rmdir(folder);
  return 0;
}
