#include "profilefile.h"

#include "durablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
  return QString::fromLocal8Bit(stored).compare(wanted, Qt::CaseInsensitive) == 0;
}

bool isSection(const LineParts &parts, QStringView section)
{
  return parts.kind == LineParts::Section && sameName(parts.name, section);
}

// Cuts after `max` characters, never inside a surrogate pair.
QString cutToCharacters(QString text, qsizetype max)
{
  qsizetype units = 0;
  for (qsizetype chars = 0; chars < max && units < text.size(); ++chars)
    units += text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate()
                 ? 2
                 : 1;
  text.truncate(units);
  return text;
}

// A line end inside a value would start a line of its own in the file.
QByteArray valueBytes(QStringView value)
{
  QByteArray bytes = value.toLocal8Bit();
  bytes.replace('\r', ' ').replace('\n', ' ');
  return bytes;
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
  // A byte-order mark left by an editor would hide the first section's name.
  if (data.startsWith("\xEF\xBB\xBF"))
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
      return cutToCharacters(QString::fromLocal8Bit(parts.value), MaxValueLength);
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
    lines.append('[' + section.toLocal8Bit() + ']');
    lines.append(key.toLocal8Bit() + '=' + valueText);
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
  lines.insert(lastFilled + 1, key.toLocal8Bit() + '=' + valueText);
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
      keys << QString::fromLocal8Bit(parts.name);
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
