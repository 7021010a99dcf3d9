#pragma once
// Large buffers: their memory comes in huge pages where the system offers them, since touching
// fresh memory costs one page fault per 4 KiB otherwise, which is most of the time taken to load
// a large data file. And pieces of one buffer that many QByteArrays share: the records read from
// the data file and the name list's texts, instead of one allocation apiece.

#include <QByteArray>

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// A hint for the memory at `data`; nothing changes for less than a huge page or without them.
void AdviseHugePages(void *data, qsizetype size);

// An uninitialised buffer of `size` bytes.
QByteArray LargeBuffer(qsizetype size);

// The `size` bytes at `begin` inside `buffer`, as a QByteArray that shares the buffer's memory:
// each piece holds a reference, so the buffer lives as long as any piece, or copy of one, does.
// A QByteArray's data ends with a NUL: begin[size] must be '\0' and must stay so (nothing
// writes into a shared buffer; a piece that is written to first gets memory of its own).
QByteArray SharedPiece(QByteArray &buffer, const char *begin, qsizetype size);

// Memory straight from the system, in huge pages where offered, and back to it: freed, it leaves
// the process at once, where the C library's heap may keep it (and count it) for later. Only
// for sizes it serves; AllocateLarge throws std::bad_alloc when there is no memory.
bool ServesLarge(std::size_t size);
void *AllocateLarge(std::size_t size);
void FreeLarge(void *data, std::size_t size);
// A region of AllocateLarge's made larger, its bytes kept: on Linux its pages are moved, neither
// copied nor touched again, so a buffer grown by doubling costs its final size only. Both sizes
// must be ones it serves.
void *GrowLarge(void *data, std::size_t size, std::size_t newSize);

// A size rounded up to whole huge pages (2 MiB): Linux places a mapping of such a size on a huge
// page's boundary, so that none of it is left in small pages, each a fault of its own.
constexpr size_t WholeHugePages(size_t bytes)
{
  return (bytes + (size_t(2) << 20) - 1) & ~((size_t(2) << 20) - 1);
}

template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U> &) {}
  T *allocate(std::size_t n)
  {
    if (n > std::size_t(-1) / sizeof(T))
      throw std::bad_array_new_length();
    if (ServesLarge(n * sizeof(T)))
      return static_cast<T *>(AllocateLarge(n * sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T *p, std::size_t n)
  {
    if (ServesLarge(n * sizeof(T)))
      FreeLarge(p, n * sizeof(T));
    else
      std::allocator<T>().deallocate(p, n);
  }
  friend bool operator==(const LargeAllocator &, const LargeAllocator &) { return true; }
};

template <typename T>
using LargeVector = std::vector<T, LargeAllocator<T>>;

// The same memory, but new elements of plain types are left as they are, not zeroed: for arrays
// written whole before they are read, so that their pages are first touched where they are
// filled (by the threads that fill them) and only once.
template <typename T>
struct UnsetAllocator : LargeAllocator<T> {
  template <typename U>
  struct rebind {
    using other = UnsetAllocator<U>;
  };
  UnsetAllocator() = default;
  template <typename U>
  UnsetAllocator(const UnsetAllocator<U> &) {}
  template <typename U>
  void construct(U *p) noexcept(std::is_nothrow_default_constructible_v<U>)
  {
    ::new (static_cast<void *>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U *p, Args &&...args)
  {
    ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const UnsetAllocator &, const UnsetAllocator &) { return true; }
};

template <typename T>
using UnsetLargeVector = std::vector<T, UnsetAllocator<T>>;
