#include "player.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QMetaObject>

#include <atomic>
#include <cstring>
#include <system_error>

struct PlayerRequest PlayerRequest{};

namespace {

std::atomic<bool> threadCreationFails{false};

void replaceFileName(const QString &path)
{
  // The library opens the file with the system's calls, so it gets the system's encoding.
  const QByteArray name = QFile::encodeName(path);
  auto *buffer = new char[name.size() + 2];
  std::memcpy(buffer, name.constData(), name.size() + 1);
  delete[] PlayerRequest.FileName;
  PlayerRequest.FileName = buffer;
}

}  // namespace

PlayerState::PlayerState() : endPost(std::make_unique<QObject>())
{
}

PlayerState::~PlayerState()
{
  PlayerStop(*this);
  // The window that owned the name goes; the library never sees it again.
  delete[] PlayerRequest.FileName;
  PlayerRequest.FileName = nullptr;
}

void PlayerState::setPlayEnded(std::function<void()> handler)
{
  playEnded = std::move(handler);
}

void PlayerState::setThreadCreationFails(bool fails)
{
  threadCreationFails = fails;
}

void PlayerInit(PlayerState &state)
{
  PlayerRequest.Busy.store(0, std::memory_order_release);
  PlayerRequest.StartPosition = 0;
  PlayerRequest.Position.store(0);
  delete[] PlayerRequest.FileName;
  PlayerRequest.FileName = nullptr;
  state.Time1 = 0.0;
  state.Time2 = 26.0;
}

bool PlayerStart(PlayerState &state, const QString &path, std::int32_t startPosition, std::int32_t option)
{
  if (PlayerRequest.Busy.load(std::memory_order_acquire))
    return true;
  // The last play has cleared Busy as its last act; its thread is all but gone.
  if (state.thread.joinable())
    state.thread.join();
  PlayerSetFile(state, path, startPosition, option);
  PlayerRequest.ErrorCode.store(0);
  PlayerRequest.Busy.store(1, std::memory_order_release);
  try {
    if (threadCreationFails)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    QObject *post = state.endPost.get();
    const std::function<void()> *ended = &state.playEnded;
    state.thread = std::thread([post, ended] {
      mp3play(&PlayerRequest);
      // Tell the interface thread at once rather than have it poll Busy.
      QMetaObject::invokeMethod(post, [ended] { if (*ended) (*ended)(); }, Qt::QueuedConnection);
    });
    state.ThreadId = state.thread.get_id();
  } catch (const std::system_error &) {
    PlayerRequest.Busy.store(0, std::memory_order_release);
    return false;
  }
  return true;
}

void PlayerSetFile(PlayerState &, const QString &path, std::int32_t startPosition, std::int32_t option)
{
  replaceFileName(path);
  PlayerRequest.StartPosition = startPosition;
  PlayerRequest.Option = option;
}

void PlayerGetTime(PlayerState &state)
{
  mp3gettime(&PlayerRequest, &state.Time1, &state.Time2);
}

void PlayerStop(PlayerState &state)
{
  mp3stop();
  if (state.thread.joinable())
    state.thread.join();
}

void PlayerReportError(PlayerState &, int code)
{
  if (code == 1)
    ShowPlayerError(QStringLiteral("File not exist or MP3 Header Error"));
  else if (code == 2)
    ShowPlayerError(QStringLiteral("Unable to open AUDIOO"));
}

void ShowPlayerError(const QString &text)
{
  QWidget *over = QApplication::activeWindow();
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, over);
  box.exec();
}
