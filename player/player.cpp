#include "player.h"

#include <QFile>
#include <QMetaObject>

#include <cstring>
#include <exception>

std::thread Player::StartThread(std::function<void()> play)
{
  return std::thread(std::move(play));
}

Player::Player(ThreadStarter startThread)
    : startThread(std::move(startThread)), endPost(std::make_unique<QObject>())
{
}

Player::~Player()
{
  PlayerStop();
  // The window that owned the name goes; the library never sees it again.
  delete[] request().FileName;
  request().FileName = nullptr;
}

PlayerRequest &Player::request()
{
  // Static storage: all zero at start, as the library wants it, and there for the whole run.
  static PlayerRequest block{};
  return block;
}

void Player::setPlayEnded(std::function<void()> handler)
{
  playEnded = std::move(handler);
}

void Player::setErrorShown(std::function<void(const QString &)> show)
{
  errorShown = std::move(show);
}

void Player::PlayerInit()
{
  PlayerRequest &r = request();
  r.Busy.store(0, std::memory_order_release);
  r.StartPosition = 0;
  r.Position.store(0);
  delete[] r.FileName;
  r.FileName = nullptr;
  Time1 = 0.0;
  Time2 = 26.0;
}

bool Player::PlayerStart(const QString &path, std::int32_t startPosition, std::int32_t option)
{
  PlayerRequest &r = request();
  if (r.Busy.load(std::memory_order_acquire))
    return true;
  // The last play has cleared Busy as its last act; its thread is all but gone.
  if (thread.joinable())
    thread.join();
  PlayerSetFile(path, startPosition, option);
  r.ErrorCode.store(0);
  r.Busy.store(1, std::memory_order_release);
  try {
    thread = startThread([this] {
      mp3play(&request());
      // Tell the interface thread at once rather than have it poll Busy.
      QMetaObject::invokeMethod(endPost.get(), [this] { if (playEnded) playEnded(); }, Qt::QueuedConnection);
    });
  } catch (const std::exception &) {
    r.Busy.store(0, std::memory_order_release);
    return false;
  }
  return true;
}

void Player::PlayerSetFile(const QString &path, std::int32_t startPosition, std::int32_t option)
{
  PlayerRequest &r = request();
  // The library opens the file with the system's calls, so it gets the system's encoding.
  const QByteArray name = QFile::encodeName(path);
  auto *buffer = new char[name.size() + 2];
  std::memcpy(buffer, name.constData(), name.size() + 1);
  delete[] r.FileName;
  r.FileName = buffer;
  r.StartPosition = startPosition;
  r.Option = option;
}

void Player::PlayerGetTime()
{
  mp3gettime(&request(), &Time1, &Time2);
}

void Player::PlayerStop()
{
  mp3stop();
  if (thread.joinable())
    thread.join();
}

void Player::PlayerReportError(int code)
{
  if (!errorShown)
    return;
  if (code == 1)
    errorShown(QStringLiteral("File not exist or MP3 Header Error"));
  else if (code == 2)
    errorShown(QStringLiteral("Unable to open AUDIOO"));
}
