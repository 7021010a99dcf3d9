#include "bytebuffer.h"

#include <QtGlobal>

#include <new>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

void AdviseHugePages(void *data, qsizetype size)
{
#ifdef Q_OS_LINUX
  // Only whole pages inside the buffer; the hint is harmless where huge pages are off.
  if (!data || size < (2 << 20))
    return;
  const auto page = quintptr(sysconf(_SC_PAGESIZE));
  const quintptr begin = (quintptr(data) + page - 1) & ~(page - 1);
  const quintptr end = (quintptr(data) + quintptr(size)) & ~(page - 1);
  if (end > begin)
    madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
#else
  Q_UNUSED(data);
  Q_UNUSED(size);
#endif
}

bool ServesLarge(std::size_t size)
{
#ifdef Q_OS_LINUX
  return size >= (std::size_t(1) << 20);
#else
  Q_UNUSED(size);
  return false;
#endif
}

void *AllocateLarge(std::size_t size)
{
#ifdef Q_OS_LINUX
  void *data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED)
    throw std::bad_alloc();
  AdviseHugePages(data, qsizetype(size));
  return data;
#else
  Q_UNUSED(size);
  throw std::bad_alloc();
#endif
}

void FreeLarge(void *data, std::size_t size)
{
#ifdef Q_OS_LINUX
  munmap(data, size);
#else
  Q_UNUSED(data);
  Q_UNUSED(size);
#endif
}

QByteArray LargeBuffer(qsizetype size)
{
  QByteArray buffer(size, Qt::Uninitialized);
  AdviseHugePages(buffer.data(), size);
  return buffer;
}

// A piece is the buffer's own QArrayDataPointer with a begin and size of its own: that layout and
// its reference counting are Qt's internals, checked for Qt 6.4 only.
static_assert(QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0),
              "SharedPiece uses QByteArray::DataPointer as Qt 6.4 has it; check it for this Qt");

QByteArray SharedPiece(QByteArray &buffer, const char *begin, qsizetype size)
{
  Q_ASSERT(begin >= buffer.constData() && begin + size <= buffer.constData() + buffer.size());
  Q_ASSERT(begin[size] == '\0');
  QByteArray::DataPointer piece = buffer.data_ptr();  // a copy: one more reference to the buffer
  piece.setBegin(const_cast<char *>(begin));
  piece.size = size;
  return QByteArray(std::move(piece));
}
