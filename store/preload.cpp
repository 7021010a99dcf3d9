#include "preload.h"

#include "saveroad.h"

#include <QFileInfo>

#include <new>
#include <thread>
#include <utility>

namespace {

struct Preload {
  QString path;
  std::unique_ptr<PreloadedEntries> result;
  std::thread thread;

  ~Preload()
  {
    if (thread.joinable())
      thread.join();
  }
};

// Only the thread that starts the program and builds its windows calls in here.
Preload &preload()
{
  static Preload instance;
  return instance;
}

}  // namespace

void StartPreload(const QString &path)
{
  Preload &p = preload();
  if (!p.path.isEmpty())
    return;
  p.path = QFileInfo(path).absoluteFilePath();
  p.thread = std::thread([&p, path = p.path] {
    // Whatever fails here, the store reads the file itself and reports what it finds.
    try {
      auto entries = std::make_unique<PreloadedEntries>();
      RemoveStaleTemporaryFiles(path);
      entries->content = ReadDataFile(path, true);
      entries->sorted =
          NameList::sortNames(entries->content.records, std::exchange(entries->content.heads, {}));
      p.result = std::move(entries);
    } catch (const std::bad_alloc &) {
    }
  });
}

std::unique_ptr<PreloadedEntries> TakePreload(const QString &path)
{
  Preload &p = preload();
  if (p.thread.joinable())
    p.thread.join();
  // Taken or dropped: the memory is not kept for a file nobody loads.
  std::unique_ptr<PreloadedEntries> result = std::move(p.result);
  if (!result || QFileInfo(path).absoluteFilePath() != p.path)
    return nullptr;
  return result;
}
