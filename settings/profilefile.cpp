#include "profilefile.h"

#include "cp1250.h"
#include "durablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

bool isBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text)
{
  while (!text.isEmpty() && isBlank(text.front()))
    text = text.sliced(1);
  while (!text.isEmpty() && isBlank(text.back()))
    text.chop(1);
  return text;
}

struct LineParts {
  enum Kind {
    Other,  // blank, comment, or text that is neither a section nor a key
    Section,
    Key,
  };
  Kind kind = Other;
  QByteArrayView name;
  QByteArrayView value;
};

LineParts parseLine(QByteArrayView line)
{
  LineParts parts;
  const QByteArrayView text = trimmed(line);
  if (text.isEmpty() || text.front() == ';')
    return parts;
  if (text.front() == '[') {
    const qsizetype close = text.lastIndexOf(']');
    if (close > 0) {
      parts.kind = LineParts::Section;
      parts.name = trimmed(text.sliced(1, close - 1));
    }
    return parts;
  }
  const qsizetype equals = text.indexOf('=');
  if (equals < 0)
    return parts;
  parts.kind = LineParts::Key;
  parts.name = trimmed(text.first(equals));
  parts.value = trimmed(text.sliced(equals + 1));
  return parts;
}

bool sameName(QByteArrayView stored, QStringView wanted)
{
  return Cp1250ToUnicode(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

bool isSection(const LineParts &parts, QStringView section)
{
  return parts.kind == LineParts::Section && sameName(parts.name, section);
}

// One matching pair of double or single quotes around a value is not part of it.
QByteArrayView unquoted(QByteArrayView value)
{
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.sliced(1, value.size() - 2);
  return value;
}

// Characters Windows-1250 cannot hold become "?", as the system's own 8-bit conversion does.
QByteArray toCp1250(QStringView text)
{
  QByteArray bytes;
  if (UnicodeToCp1250(text, bytes))
    return bytes;
  QString held;
  held.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (IsCp1250Char(text[i])) {
      held.append(text[i]);
      continue;
    }
    held.append(QLatin1Char('?'));
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
      ++i;  // one character, one "?"
  }
  UnicodeToCp1250(held, bytes);
  return bytes;
}

// A line end inside a value would start a line of its own in the file.
QByteArray valueBytes(QStringView value)
{
  QByteArray bytes = toCp1250(value);
  bytes.replace('\r', ' ').replace('\n', ' ');
  return bytes;
}

// The file is Windows-1250, but an earlier build wrote UTF-8: a value whose bytes are valid
// UTF-8 of Windows-1250 characters is read as UTF-8, so it comes back right once and the next
// save writes it in Windows-1250. Polish text in Windows-1250 never passes: UTF-8 of those
// characters starts with a byte read as Â Ă Ä Ĺ Ë or â ("Ĺ‚", "Ă“", "â€ž"), letters Polish has
// not, and a Polish capital as a first byte ("DÓŁ" is D3 A3) is UTF-8 of a character outside it.
QString valueText(QByteArrayView bytes)
{
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = utf8.decode(bytes);
  QByteArray unused;
  if (!utf8.hasError() && UnicodeToCp1250(text, unused))
    return text;
  return Cp1250ToUnicode(bytes);
}

}  // namespace

QList<QByteArray> SplitProfileLines(QByteArrayView data)
{
  QList<QByteArray> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c != '\r' && c != '\n')
      continue;
    lines.append(data.sliced(start, i - start).toByteArray());
    if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  if (start < data.size())
    lines.append(data.sliced(start).toByteArray());
  return lines;
}

ProfileFile::ProfileFile(const QString &path) : filePath(path)
{
  if (!QFileInfo::exists(path))
    return;
  status = Unreadable;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return;
  QByteArray data = file.readAll();
  if (file.error() != QFileDevice::NoError)
    return;
  // A byte-order mark left by an editor would hide the first section's name. All of them: one
  // left behind would be the next read's mark, and each save would change the file again.
  while (data.startsWith("\xEF\xBB\xBF"))
    data.remove(0, 3);
  lines = SplitProfileLines(data);
  status = Read;
}

QString ProfileFile::readString(QStringView section, QStringView key, const QString &defaultValue) const
{
  qsizetype i = 0;
  while (i < lines.size() && !isSection(parseLine(lines[i]), section))
    ++i;
  for (++i; i < lines.size(); ++i) {
    const LineParts parts = parseLine(lines[i]);
    if (parts.kind == LineParts::Section)
      break;
    if (parts.kind == LineParts::Key && sameName(parts.name, key))
      return valueText(unquoted(parts.value)).left(MaxValueLength);
  }
  return defaultValue;
}

void ProfileFile::writeString(QStringView section, QStringView key, QStringView value)
{
  const QByteArray valueText = valueBytes(value);
  qsizetype i = 0;
  while (i < lines.size() && !isSection(parseLine(lines[i]), section))
    ++i;
  if (i == lines.size()) {
    lines.append('[' + toCp1250(section) + ']');
    lines.append(toCp1250(key) + '=' + valueText);
    return;
  }
  qsizetype lastFilled = i;  // the section's last non-blank line: a new key goes after it
  for (++i; i < lines.size(); ++i) {
    const LineParts parts = parseLine(lines[i]);
    if (parts.kind == LineParts::Section)
      break;
    if (parts.kind == LineParts::Key && sameName(parts.name, key)) {
      lines[i] = parts.name.toByteArray() + '=' + valueText;
      return;
    }
    if (!trimmed(lines[i]).isEmpty())
      lastFilled = i;
  }
  lines.insert(lastFilled + 1, toCp1250(key) + '=' + valueText);
}

QStringList ProfileFile::keyNames(QStringView section) const
{
  qsizetype i = 0;
  while (i < lines.size() && !isSection(parseLine(lines[i]), section))
    ++i;
  QStringList keys;
  for (++i; i < lines.size(); ++i) {
    const LineParts parts = parseLine(lines[i]);
    if (parts.kind == LineParts::Section)
      break;
    if (parts.kind == LineParts::Key)
      keys << Cp1250ToUnicode(parts.name);
  }
  return keys;
}

void ProfileFile::removeSection(QStringView section)
{
  qsizetype i = 0;
  while (i < lines.size()) {
    if (!isSection(parseLine(lines[i]), section)) {
      ++i;
      continue;
    }
    qsizetype end = i + 1;
    while (end < lines.size() && parseLine(lines[end]).kind != LineParts::Section)
      ++end;
    lines.remove(i, end - i);
  }
}

QByteArray ProfileFile::toBytes() const
{
  qsizetype size = 0;
  for (const QByteArray &line : lines)
    size += line.size() + 2;
  QByteArray bytes;
  bytes.reserve(size);
  for (const QByteArray &line : lines)
    bytes.append(line).append("\r\n", 2);
  return bytes;
}

ProfileSaveResult ProfileFile::save() const
{
  const auto failed = [this](ProfileSaveResult::Status why) {
    return ProfileSaveResult{why, QStringLiteral("Unable to write to %1.")
                                      .arg(QDir::toNativeSeparators(QFileInfo(filePath).absoluteFilePath()))};
  };
  if (status == Unreadable)
    return failed(ProfileSaveResult::NotRead);
  QSaveFile file(filePath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return failed(ProfileSaveResult::CannotCreate);
  const QByteArray bytes = toBytes();
  if (file.write(bytes) != bytes.size() || !file.flush() || !SyncToDisk(file) || !file.commit())
    return failed(ProfileSaveResult::WriteError);
  SyncFolderOf(filePath);
  return {};
}
