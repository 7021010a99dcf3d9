// The settings file read from arbitrary bytes and written back: the bytes it writes read back to
// the same values and are written again unchanged, a save of an unchanged file changes nothing,
// and a value written is read back as given, other keys untouched.
#include "cp1250.h"
#include "fuzzcheck.h"
#include "profilefile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <unistd.h>

namespace {

QString scratchPath()
{
  // tmpfs where there is one: every input is saved durably once.
  const QString dir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
  return dir + QStringLiteral("/fuzz_profilefile.%1.ini").arg(::getpid());
}

void writeBytes(const QString &path, QByteArrayView bytes)
{
  QFile file(path);
  FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  FUZZ_CHECK(file.write(bytes.data(), bytes.size()) == bytes.size());
}

QByteArray readBytes(const QString &path)
{
  QFile file(path);
  FUZZ_CHECK(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

// The sections the program keeps and those the bytes name, and every key of each.
QList<std::pair<QString, QString>> keysOf(const ProfileFile &file, QByteArrayView data)
{
  QStringList sections = {QStringLiteral("TForm1"), QStringLiteral("TForm1.Color1_CustomColors")};
  for (const QByteArray &line : SplitProfileLines(data)) {
    const QByteArray text = line.trimmed();
    const qsizetype close = text.lastIndexOf(']');
    if (text.startsWith('[') && close > 0)
      sections << Cp1250ToUnicode(text.mid(1, close - 1).trimmed());
  }
  QList<std::pair<QString, QString>> keys;
  for (const QString &section : std::as_const(sections))
    for (const QString &key : file.keyNames(section))
      keys.append({section, key});
  return keys;
}

// A value the file gives back exactly as written: Windows-1250, one line, no blanks around it,
// no quotes around it, not too long, and not bytes that also read as UTF-8 of other characters.
bool plainValue(const QString &value)
{
  QByteArray bytes;
  if (value.isEmpty() || !UnicodeToCp1250(value, bytes) || value.size() > ProfileFile::MaxValueLength)
    return false;
  if (bytes.contains('\r') || bytes.contains('\n') || bytes.trimmed() != bytes)
    return false;
  const char first = bytes.front();
  if (bytes.size() >= 2 && (first == '"' || first == '\'') && bytes.back() == first)
    return false;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString asUtf8 = utf8.decode(bytes);
  return utf8.hasError() || asUtf8 == value || !UnicodeToCp1250(asUtf8, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const QString path = scratchPath();
  // The bytes after the first NUL are a value to write; before it, the file.
  const QByteArrayView input = FuzzBytes(data, size);
  const qsizetype nul = input.indexOf('\0');
  const QByteArrayView fileBytes = nul < 0 ? input : input.first(nul);
  const QString value = nul < 0 ? QString() : Cp1250ToUnicode(input.sliced(nul + 1));

  writeBytes(path, fileBytes);
  const ProfileFile read(path);
  FUZZ_CHECK(read.loadStatus() == ProfileFile::Read);
  const QByteArray written = read.toBytes();
  const QList<std::pair<QString, QString>> keys = keysOf(read, fileBytes);

  // What it writes reads back the same, and is written again byte for byte.
  FUZZ_CHECK(read.save().ok());
  FUZZ_CHECK(readBytes(path) == written);
  const ProfileFile again(path);
  FUZZ_CHECK(again.toBytes() == written);
  for (const auto &[section, key] : keys)
    FUZZ_CHECK(again.readString(section, key) == read.readString(section, key));
  FUZZ_CHECK(again.save().ok());
  FUZZ_CHECK(readBytes(path) == written);

  // A value written into a known section, over a key there or as a new one.
  ProfileFile edited(path);
  const QString section = QStringLiteral("TForm1");
  const QStringList existing = edited.keyNames(section);
  const QString key = existing.isEmpty() || value.size() % 2 ? QStringLiteral("Fuzzed_Value") : existing.front();
  edited.writeString(section, key, value);
  const QString readBack = edited.readString(section, key);
  FUZZ_CHECK(readBack.size() <= ProfileFile::MaxValueLength);
  if (plainValue(value))
    FUZZ_CHECK(readBack == value);
  FUZZ_CHECK(edited.save().ok());
  const ProfileFile reread(path);
  FUZZ_CHECK(reread.toBytes() == edited.toBytes());
  FUZZ_CHECK(reread.readString(section, key) == readBack);
  // Every other key keeps its value, unless it is an earlier duplicate of the same name.
  for (const auto &[s, k] : keys)
    if (s.compare(section, Qt::CaseInsensitive) != 0 || k.compare(key, Qt::CaseInsensitive) != 0)
      FUZZ_CHECK(reread.readString(s, k) == read.readString(s, k));
  QFile::remove(path);
  return 0;
}
