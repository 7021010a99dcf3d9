#pragma once
// The audio library: plays one MP3 file on a thread of the caller's making.
// The block below is shared, without a lock, between the program and that thread: the program
// writes FileName, StartPosition and Option and sets Busy before starting the thread; the play
// routine writes ErrorCode and Position, and clearing Busy is its last access to the block.
// The library keeps the address of the block it was last given (mp3stop reads its Busy), so the
// block must live as long as the library is used: a static, as in the program.

#include <atomic>
#include <cstddef>
#include <cstdint>

struct PlayerRequest {
  const char *FileName;              // path in the system's file-name encoding; null before the first file
  std::int32_t StartPosition;        // where playing begins; the program sends 0
  std::int32_t Option;               // the program sends 0
  std::atomic<std::int32_t> ErrorCode;  // 0 none, 1 no such file or no MP3, 2 no audio output; set as a play ends
  std::atomic<std::int32_t> Position;   // the play routine's position, in frames decoded
  std::atomic<std::uint8_t> Busy;       // 1 from before the thread starts until its play has ended
};

// The library and the program are built from this one header; the layout is still part of the
// interface, so any change to it must be deliberate.
static_assert(sizeof(void *) != 8 || offsetof(PlayerRequest, StartPosition) == 8);
static_assert(sizeof(void *) != 8 || offsetof(PlayerRequest, ErrorCode) == 16);
static_assert(sizeof(void *) != 8 || offsetof(PlayerRequest, Position) == 20);
static_assert(sizeof(void *) != 8 || offsetof(PlayerRequest, Busy) == 24);
static_assert(std::atomic<std::int32_t>::is_always_lock_free && std::atomic<std::uint8_t>::is_always_lock_free);

#if defined(_WIN32)
#define MP3_API extern "C" __declspec(dllexport)
#else
#define MP3_API extern "C" __attribute__((visibility("default")))
#endif

// Plays request->FileName from frame StartPosition until its end or mp3stop; Option is unused.
// At the end of the file it returns with what the output has queued (about 0.15 s) still
// sounding; a play started within that time writes on behind it without a gap. Sets ErrorCode (0, 1 or 2) and clears Busy last.
// Meant as a thread's start routine; the result means nothing.
MP3_API unsigned mp3play(PlayerRequest *request);
// Asks the running play to end soon, even one whose thread has not yet reached mp3play, and
// silences what a play that has just ended left queued. No effect on a later play while the
// block is idle. The block must be known to the library: the one passed to mp3play or
// mp3gettime last; before either, a stop is kept for the next play. The result means nothing.
MP3_API int mp3stop();
// Two figures of request->FileName: its length in seconds and one frame's duration in ms.
// Returns 0, or 1 when the file is missing or no MP3 (the figures are then left alone).
MP3_API int mp3gettime(PlayerRequest *request, double *time1, double *time2);
