#pragma once
// An INI ("profile") file read and edited the way the Windows profile functions do it, but saved
// in one piece: the whole file is read, edited in memory and replaced atomically.
//
// - Section and key names match without regard to case; a replaced line keeps its key's spelling.
// - A new key goes after the last non-blank line of its section, a new section at the end.
// - Lines the program does not know (other keys and sections, comments, blank lines, text
//   before the first section) are written back byte for byte.
// - Values are read with blanks around them removed, then one matching pair of double or single
//   quotes around them, at most MaxValueLength characters; they are written as given. A line
//   without "=" is not a key. Of duplicate keys the first counts, of duplicate sections the
//   first; removing a section removes every section of that name.
// - Lines end in CR LF, LF or CR when read and in CR LF when written; the text is Windows-1250,
//   without a byte-order mark. A value an earlier build wrote in UTF-8 is still read right;
//   a character Windows-1250 has not is written as "?".

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

struct ProfileSaveResult {
  enum Status {
    Saved,
    CannotCreate,  // the folder refused the new file
    WriteError,    // writing, syncing or renaming failed
    NotRead,       // the file was there but could not be read: keep it rather than lose its lines
  };
  Status status = Saved;
  QString message;  // "Unable to write to %s." for any failure, empty when saved

  bool ok() const { return status == Saved; }
};

class ProfileFile {
public:
  // A value read back holds at most this many characters, as a 1024-byte buffer would.
  static constexpr qsizetype MaxValueLength = 1023;

  enum LoadStatus {
    Read,
    Missing,     // no file: starts empty, the first save creates it
    Unreadable,  // there, but not readable: reads give defaults and a save refuses
  };

  // Reads the file at once; nothing touches it again until save().
  explicit ProfileFile(const QString &path);

  const QString &path() const { return filePath; }
  LoadStatus loadStatus() const { return status; }

  // The key's value, or `defaultValue` when the section, the key or its "=" is missing.
  QString readString(QStringView section, QStringView key, const QString &defaultValue = {}) const;
  void writeString(QStringView section, QStringView key, QStringView value);
  void removeSection(QStringView section);
  // The names of the keys in the section's first occurrence, as spelt there.
  QStringList keyNames(QStringView section) const;

  // The file's bytes as save() would write them.
  QByteArray toBytes() const;
  // Replaces the file whole; on failure the old file stays as it was.
  ProfileSaveResult save() const;

private:
  QString filePath;
  LoadStatus status = Missing;
  QList<QByteArray> lines;  // as read, without their line ends
};

// Lines end at CR LF, LF or CR; the last one counts without an end.
QList<QByteArray> SplitProfileLines(QByteArrayView data);
