#pragma once
// Text between the terminal and the data file: the terminal, standard input and the exported
// files speak UTF-8, the data file Windows-1250, and nothing is ever changed on the way.

#include "bytebuffer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#define KWILLO_UTF8_X86
#include "utf8_x86.h"
#endif

// What a command ends with: done; not found or refused; called wrongly.
enum Exit { Done = 0, Refused = 1, BadUsage = 2 };

// One message to standard error, after the program's name.
void Tell(const QString &text);

// Decodes UTF-8, dropping a byte order mark in front; false for bytes that are not UTF-8.
bool DecodeUtf8(QByteArrayView bytes, QString &text);

// `text` in Windows-1250, or false after telling which characters it cannot hold; `what`, when
// given, names the text's source.
bool ToStorable(const QString &text, bool inName, QByteArray &out, const QString &what = {});

// Text split into lines by the data file's rules (CR LF, CR or LF; the last line counts without
// an end, an end at the very end adds no empty line), in Windows-1250; or false after telling
// which characters the data file cannot hold. `what` names the text's source.
bool ToStorableLines(const QString &text, const QString &what, QList<QByteArray> &lines);
// The same for bytes that must be UTF-8.
bool Utf8ToStorableLines(QByteArrayView utf8, const QString &what, QList<QByteArray> &lines);

// How WriteUtf8 works: the fastest way the processor has; tests try the others. Table, which runs
// anywhere, is also what it is before its initializer has run.
enum class Utf8Writing { Table, Avx512 };
extern Utf8Writing Cp1250Utf8Writing;

// Windows-1250 text written as UTF-8 at `to`, which has room for three bytes a character and
// one more; returns the end of what was written.
char *WriteUtf8(char *to, QByteArrayView cp1250);
// Back from what WriteUtf8 wrote, at `to`, which has room for as many bytes as `utf8`; returns
// the end of what was written. Bytes that are not the UTF-8 of a Windows-1250 character are
// copied as they are.
char *WriteCp1250(char *to, QByteArrayView utf8);
// Windows-1250 text as UTF-8 appended to `out`.
void AppendUtf8(QByteArray &out, QByteArrayView cp1250);

// Lines of Windows-1250 text gathered in UTF-8, each with its line end.
class Utf8Lines {
public:
  Utf8Lines() = default;
  ~Utf8Lines() { release(); }
  Utf8Lines(Utf8Lines &&other) noexcept { *this = std::move(other); }
  Utf8Lines &operator=(Utf8Lines &&other) noexcept
  {
    release();
    text = std::exchange(other.text, nullptr);
    capacity = std::exchange(other.capacity, 0);
    used = std::exchange(other.used, 0);
    return *this;
  }

  void line(QByteArrayView cp1250, QByteArrayView before = {})
  {
    const qsizetype need = used + before.size() + 3 * cp1250.size() + 2;
    if (need > capacity)
      reserve(std::max(need, 2 * capacity + 4096));
    char *to = text + used;
    to = std::copy(before.begin(), before.end(), to);
    to = WriteUtf8(to, cp1250);
    *to++ = '\n';
    used = to - text;
  }
  // Room for this many bytes in all; what is there stays.
  void reserve(qsizetype size);
  QByteArrayView view() const { return QByteArrayView(text, used); }
  qsizetype size() const { return used; }
  void clear() { used = 0; }

private:
  void release();

  char *text = nullptr;
  qsizetype capacity = 0;
  qsizetype used = 0;
};

// Whether standard output is a terminal: there control characters are never written raw, since a
// data file from elsewhere could hold escape sequences; into a pipe or a file the text is exact.
bool OutputIsTerminal();
// UTF-8 text with its control characters shown (`\x1b`, `\x7f`, `\u009b`): all of C0 but tab and
// line feed, DEL, and C1. Everything else stays as it is.
QByteArray VisibleControls(QByteArrayView utf8);
// True when VisibleControls would change the text.
bool HasControls(QByteArrayView utf8);

// Pieces of UTF-8 text written to standard output in the order given, without being copied
// together first where the system takes them as they are; each must stay until finish().
// On a terminal the control characters are shown (VisibleControls).
class PieceWriter {
public:
  PieceWriter();
  ~PieceWriter();
  PieceWriter(const PieceWriter &) = delete;
  PieceWriter &operator=(const PieceWriter &) = delete;

  void add(QByteArrayView piece);
  // False when some write failed; told then.
  bool finish();

private:
  void flush();

  struct Batch;
  Batch *batch;
  bool failed = false;
};

// Standard output in large pieces; a write that fails (a full disk) is told once, at the end.
// On a terminal the control characters are shown (VisibleControls).
class Output {
public:
  Output() = default;
  ~Output() { finish(); }
  Output(const Output &) = delete;
  Output &operator=(const Output &) = delete;

  // The text of one line in Windows-1250, written in UTF-8 with its line end.
  void line(QByteArrayView cp1250, QByteArrayView before = {})
  {
    lines.line(cp1250, before);
    if (lines.size() >= Chunk)
      flush();
  }
  // Text already in UTF-8.
  void write(QByteArrayView utf8);
  // False when some write failed; told then.
  bool finish();

private:
  static constexpr qsizetype Chunk = 1 << 20;
  void flush();
  void put(QByteArrayView utf8);

  Utf8Lines lines;
  bool failed = false;
  bool finished = false;
};
