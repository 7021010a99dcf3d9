#include "terminaltext.h"

#include "cp1250.h"
#include "datafile.h"
#include "messages.h"

#include <QStringDecoder>

#ifdef Q_OS_UNIX
#include <sys/uio.h>
#include <unistd.h>
#endif

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

void Tell(const QString &text)
{
  std::fprintf(stderr, "kwillo-cli: %s\n", text.toUtf8().constData());
}

bool DecodeUtf8(QByteArrayView bytes, QString &text)
{
  // The decoder drops a byte order mark in front by default.
  QStringDecoder decoder(QStringDecoder::Utf8);
  text = decoder.decode(bytes);
  return !decoder.hasError();
}

bool OutputIsTerminal()
{
#ifdef Q_OS_UNIX
  static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return terminal;
#else
  return false;
#endif
}

namespace {

bool isControl(uchar b)
{
  return (b < 0x20 && b != '\t' && b != '\n') || b == 0x7F;
}

// C1 controls, U+0080 to U+009F, are 0xC2 and a second byte in UTF-8.
bool isC1At(QByteArrayView utf8, qsizetype i)
{
  return uchar(utf8[i]) == 0xC2 && i + 1 < utf8.size() && uchar(utf8[i + 1]) >= 0x80 && uchar(utf8[i + 1]) <= 0x9F;
}

}  // namespace

bool HasControls(QByteArrayView utf8)
{
  for (qsizetype i = 0; i < utf8.size(); ++i)
    if (isControl(uchar(utf8[i])) || isC1At(utf8, i))
      return true;
  return false;
}

QByteArray VisibleControls(QByteArrayView utf8)
{
  static const char digits[] = "0123456789abcdef";
  QByteArray shown;
  shown.reserve(utf8.size());
  for (qsizetype i = 0; i < utf8.size(); ++i) {
    const uchar b = uchar(utf8[i]);
    if (isControl(b)) {
      shown.append("\\x").append(digits[b >> 4]).append(digits[b & 15]);
    } else if (isC1At(utf8, i)) {
      const uchar c = uchar(utf8[++i]);
      shown.append("\\u00").append(digits[c >> 4]).append(digits[c & 15]);
    } else {
      shown.append(char(b));
    }
  }
  return shown;
}

bool ToStorable(const QString &text, bool inName, QByteArray &out, const QString &what)
{
  if (const QString bad = NameUnstorableChars(text, inName); !bad.isEmpty()) {
    Tell(Message::Unstorable(what, bad));
    return false;
  }
  UnicodeToCp1250(text, out);
  return true;
}

bool ToStorableLines(const QString &text, const QString &what, QList<QByteArray> &lines)
{
  QByteArray bytes;
  if (!ToStorable(text, false, bytes, what))
    return false;
  lines = SplitDataLines(bytes);
  return true;
}

bool Utf8ToStorableLines(QByteArrayView utf8, const QString &what, QList<QByteArray> &lines)
{
  QString text;
  if (!DecodeUtf8(utf8, text)) {
    Tell(Message::NotUtf8(what));
    return false;
  }
  return ToStorableLines(text, what, lines);
}

Utf8Writing Cp1250Utf8Writing = [] {
#ifdef KWILLO_UTF8_X86
  __builtin_cpu_init();  // static initializers may run before the one that fills what the next line reads
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt"))
    return Utf8Writing::Avx512;
#endif
  return Utf8Writing::Table;
}();

namespace {

// Each byte's UTF-8, in the low bytes of a word written whole, and its length; and the code
// points of the bytes from 0x80.
struct Utf8Table {
  struct Char {
    quint32 bytes;
    quint32 size;
  };
  std::array<Char, 256> chars{};
#ifdef KWILLO_UTF8_X86
  Utf8X86::HighCodes high{};
#endif

  Utf8Table()
  {
    for (int b = 0; b < 256; ++b) {
      const char byte = char(b);
      const QString unicode = Cp1250ToUnicode(QByteArrayView(&byte, 1));
      const QByteArray utf8 = unicode.toUtf8();
      char bytes[4] = {};
      std::copy(utf8.begin(), utf8.end(), bytes);
      std::memcpy(&chars[size_t(b)].bytes, bytes, 4);
      chars[size_t(b)].size = quint32(utf8.size());
#ifdef KWILLO_UTF8_X86
      if (b >= 0x80)
        high.code[b - 0x80] = unicode.front().unicode();
#endif
    }
  }

  // The byte whose UTF-8 stands at `p`, of `size` bytes (2 or 3, as its first byte says); -1
  // for none. A code point has one shortest form, and that is the one the byte is written as.
  int byteOf(const uchar *p, int size) const
  {
    if ((p[1] & 0xC0) != 0x80 || (size == 3 && (p[2] & 0xC0) != 0x80))
      return -1;
    const char16_t code = size == 2 ? char16_t((p[0] & 0x1F) << 6 | (p[1] & 0x3F))
                                    : char16_t((p[0] & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
    const int byte = Cp1250Byte(code);
    return byte >= 0 && chars[size_t(byte)].size == quint32(size) ? byte : -1;
  }
};

// Ready before main, so that no call checks for it.
const Utf8Table Utf8 = Utf8Table();

char *writeByTable(char *to, const char *from, size_t size)
{
  for (const char *end = from + size; from != end; ++from) {
    const Utf8Table::Char &u = Utf8.chars[uchar(*from)];
    // Four bytes always: the next character overwrites what is not part of this one.
    std::memcpy(to, &u.bytes, 4);
    to += u.size;
  }
  return to;
}

}  // namespace

char *WriteUtf8(char *to, QByteArrayView cp1250)
{
#ifdef KWILLO_UTF8_X86
  if (Cp1250Utf8Writing == Utf8Writing::Avx512)
    return Utf8X86::write(to, cp1250.data(), size_t(cp1250.size()), Utf8.high, writeByTable);
#endif
  return writeByTable(to, cp1250.data(), size_t(cp1250.size()));
}

char *WriteCp1250(char *to, QByteArrayView utf8)
{
  const uchar *p = reinterpret_cast<const uchar *>(utf8.data());
  const uchar *const end = p + utf8.size();
  while (p != end) {
    const int size = *p < 0xC0 ? 1 : *p < 0xE0 ? 2 : *p < 0xF0 ? 3 : 1;
    const int byte = size > 1 && end - p >= size ? Utf8.byteOf(p, size) : -1;
    if (byte < 0) {
      *to++ = char(*p++);
    } else {
      *to++ = char(byte);
      p += size;
    }
  }
  return to;
}

void Utf8Lines::reserve(qsizetype size)
{
  if (size <= capacity)
    return;
  // Pages moved, not copied: a long output grown by doubling is touched once.
  if (text && ServesLarge(size_t(capacity))) {
    text = static_cast<char *>(GrowLarge(text, size_t(capacity), size_t(size)));
    capacity = size;
    return;
  }
  char *more = LargeAllocator<char>().allocate(size_t(size));
  std::copy(text, text + used, more);
  release();
  text = more;
  capacity = size;
}

void Utf8Lines::release()
{
  if (text)
    LargeAllocator<char>().deallocate(text, size_t(capacity));
  text = nullptr;
  capacity = 0;
}

void AppendUtf8(QByteArray &out, QByteArrayView cp1250)
{
  const qsizetype start = out.size();
  out.resize(start + 3 * cp1250.size());
  out.resize(WriteUtf8(out.data() + start, cp1250) - out.constData());
}

namespace {

// The end of writing to standard output: what its buffer holds goes out; a failure is told.
bool endOutput(bool failed)
{
  if (!failed)
    failed = std::fflush(stdout) != 0;
  if (failed)
    Tell(Message::CannotWriteOutput());
  return !failed;
}

}  // namespace

#ifdef Q_OS_UNIX

// Up to 1024 pieces for one writev().
struct PieceWriter::Batch {
  iovec pieces[1024];
  int count = 0;
  QList<QByteArray> shown;  // pieces made visible for a terminal, until written
};

void PieceWriter::add(QByteArrayView piece)
{
  if (batch->count == int(std::size(batch->pieces)))
    flush();
  if (OutputIsTerminal() && HasControls(piece)) {
    batch->shown.append(VisibleControls(piece));
    piece = batch->shown.back();
  }
  batch->pieces[batch->count++] = {const_cast<char *>(piece.data()), size_t(piece.size())};
}

void PieceWriter::flush()
{
  iovec *next = batch->pieces;
  int left = batch->count;
  batch->count = 0;
  while (!failed && left > 0) {
    ssize_t n = ::writev(STDOUT_FILENO, next, left);
    if (n < 0) {
      failed = errno != EINTR;
      continue;
    }
    // What was written goes; a piece written in part is taken on from where it stopped.
    for (; left > 0 && size_t(n) >= next->iov_len; ++next, --left)
      n -= ssize_t(next->iov_len);
    if (left > 0) {
      next->iov_base = static_cast<char *>(next->iov_base) + n;
      next->iov_len -= size_t(n);
    }
  }
  batch->shown.clear();
}

#else

// The pieces copied together, 1 MiB at a time.
struct PieceWriter::Batch {
  QByteArray text;
};

void PieceWriter::add(QByteArrayView piece)
{
  if (batch->text.size() + piece.size() > (1 << 20))
    flush();
  if (OutputIsTerminal())
    batch->text.append(VisibleControls(piece));
  else
    batch->text.append(piece);
}

void PieceWriter::flush()
{
  if (!failed && !batch->text.isEmpty())
    failed = std::fwrite(batch->text.constData(), 1, size_t(batch->text.size()), stdout) != size_t(batch->text.size());
  batch->text.resize(0);
}

#endif

PieceWriter::PieceWriter() : batch(new Batch)
{
  std::fflush(stdout);
}

PieceWriter::~PieceWriter()
{
  delete batch;
}

bool PieceWriter::finish()
{
  flush();
  failed = !endOutput(failed);
  return !failed;
}

void Output::write(QByteArrayView utf8)
{
  flush();
  put(utf8);
}

void Output::flush()
{
  put(lines.view());
  lines.clear();
}

void Output::put(QByteArrayView utf8)
{
  QByteArray shown;
  if (OutputIsTerminal() && HasControls(utf8)) {
    shown = VisibleControls(utf8);
    utf8 = shown;
  }
  for (qsizetype done = 0; !failed && done < utf8.size();) {
    const size_t n = std::fwrite(utf8.data() + done, 1, size_t(utf8.size() - done), stdout);
    failed = n == 0;
    done += qsizetype(n);
  }
}

bool Output::finish()
{
  if (finished)
    return !failed;
  finished = true;
  flush();
  failed = !endOutput(failed);
  return !failed;
}
