/*
 * Gives the fuzz targets their check macro and a Qt view of the raw input.
 */
#pragma once
// A failed property aborts, so libFuzzer keeps the input and prints the stack.

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Works in release builds too, since NDEBUG does not remove it as it does assert.
#define FUZZ_CHECK(condition)                                                                      \
  do {                                                                                             \
    if (!(condition)) {                                                                            \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);           \
      std::abort();                                                                                \
    }                                                                                              \
  } while (false)

// Copies nothing: the view borrows the fuzzer's buffer and must not outlive the call that was
// given it.
inline QByteArrayView FuzzBytes(const uint8_t *data, size_t size)
{
  return QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size));
}
