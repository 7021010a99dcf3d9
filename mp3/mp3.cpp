#include "mp3.h"

// Placeholder until the decoder and the output are in: every play fails as "no audio output".
unsigned mp3play(PlayerRequest *request)
{
  request->ErrorCode.store(2);
  request->Busy.store(0, std::memory_order_release);
  return 0;
}

int mp3stop()
{
  return 0;
}

int mp3gettime(PlayerRequest *, double *, double *)
{
  return 0;
}
