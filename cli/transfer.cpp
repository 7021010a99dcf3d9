#include "transfer.h"

#include "browse.h"
#include "cp1250.h"
#include "datafile.h"
#include "datascan.h"
#include "durablefile.h"
#include "entryrecord.h"
#include "listorder.h"
#include "messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cstring>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Calls `entry(name, lines)` for each record of the data file in store order; the scan's
// problems are told.
template <typename Entry>
Exit forEachEntry(const QString &dataPath, Entry entry)
{
  bool stopped = false;
  const DataScan scan = ScanDataFile(dataPath, 1, [&](int, const char *begin, const char *end) {
    return ForEachDataLine(begin, end, [&](const char *start, const char *stop) {
      const QByteArrayView record(start, stop - start);
      stopped = !entry(EntryNameView(record), EntryBodyLines(record));
      return !stopped;
    });
  });
  const Exit problem = TellScanProblem(scan, dataPath, false);
  return stopped ? Refused : problem;
}

// The same in the list's order (entries of one name in file order), as list shows them: the
// records copied together, then sorted as list sorts them.
template <typename Entry>
Exit forEachEntryInListOrder(const QString &dataPath, Entry entry)
{
  LargeVector<char> records;     // in whole huge pages, as list keeps its names
  LargeVector<qsizetype> starts;  // of each record in `records`; it ends where the next starts
  LargeVector<quint32> nameSizes;
  LargeVector<quint64> heads;
  bool stopped = false;
  const DataScan scan = ScanDataFile(dataPath, 1, [&](int, const char *begin, const char *end) {
    return ForEachDataLine(begin, end, [&](const char *start, const char *stop) {
      const QByteArrayView record(start, stop - start);
      if (starts.size() >= size_t(MaxDataFileLines))
        return !(stopped = true);
      const QByteArrayView name = EntryNameView(record);
      starts.push_back(qsizetype(records.size()));
      records.insert(records.end(), record.begin(), record.end());
      nameSizes.push_back(quint32(name.size()));
      heads.push_back(CollationHead(name));
      return true;
    });
  }, [&](qint64 size) {
    // Reserved only, never grown by copying.
    const size_t rows = WholeHugePages(size_t(size / 64) * sizeof(quint64)) / sizeof(quint64);
    records.reserve(WholeHugePages(size_t(size)));
    starts.reserve(rows);
    nameSizes.reserve(rows);
    heads.reserve(rows);
  });
  const Exit problem = TellScanProblem(scan, dataPath, false);
  if (stopped) {
    Tell(Message::DataFileTooManyLines(dataPath));
    return Refused;
  }
  const auto record = [&](quint64 n) {
    const qsizetype end = n + 1 < starts.size() ? starts[n + 1] : qsizetype(records.size());
    return QByteArrayView(records.data() + starts[n], end - starts[n]);
  };
  const auto name = [&](quint64 n) { return QByteArrayView(records.data() + starts[n], nameSizes[n]); };
  // In two halves at once when they are many, as the name list sorts.
  const UnsetLargeVector<quint64> order =
      ListOrder(std::move(heads), [&](quint32 a, quint32 b) { return CollationCompare(name(a), name(b)); });
  for (const quint64 n : order)
    if (!entry(name(n), EntryBodyLines(record(n))))
      return Refused;
  return problem;
}

// --- the file of one entry

// A YAML double-quoted scalar: what a reader of front matter takes back to the same text.
QByteArray quotedTitle(QByteArrayView name)
{
  QByteArray out("\"");
  for (const char c : name) {
    const uchar b = uchar(c);
    // Judged by the code point, not the byte: Windows-1250 has letters among the bytes 0x80 to
    // 0x9F, such as 0x9C for ś (U+015B), and these go out as plain UTF-8. Only what converts to a
    // control code is escaped, so byte 0x07 becomes \x07.
    const char16_t code = Cp1250ToUnicode(QByteArrayView(&c, 1)).front().unicode();
    if (c == '"' || c == '\\')
      out.append('\\').append(c);
    else if (c == '\t')
      out.append("\\t");
    else if (b < 0x20 || b == 0x7F || (code >= 0x80 && code < 0xA0))
      out.append("\\x").append(QByteArray::number(code, 16).rightJustified(2, '0').toUpper());
    else
      AppendUtf8(out, QByteArrayView(&c, 1));
  }
  return out.append('"');
}

// The header is written for every entry, so a body that itself begins with "---" is not taken for
// one when read back: takeHeader() takes off just the first.
QByteArray entryFileText(QByteArrayView name, const QList<QByteArray> &lines)
{
  QByteArray text("---\ntitle: ");
  text.append(quotedTitle(name)).append("\n---\n");
  for (const QByteArray &line : lines) {
    AppendUtf8(text, line);
    text.append('\n');
  }
  return text;
}

// The first line of `rest`, taken off it with its line end (CR LF, CR or LF).
QStringView takeLine(QStringView &rest)
{
  qsizetype end = 0;
  while (end < rest.size() && rest[end] != u'\r' && rest[end] != u'\n')
    ++end;
  const QStringView line = rest.first(end);
  // Past the line end, CR LF counting as one: "ab\r\ncd" has end 2 and next 4. At the end of the
  // text both are its size, so a further call gives an empty line and moves nothing.
  qsizetype next = end;
  if (next < rest.size())
    next += rest[next] == u'\r' && next + 1 < rest.size() && rest[next + 1] == u'\n' ? 2 : 1;
  rest = rest.sliced(next);
  return line;
}

// The escapes of a YAML double-quoted scalar.
bool unescape(QStringView text, qsizetype &i, QString &out)
{
  if (i >= text.size())
    return false;
  const QChar c = text[i++];
  const auto hex = [&](int digits) {
    if (i + digits > text.size())
      return false;
    bool ok = false;
    const uint code = text.sliced(i, digits).toUInt(&ok, 16);
    if (!ok || code > 0x10FFFF)
      return false;
    i += digits;
    const char32_t ucs4 = code;
    out.append(QString::fromUcs4(&ucs4, 1));
    return true;
  };
  switch (c.unicode()) {
  case u'x':
    return hex(2);
  case u'u':
    return hex(4);
  case u'U':
    return hex(8);
  case u'"': case u'\\': case u'/': case u' ':
    out.append(c);
    return true;
  default:
    break;
  }
  static const QHash<char16_t, char16_t> simple = {
      {u'0', 0x00}, {u'a', 0x07}, {u'b', 0x08}, {u't', 0x09}, {u'n', 0x0A}, {u'v', 0x0B}, {u'f', 0x0C},
      {u'r', 0x0D}, {u'e', 0x1B}, {u'N', 0x85}, {u'_', 0xA0}, {u'L', 0x2028}, {u'P', 0x2029},
  };
  const auto it = simple.find(c.unicode());
  if (it == simple.end())
    return false;
  out.append(QChar(*it));
  return true;
}

// The title's value: a double-quoted scalar, or plain text without its outer blanks.
bool titleValue(QStringView value, QString &name)
{
  value = value.trimmed();
  if (!value.startsWith(u'"')) {
    name = value.toString();
    return true;
  }
  name.clear();
  for (qsizetype i = 1; i < value.size();) {
    const QChar c = value[i++];
    // i has already moved past this quote, so it equals the size only when nothing follows.
    if (c == u'"')
      return i == value.size();
    if (c != u'\\')
      name.append(c);
    else if (!unescape(value, i, name))
      return false;
  }
  return false;
}

// None leaves the whole text as the body and the name to the file's name; Invalid refuses the
// file.
enum class Header { None, Read, Invalid };

// The header of three lines in front of `text`, taken off it.
Header takeHeader(QStringView &text, QString &name)
{
  // Works on a copy, so that text is still whole when there is no header. A first line "---"
  // without "title:" below it is ordinary body text; once the title line is there, any further
  // mistake makes the header invalid.
  QStringView rest = text;
  if (takeLine(rest) != u"---")
    return Header::None;
  const QStringView title = takeLine(rest);
  if (!title.startsWith(u"title:"))
    return Header::None;
  if (takeLine(rest) != u"---" || !titleValue(title.sliced(6), name))
    return Header::Invalid;
  text = rest;
  return Header::Read;
}

// A file's text, in UTF-8; false after telling why not.
bool readTextFile(const QString &path, const QString &what, QString &text)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    Tell(Message::CannotReadFile(what, file.errorString()));
    return false;
  }
  if (file.size() > MaxDataFileSize) {
    Tell(Message::FileTooLargeForEntry(what));
    return false;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    Tell(Message::CannotReadFile(what, file.errorString()));
    return false;
  }
  if (!DecodeUtf8(bytes, text)) {
    Tell(Message::NotUtf8(what));
    return false;
  }
  return true;
}

bool readEntryFile(const QString &path, FileEntry &entry)
{
  const QString what = QDir::toNativeSeparators(path);
  QString text;
  if (!readTextFile(path, what, text))
    return false;
  QStringView body = text;
  QString name;
  switch (takeHeader(body, name)) {
  case Header::Invalid:
    Tell(Message::InvalidHeader(what));
    return false;
  case Header::None:
    name = QFileInfo(path).fileName();
    if (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
      name.chop(4);
    break;
  case Header::Read:
    break;
  }
  entry.file = what;
  return ToStorable(name, true, entry.name, what) && ToStorableLines(body.toString(), what, entry.lines);
}

// The heading's text back: a backslash before a punctuation mark stands for the mark.
QString headingName(QStringView text)
{
  QString name;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
    if (text[i] == u'\\' && next.unicode() > 0x20 && next.unicode() < 0x7F && !next.isLetterOrNumber())
      ++i;
    name.append(text[i]);
  }
  return name;
}

// A line of backticks only (blanks after them allowed), at least `length` of them.
bool closesFence(QStringView line, qsizetype length)
{
  line = line.trimmed();
  return line.size() >= length && std::all_of(line.begin(), line.end(), [](QChar c) { return c == u'`'; });
}

// The entries of a Markdown file as export --markdown writes it: each under a heading "# name",
// its body in the fenced block that follows, or, without one, the heading's text up to the next
// heading, less the empty lines around it. Text before the first heading is refused, not lost.
bool readMarkdownFile(const QString &path, QList<FileEntry> &entries)
{
  const QString what = QDir::toNativeSeparators(path);
  QString text;
  if (!readTextFile(path, what, text))
    return false;
  QStringView rest = text;
  QList<FileEntry> found;
  QStringList body;
  QString name;
  qsizetype nameLine = 0;
  qsizetype lineNumber = 0;
  bool open = false;  // an entry's heading has been read
  bool fenced = false;
  const auto finish = [&]() {
    while (!fenced && !body.isEmpty() && body.last().isEmpty())
      body.removeLast();
    FileEntry entry;
    entry.file = what + u':' + QString::number(nameLine);
    QString joined;
    for (const QString &line : std::as_const(body))
      joined.append(line).append(u'\n');
    const bool ok = ToStorable(name, true, entry.name, entry.file) && ToStorableLines(joined, entry.file, entry.lines);
    if (ok)
      found.append(std::move(entry));
    body.clear();
    fenced = false;
    return ok;
  };
  bool all = true;
  while (!rest.isEmpty()) {
    const QStringView line = takeLine(rest);
    ++lineNumber;
    if (line.startsWith(u"# ") || line == u"#") {
      if (open)
        all = finish() && all;
      open = true;
      name = headingName(line.sliced(std::min<qsizetype>(2, line.size())));
      nameLine = lineNumber;
      continue;
    }
    if (!open) {
      if (!line.trimmed().isEmpty()) {
        Tell(Message::TextBeforeFirstHeading(what, lineNumber));
        return false;
      }
      continue;
    }
    // A fenced block right under the heading is the whole body, kept line by line.
    const qsizetype ticks = std::find_if(line.begin(), line.end(), [](QChar c) { return c != u'`'; }) - line.begin();
    if (ticks >= 3 && !fenced && std::all_of(body.begin(), body.end(), [](const QString &l) { return l.isEmpty(); })) {
      body.clear();
      qsizetype closed = -1;
      for (qsizetype n = lineNumber; !rest.isEmpty();) {
        const QStringView inner = takeLine(rest);
        ++n;
        if (closesFence(inner, ticks)) {
          closed = n;
          break;
        }
        body.append(inner.toString());
      }
      if (closed < 0) {
        Tell(Message::CodeBlockOpen(what, lineNumber));
        return false;
      }
      lineNumber = closed;
      fenced = true;
      continue;
    }
    if (fenced) {
      if (!line.trimmed().isEmpty()) {
        Tell(Message::TextAfterCodeBlock(what, lineNumber));
        return false;
      }
      continue;
    }
    if (body.isEmpty() && line.trimmed().isEmpty())
      continue;
    body.append(line.toString());
  }
  if (!open) {
    Tell(Message::NoHeading(what));
    return false;
  }
  all = finish() && all;
  entries.append(std::move(found));
  return all;
}

bool isMarkdown(const QString &path)
{
  return path.endsWith(QLatin1String(".md"), Qt::CaseInsensitive) ||
         path.endsWith(QLatin1String(".markdown"), Qt::CaseInsensitive);
}

// --- the chosen file names

bool isReservedOnWindows(const QString &stem)
{
  // Windows reserves these names with any extension too, so only the part before the first dot
  // counts: "con.old" is reserved, "COM10" is not.
  const QString base = stem.section(QLatin1Char('.'), 0, 0).toUpper();
  static const QStringList reserved = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                       QStringLiteral("NUL")};
  if (reserved.contains(base))
    return true;
  return base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
         base[3] >= u'1' && base[3] <= u'9';
}

void chopDotsAndBlanks(QString &stem)
{
  while (stem.endsWith(u'.') || stem.endsWith(u' '))
    stem.chop(1);
}

// Names taken so far, letter case not counting: a disk of Windows or a removable one would
// take "Abc" and "abc" for one file.
class UniqueNames {
public:
  QString take(const QString &stem)
  {
    QString name = stem;
    // Each numbered name is checked as well, so an entry really called "Abc (2)" keeps its file:
    // after "abc" and "Abc (2)", another "Abc" becomes "Abc (3)".
    for (int n = 2; taken.contains(name.toCaseFolded()); ++n)
      name = stem + QStringLiteral(" (%1)").arg(n);
    taken.insert(name.toCaseFolded());
    return name;
  }

private:
  QSet<QString> taken;
};

// Large pieces to a device; the first failed write is kept.
class ChunkWriter {
public:
  explicit ChunkWriter(QIODevice &device) : device(device) {}
  QByteArray &text() { return chunk; }
  bool flushIfLarge() { return chunk.size() < (1 << 20) || flush(); }
  // After a failure nothing more is written, the text is still dropped so that it does not pile
  // up, and each later call returns false again.
  bool flush()
  {
    if (ok && !chunk.isEmpty())
      ok = device.write(chunk) == chunk.size();
    chunk.resize(0);
    return ok;
  }

private:
  QIODevice &device;
  QByteArray chunk;
  bool ok = true;
};

// The heading's text, with what Markdown would read as markup escaped.
QByteArray headingText(QByteArrayView name)
{
  QByteArray out;
  for (const char c : name) {
    // strchr() also finds the NUL that ends its string, hence the second test.
    if (std::strchr("\\`*_[]<>#&~|", c) && c != '\0')
      out.append('\\');
    AppendUtf8(out, QByteArrayView(&c, 1));
  }
  return out;
}

// A code fence longer than any run of backticks in the body.
QByteArray fenceFor(const QList<QByteArray> &lines)
{
  // Runs are counted within a line: none or up to two backticks give a fence of 3, a run of 3
  // gives 4.
  qsizetype longest = 0;
  for (const QByteArray &line : lines)
    for (qsizetype i = 0, run = 0; i < line.size(); ++i) {
      run = line[i] == '`' ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  return QByteArray(std::max<qsizetype>(3, longest + 1), '`');
}

}  // namespace

QString SafeFileStem(const QString &name)
{
  QString stem;
  stem.reserve(name.size());
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    const bool control = u < 0x20 || (u >= 0x7F && u < 0xA0);
    stem.append(control || QStringView(u"/\\:*?\"<>|").contains(c) ? QChar(u'_') : c);
  }
  chopDotsAndBlanks(stem);
  // At most 200 bytes: room for " (n).txt" within the 255 most file systems allow.
  stem.truncate(200);
  while (stem.toUtf8().size() > 200)
    stem.chop(1);
  chopDotsAndBlanks(stem);
  if (stem.startsWith(u'.'))  // hidden, or "." and ".."
    stem[0] = u'_';
  if (stem.isEmpty())
    stem = Message::NoName();
  if (isReservedOnWindows(stem))
    stem.prepend(u'_');
  return stem;
}

Exit ExportToFolder(const QString &dataPath, const QString &folder)
{
  const QFileInfo info(folder);
  if (info.exists() && !info.isDir()) {
    Tell(Message::NotAFolder(folder));
    return Refused;
  }
  if (info.exists() && !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
    Tell(Message::FolderNotEmpty(folder));
    return Refused;
  }
  if (!QDir().mkpath(folder)) {
    Tell(Message::CannotCreateFolder(folder));
    return Refused;
  }
  const QDir dir(folder);
  UniqueNames names;
  const Exit exit = forEachEntry(dataPath, [&](QByteArrayView name, const QList<QByteArray> &lines) {
    const QString path = dir.filePath(names.take(SafeFileStem(Cp1250ToUnicode(name))) + QStringLiteral(".txt"));
    QFile file(path);
    const QByteArray text = entryFileText(name, lines);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(text) == text.size() && file.flush())
      return true;
    Tell(Message::CannotWriteFile(QDir::toNativeSeparators(path), file.errorString()));
    return false;
  });
  bool synced = true;
#ifdef Q_OS_LINUX
  // One sync of the whole disk rather than one per file: the files are many and small.
  if (const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    synced = ::syncfs(fd) == 0;
    ::close(fd);
  }
#endif
  SyncFolderOf(dir.filePath(Message::NoName()));
  if (!synced) {
    Tell(Message::CannotSyncFolder(folder));
    return Refused;
  }
  return exit;
}

Exit ExportToMarkdown(const QString &dataPath, const QString &file)
{
  QFile standardOutput;
  QSaveFile saved(file);
  const bool toOutput = file == QLatin1String("-");
  QFileDevice &device = toOutput ? static_cast<QFileDevice &>(standardOutput) : saved;
  if (!(toOutput ? standardOutput.open(stdout, QIODevice::WriteOnly) : saved.open(QIODevice::WriteOnly))) {
    Tell(Message::CannotCreateFile(file, device.errorString()));
    return Refused;
  }
  ChunkWriter out(device);
  const Exit exit = forEachEntryInListOrder(dataPath, [&](QByteArrayView name, const QList<QByteArray> &lines) {
    QByteArray &text = out.text();
    text.append("# ").append(headingText(name)).append("\n\n");
    if (!lines.isEmpty()) {
      const QByteArray fence = fenceFor(lines);
      text.append(fence).append("text\n");
      for (const QByteArray &line : lines) {
        AppendUtf8(text, line);
        text.append('\n');
      }
      text.append(fence).append("\n\n");
    }
    return out.flushIfLarge();
  });
  bool written = out.flush() && device.flush();
  if (written && !toOutput)
    written = SyncToDisk(saved) && saved.commit();
  if (!written) {
    Tell(Message::CannotWriteFile(file, device.errorString()));
    return Refused;
  }
  if (!toOutput)
    SyncFolderOf(file);
  return exit;
}

bool ReadEntryFiles(const QStringList &paths, QList<FileEntry> &entries)
{
  QStringList files;
  bool ok = true;
  for (const QString &path : paths) {
    const QFileInfo info(path);
    if (!info.exists()) {
      Tell(Message::NoSuchFileOrFolder(path));
      ok = false;
    } else if (info.isDir()) {
      const QFileInfoList found = QDir(path).entryInfoList(QDir::Files, QDir::Name);
      for (const QFileInfo &f : found)
        if (f.fileName().endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
          files.append(f.filePath());
    } else {
      files.append(path);
    }
  }
  for (const QString &file : files) {
    if (isMarkdown(file)) {
      ok = readMarkdownFile(file, entries) && ok;
      continue;
    }
    FileEntry entry;
    if (readEntryFile(file, entry))
      entries.append(std::move(entry));
    else
      ok = false;
  }
  return ok;
}
