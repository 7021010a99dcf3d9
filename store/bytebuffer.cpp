#include "bytebuffer.h"

#include <QtGlobal>

#include <algorithm>
#include <new>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;

// How much of a region of `size` bytes huge pages back: its whole huge pages, and a last partial
// one when no more than `spare` of it would go unused (a huge page counts whole as memory in use;
// the small pages' faults it spares cost far more than its one).
std::size_t hugeReach(std::size_t size, std::size_t spare)
{
  const std::size_t whole = size & ~(HugePage - 1);
  return whole < size && whole + HugePage - size <= spare ? whole + HugePage : whole;
}

// The vectors: at most half a huge page unused (a few of them, a few percent of the data).
std::size_t vectorReach(std::size_t size)
{
  return hugeReach(size, HugePage / 2);
}

char *alignedToHugePage(char *p)
{
  return reinterpret_cast<char *>((quintptr(p) + HugePage - 1) & ~quintptr(HugePage - 1));
}

#ifdef Q_OS_LINUX
// What a region of `size` bytes from AllocateLarge occupies of the address space.
std::size_t mappedSize(std::size_t size)
{
  const auto page = std::size_t(sysconf(_SC_PAGESIZE));
  return std::max((size + page - 1) & ~(page - 1), vectorReach(size));
}
#endif

}  // namespace

void AdviseHugePages(void *data, qsizetype size)
{
#ifdef Q_OS_LINUX
  // Only whole pages inside the buffer; the hint is harmless where huge pages are off.
  if (!data || size < qsizetype(HugePage))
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
  // It begins on a huge page: a region that begins elsewhere has a part of one at each end, and
  // those parts go in small pages, hundreds of faults each.
  const std::size_t mapped = mappedSize(size);
  const std::size_t reserved = mapped + HugePage;
  void *data = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED)
    throw std::bad_alloc();
  char *const first = static_cast<char *>(data);
  char *const begin = alignedToHugePage(first);
  char *const end = begin + mapped;
  if (begin > first)
    munmap(first, std::size_t(begin - first));
  if (first + reserved > end)
    munmap(end, std::size_t(first + reserved - end));
  AdviseHugePages(begin, qsizetype(vectorReach(size)));
  return begin;
#else
  Q_UNUSED(size);
  throw std::bad_alloc();
#endif
}

void FreeLarge(void *data, std::size_t size)
{
#ifdef Q_OS_LINUX
  munmap(data, mappedSize(size));
#else
  Q_UNUSED(data);
  Q_UNUSED(size);
#endif
}

void *GrowLarge(void *data, std::size_t size, std::size_t newSize)
{
#ifdef Q_OS_LINUX
  const std::size_t from = mappedSize(size), to = mappedSize(newSize);
  if (to <= from)
    return data;
  void *grown = mremap(data, from, to, MREMAP_MAYMOVE);
  if (grown == MAP_FAILED)
    throw std::bad_alloc();
  AdviseHugePages(grown, qsizetype(vectorReach(newSize)));
  return grown;
#else
  Q_UNUSED(data);
  Q_UNUSED(size);
  Q_UNUSED(newSize);
  throw std::bad_alloc();
#endif
}

QByteArray LargeBuffer(qsizetype size)
{
  if (std::size_t(size) < HugePage)
    return QByteArray(size, Qt::Uninitialized);
  // A piece of a larger block, beginning on a huge page as AllocateLarge's regions do. The
  // block's part before it is never touched: it costs address space, not memory. It holds the
  // whole data file, so its last huge page may have only a little unused.
  const std::size_t reach = std::max(std::size_t(size), hugeReach(std::size_t(size), std::size_t(size) / 64));
  QByteArray block(qsizetype(reach + HugePage), Qt::Uninitialized);
  char *const begin = alignedToHugePage(block.data());
  AdviseHugePages(begin, qsizetype(reach));
  begin[size] = '\0';
  return SharedPiece(block, begin, size);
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
