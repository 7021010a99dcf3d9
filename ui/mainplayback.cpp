// TForm1's music: the file chosen, play and stop, and Timer1, which loops the music and keeps
// the counter up to date.

#include "main.h"

#include "entrystore.h"
#include "platform.h"

#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <exception>

void TForm1::OtwrzplikMP31Click()
{
  const QString remembered = OpenMP3.fileName();
  if (!OpenMP3.Execute(this) || refuseUnstorableMusic(remembered))
    return;
  // A folder, or a typed name of nothing, leaves the music as it is.
  if (!QFileInfo(OpenMP3.fileName()).isFile())
    return;
  if (PlayRequested)
    StopPlayback();
  Mp3FileName = OpenMP3.fileName();
  PrepareTrack();
  StartPlayback();
}

void TForm1::Odtwarzaj1Click()
{
  StartPlayback();
}

void TForm1::Zatrzymaj1Click()
{
  StopPlayback();
}

void TForm1::Timer1Timer()
{
  Store->UpdateCounter();
  if (!PlayRequested || Player::request().Busy.load(std::memory_order_acquire))
    return;
  // A play that failed is told once and ends the loop: a file that fails at every start
  // would otherwise bring the box back at every restart.
  if (const int code = Player::request().ErrorCode.load(); code > 0) {
    PlayRequested = false;
    PlayerState.PlayerReportError(code);
    return;
  }
  StartPlayback();
}

void TForm1::enableTimer1(bool enabled)
{
  timer1Enabled = enabled;
  if (enabled)
    armTimer1();
  else
    Timer1->stop();
}

void TForm1::armTimer1()
{
  if (timer1Enabled && !Timer1->isActive())
    Timer1->start();
}

// --- playback

void TForm1::PrepareTrack()
{
  mode->setText(QStringLiteral("stop"));
  Player::request().Position.store(0);
  PlayerState.PlayerSetFile(Mp3FileName, 0, 0);
  PlayerState.PlayerGetTime();
}

void TForm1::StartPlayback()
{
  if (Mp3FileName.isEmpty())
    return;
  // Cleared first, so no tick restarts the music while a box of the start is open.
  PlayRequested = false;
  bool started = false;
  try {
    started = PlayerState.PlayerStart(Mp3FileName, 0, 0);
    if (started) {
      PlayRequested = true;
      mode->setText(QStringLiteral("play"));
      enableTimer1(true);
    }
  } catch (const std::exception &) {
    PlayRequested = false;
    started = false;
  }
  if (!started)
    ShowPlayerError(QStringLiteral("Unknown error in call to DLL library"));
}

void TForm1::StopPlayback()
{
  if (!PlayRequested)
    return;
  enableTimer1(false);
  PlayerState.PlayerStop();
  PlayRequested = false;
  mode->setText(QStringLiteral("stop"));
}
