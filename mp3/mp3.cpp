#include "mp3.h"

#include <mpg123.h>
#include <out123.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// libmpg123 decodes and libout123 plays, in the shape of mpg123's example mpg123_to_out123.c.
//
// Stop: mp3stop has no argument, so the library learns the caller's PlayerRequest from mp3play and
// mp3gettime (Kwillo has one static block, and prepares every track with mp3gettime before its
// first play). A stop sets the stop flag when that block is busy, even before mp3play has begun;
// when the block is idle it sets nothing (it only silences a kept tail, below). While no block is
// known yet the library cannot tell, and keeps the stop for the next play rather than lose the
// stop of a play that has not begun. The flag is cleared only as a play ends, under the same lock
// as Busy, so that no stop is left over for the next play.
//
// Loop: at the end of its file a play does not drain its output; it leaves the output open with
// its queued tail still sounding, and the next play of the same format writes on into it without
// a gap. A stop between two plays drops that tail at once; after a second without a next play the
// output is closed.

namespace {

using Clock = std::chrono::steady_clock;

// PulseAudio first, then ALSA: with no server, out123's own default list takes seconds and may
// "succeed" with a driver that drops the audio.
constexpr const char *outputDrivers = "pulse,alsa";
constexpr auto keepOutputFor = std::chrono::seconds(1);

enum Result : std::int32_t { Played = 0, NoMp3 = 1, NoOutput = 2 };

struct Format {
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  bool operator==(const Format &) const = default;
};

struct OutputDeleter {
  void operator()(out123_handle *handle) const { out123_del(handle); }  // closes: drains, if live
};
using Output = std::unique_ptr<out123_handle, OutputDeleter>;

// Silences what is queued, then closes.
void dropOutput(Output output)
{
  if (output)
    out123_drop(output.get());
}

// Null when no driver opens; an output that is not started when a stop came meanwhile.
Output openOutput(const Format &format, const std::atomic<bool> &stop)
{
  Output output(out123_new());
  if (!output)
    return {};
  out123_param_int(output.get(), OUT123_FLAGS, OUT123_QUIET);
  out123_param_string(output.get(), OUT123_NAME, "Kwillo");
  if (out123_open(output.get(), outputDrivers, nullptr) != OUT123_OK)
    return {};
  if (!stop.load(std::memory_order_acquire)
      && out123_start(output.get(), format.rate, format.channels, format.encoding) != OUT123_OK)
    return {};
  return output;
}

class Decoder {
public:
  Decoder()
  {
    static const int initialised = mpg123_init();  // needed by libmpg123 before 1.27 only
    (void)initialised;
    handle_ = mpg123_new(nullptr, nullptr);
    if (handle_)
      mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.);
  }
  ~Decoder()
  {
    if (handle_) {
      mpg123_close(handle_);
      mpg123_delete(handle_);
    }
  }
  Decoder(const Decoder &) = delete;
  Decoder &operator=(const Decoder &) = delete;

  // Opens the file and fixes its first format for the whole file; false when it is no MP3.
  bool open(const char *path)
  {
    return handle_ && path && mpg123_open(handle_, path) == MPG123_OK && fixFormat();
  }

  // The same through a buffered reader, for a walk over the whole file: libmpg123's own reader
  // makes two system calls a frame (an hour of music: 276,000) and one a byte of junk.
  bool openBuffered(const char *path)
  {
    if (!handle_ || !path)
      return false;
    file_.reset(std::fopen(path, "rb"));
    buffer_.resize(bufferBytes);
    if (!file_ || std::setvbuf(file_.get(), buffer_.data(), _IOFBF, buffer_.size()) != 0
        || mpg123_replace_reader_handle(handle_, readFile, seekFile, nullptr) != MPG123_OK)
      return false;
    return mpg123_open_handle(handle_, file_.get()) == MPG123_OK && fixFormat();
  }

  mpg123_handle *handle() const { return handle_; }
  const Format &format() const { return format_; }

  // Fills the block; 0 bytes at the end of the file or on an error that ends decoding.
  size_t read(std::vector<unsigned char> &block)
  {
    for (int attempt = 0; attempt < 4; ++attempt) {  // a note of the (fixed) format comes once
      size_t got = 0;
      const int status = mpg123_read(handle_, block.data(), block.size(), &got);
      if (got > 0 || status != MPG123_NEW_FORMAT)
        return got;
    }
    return 0;
  }

private:
  bool fixFormat()
  {
    if (mpg123_getformat(handle_, &format_.rate, &format_.channels, &format_.encoding) != MPG123_OK)
      return false;
    mpg123_format_none(handle_);
    mpg123_format(handle_, format_.rate, format_.channels, format_.encoding);
    return true;
  }

  static ssize_t readFile(void *file, void *buffer, size_t bytes)
  {
    auto *stream = static_cast<std::FILE *>(file);
    const size_t got = std::fread(buffer, 1, bytes, stream);
    return got == 0 && std::ferror(stream) ? -1 : static_cast<ssize_t>(got);
  }
  static off_t seekFile(void *file, off_t offset, int whence)
  {
    auto *stream = static_cast<std::FILE *>(file);
    return fseeko(stream, offset, whence) == 0 ? ftello(stream) : -1;
  }

  struct FileCloser {
    void operator()(std::FILE *file) const { std::fclose(file); }
  };
  static constexpr size_t bufferBytes = 64 * 1024;
  std::vector<char> buffer_;  // outlives file_, which is declared after it
  std::unique_ptr<std::FILE, FileCloser> file_;  // closed after the destructor has closed the handle
  mpg123_handle *handle_ = nullptr;
  Format format_;
};

// What the play routines share. Never destroyed (a play thread that outlives the program's exit
// may still touch it); the Unloader below stops the closer and the output at exit.
class Library {
public:
  static Library &instance()
  {
    static Library *library = new Library;
    return *library;
  }

  // The start of a play: from here on a stop of the caller's block reaches this play.
  void begin(PlayerRequest *request)
  {
    std::lock_guard lock(gate_);
    known_ = request;
    ++playing_;
  }

  // The end of a play: the result, the stop flag cleared, then Busy, the last access to the block.
  void end(PlayerRequest *request, Result result)
  {
    std::lock_guard lock(gate_);
    stop_.store(false, std::memory_order_relaxed);
    --playing_;
    changed_.notify_all();
    request->ErrorCode.store(result);
    request->Busy.store(0, std::memory_order_release);
  }

  void learn(PlayerRequest *request)
  {
    std::lock_guard lock(gate_);
    known_ = request;
  }

  bool stopRequested() const { return stop_.load(std::memory_order_acquire); }

  void stop()
  {
    Output tail;
    {
      std::lock_guard lock(gate_);
      if (!known_ || known_->Busy.load(std::memory_order_acquire) != 0)
        stop_.store(true, std::memory_order_release);
      tail = std::move(kept_);
    }
    dropOutput(std::move(tail));
  }

  // The output the last play left open, when it suits this format; otherwise a new one.
  Output output(const Format &format)
  {
    Output other;
    {
      std::lock_guard lock(gate_);
      if (kept_ && keptFormat_ == format)
        return std::move(kept_);
      other = std::move(kept_);
    }
    other.reset();  // a file of another format: the last one's tail plays out first
    return openOutput(format, stop_);
  }

  // A play that reached its file's end leaves its output sounding for the next play.
  void keep(Output output, const Format &format)
  {
    {
      std::lock_guard lock(gate_);
      if (!stop_.load(std::memory_order_relaxed) && !unloading_) {
        kept_ = std::move(output);
        keptFormat_ = format;
        keptSince_ = Clock::now();
        if (!closer_.joinable())
          closer_ = std::thread(&Library::closeWhenIdle, this);
        changed_.notify_all();
        return;
      }
    }
    dropOutput(std::move(output));
  }

  // At exit: stop a play that still runs, silence and close the output, end the closer.
  void unload()
  {
    Output tail;
    {
      std::unique_lock lock(gate_);
      unloading_ = true;
      if (playing_ > 0) {
        stop_.store(true, std::memory_order_release);
        changed_.wait_for(lock, std::chrono::seconds(2), [this] { return playing_ == 0; });
      }
      tail = std::move(kept_);
      changed_.notify_all();
    }
    if (closer_.joinable())
      closer_.join();
    dropOutput(std::move(tail));
  }

private:
  Library() = default;

  void closeWhenIdle()
  {
    std::unique_lock lock(gate_);
    while (!unloading_) {
      if (!kept_) {
        changed_.wait(lock);
      } else if (Clock::now() < keptSince_ + keepOutputFor) {
        changed_.wait_until(lock, keptSince_ + keepOutputFor);
      } else {
        Output idle = std::move(kept_);
        lock.unlock();
        idle.reset();  // its tail has long been played
        lock.lock();
      }
    }
  }

  std::mutex gate_;  // guards all below but stop_'s reads in the play loop
  std::condition_variable changed_;
  PlayerRequest *known_ = nullptr;
  std::atomic<bool> stop_{false};
  int playing_ = 0;
  Output kept_;
  Format keptFormat_;
  Clock::time_point keptSince_;
  std::thread closer_;
  bool unloading_ = false;
};

struct Unloader {
  ~Unloader() { Library::instance().unload(); }
} unloader;

Result play(Library &library, PlayerRequest &request)
{
  if (library.stopRequested())
    return Played;  // stopped before decoding began
  Decoder decoder;
  if (!decoder.open(request.FileName))
    return NoMp3;
  if (request.StartPosition > 0)
    mpg123_seek_frame(decoder.handle(), request.StartPosition, SEEK_SET);

  std::vector<unsigned char> block(mpg123_outblock(decoder.handle()));
  size_t got = decoder.read(block);
  if (got == 0)
    return NoMp3;  // not one frame of audio
  if (library.stopRequested())
    return Played;
  Output output = library.output(decoder.format());
  if (!output)
    return NoOutput;

  while (got > 0) {
    if (library.stopRequested()) {
      dropOutput(std::move(output));
      return Played;
    }
    // Blocks while the device is full: that is the timing.
    if (out123_play(output.get(), block.data(), got) < got)
      return NoOutput;
    request.Position.store(static_cast<std::int32_t>(mpg123_tellframe(decoder.handle())),
                           std::memory_order_relaxed);
    got = decoder.read(block);
  }
  library.keep(std::move(output), decoder.format());
  return Played;
}

}  // namespace

unsigned mp3play(PlayerRequest *request)
{
  Library &library = Library::instance();
  library.begin(request);
  const Result result = play(library, *request);
  library.end(request, result);
  return 0;
}

int mp3stop()
{
  Library::instance().stop();
  return 0;
}

int mp3gettime(PlayerRequest *request, double *time1, double *time2)
{
  if (!request)
    return 1;
  Library::instance().learn(request);
  Decoder decoder;
  if (!decoder.openBuffered(request->FileName))
    return 1;
  // Without the walk, the length is read from a Xing or Info header, whether or not the file
  // still ends where it said, or else guessed from the file's size and its first frame: wrong
  // for a VBR file without the header and for junk before the first frame. When the walk
  // cannot be made (a pipe), the guess stands.
  mpg123_scan(decoder.handle());
  const off_t samples = mpg123_length(decoder.handle());
  const double frameSeconds = mpg123_tpf(decoder.handle());
  if (samples < 0 || frameSeconds < 0)
    return 1;
  if (time1)
    *time1 = double(samples) / double(decoder.format().rate);
  if (time2)
    *time2 = frameSeconds * 1000.0;
  return 0;
}
