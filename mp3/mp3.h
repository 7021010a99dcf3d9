#pragma once
// The audio library: plays one MP3 file on a thread of the caller's making.
// The block below is shared, without a lock, between the program and that thread: the program
// writes FileName, StartPosition and Option and sets Busy before starting the thread; the play
// routine writes ErrorCode and Position, and clearing Busy is its last access to the block.

#include <atomic>
#include <cstddef>
#include <cstdint>

struct PlayerRequest {
  const char *FileName;              // path in the system's file-name encoding; null before the first file
  std::int32_t StartPosition;        // where playing begins; the program sends 0
  std::int32_t Option;               // the program sends 0
  std::atomic<std::int32_t> ErrorCode;  // 0 none, 1 no such file or no MP3, 2 no audio output
  std::atomic<std::int32_t> Position;   // the play routine's position, in frames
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

// Plays request->FileName from its beginning until its end or mp3stop; sets ErrorCode on failure
// and clears Busy last. Meant as a thread's start routine; the result means nothing.
MP3_API unsigned mp3play(PlayerRequest *request);
// Asks the running play to end soon; no effect when none runs, and none on a later play.
MP3_API int mp3stop();
// Two figures of request->FileName: its length in seconds and one frame's duration in ms.
MP3_API int mp3gettime(PlayerRequest *request, double *time1, double *time2);
