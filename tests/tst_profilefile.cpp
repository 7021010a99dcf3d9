#include "profilefile.h"
#include "firstrun_ini.h"
#include "tst_tmpfs.h"
#include "test_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Lines = QList<QByteArray>;
// One edit: {"write", section, key, value} or {"remove", section}.
using Edits = QList<QStringList>;

void apply(ProfileFile &file, const Edits &edits)
{
  for (const QStringList &edit : edits) {
    if (edit[0] == "write")
      file.writeString(edit[1], edit[2], edit[3]);
    else
      file.removeSection(edit[1]);
  }
}

QString unableToWrite(const QString &path)
{
  return "Unable to write to " + path + ".";
}

// The keys of a first run on a 1024 x 768 screen, in the order a save writes them.
const QList<QPair<QString, QString>> &firstRunKeys()
{
  static const QList<QPair<QString, QString>> keys = [] {
    QList<QPair<QString, QString>> k = {
        {"Flags", "0"},
        {"ShowCmd", "1"},
        {"MinMaxPos", "-1,-1,0,0"},
        {"NormPos", "197,179,827,589"},
        {"Index_Caption", "0"},
        {"mode_Caption", "stop"},
        {"OpenMP3_FileName", ""},
        {"_SZUKAJ_Text", "SZUKAJ"},
    };
    const QList<QPair<QString, QString>> fonts = {
        {"_TRESC", "-11,8,[]"}, {"_LISTA", "-11,8,[]"}, {"_NAZWA", "-12,9,[fsBold]"}, {"_SZUKAJ", "-12,9,[fsBold]"}};
    for (const auto &[field, font] : fonts) {
      const QStringList f = font.split(',');
      k += {{field + "_FontColor", "0"}, {field + "_FontHeight", f[0]}, {field + "_FontName", "Arial"},
            {field + "_FontPitch", "fpDefault"}, {field + "_FontSize", f[1]}, {field + "_FontStyle", f[2]}};
    }
    for (const QString field : {"_LISTA", "_NAZWA", "_SZUKAJ", "_TRESC"})
      k += {field + "_Color", "11120536"};
    return k;
  }();
  return keys;
}

}  // namespace

class TestProfileFile : public QObject {
  Q_OBJECT
private slots:
  void split_data();
  void split();
  void read_data();
  void read();
  void edit_data();
  void edit();
  void firstRunWritesTheKnownFile_data();
  void firstRunWritesTheKnownFile();
  void roundTrip_data();
  void roundTrip();
  void saveIsOneReplacement();
  void unreadableFileIsKept();
  void fullDiskKeepsOldFile();
  void readOnlyFolderKeepsOldFile();
};

void TestProfileFile::split_data()
{
  QTest::addColumn<QByteArray>("data");
  QTest::addColumn<Lines>("lines");
  QTest::newRow("empty") << QByteArray() << Lines{};
  QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
  QTest::newRow("LF only") << QByteArray("a\nb\n") << Lines{"a", "b"};
  QTest::newRow("CR only") << QByteArray("a\rb") << Lines{"a", "b"};
  QTest::newRow("mixed") << QByteArray("a\nb\r\nc\rd") << Lines{"a", "b", "c", "d"};
  QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << Lines{"a", "", "b"};
  QTest::newRow("blank lines") << QByteArray("\r\n\n\r\n") << Lines{"", "", ""};
}

void TestProfileFile::split()
{
  QFETCH(QByteArray, data);
  QFETCH(Lines, lines);
  QCOMPARE(SplitProfileLines(data), lines);
}

void TestProfileFile::read_data()
{
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("section");
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("value");  // "<default>" when the default comes back

  const QByteArray file = "[TForm1]\r\nIndex_Caption=3\r\nmode_Caption=play\r\n"
                          "[TForm1.Color1_CustomColors]\r\nCount=1\r\nItem0=ColorA=FFFFFFFF\r\n";
  QTest::newRow("key") << file << "TForm1" << "Index_Caption" << "3";
  QTest::newRow("last key of the file") << file << "TForm1.Color1_CustomColors" << "Item0" << "ColorA=FFFFFFFF";
  QTest::newRow("names in other case") << file << "tform1" << "INDEX_CAPTION" << "3";
  QTest::newRow("missing key") << file << "TForm1" << "Flags" << "<default>";
  QTest::newRow("missing section") << file << "TForm2" << "Index_Caption" << "<default>";
  QTest::newRow("key of another section") << file << "TForm1" << "Count" << "<default>";
  QTest::newRow("no file content") << QByteArray() << "TForm1" << "Flags" << "<default>";
  QTest::newRow("empty value is no default") << QByteArray("[TForm1]\r\nOpenMP3_FileName=\r\n") << "TForm1"
                                             << "OpenMP3_FileName" << "";
  QTest::newRow("blanks around key and value") << QByteArray("[TForm1]\r\n  Index_Caption \t=  7 \t\r\n")
                                               << "TForm1" << "Index_Caption" << "7";
  QTest::newRow("blanks inside a value") << QByteArray("[TForm1]\r\nNormPos=1 ,  2\r\n") << "TForm1" << "NormPos"
                                         << "1 ,  2";
  QTest::newRow("blanks around a section name") << QByteArray("  [ TForm1 ] \r\nFlags=1\r\n") << "TForm1"
                                                << "Flags" << "1";
  QTest::newRow("quotes are part of the value") << QByteArray("[TForm1]\r\n_SZUKAJ_Text=\"a b\"\r\n") << "TForm1"
                                                << "_SZUKAJ_Text" << "\"a b\"";
  QTest::newRow("\"=\" inside the value") << QByteArray("[S]\r\nItem0=ColorA=FF\r\n") << "S" << "Item0"
                                          << "ColorA=FF";
  QTest::newRow("line without \"=\" is no key") << QByteArray("[TForm1]\r\nFlags\r\n") << "TForm1" << "Flags"
                                                << "<default>";
  QTest::newRow("first of duplicate keys") << QByteArray("[TForm1]\r\nFlags=1\r\nflags=2\r\n") << "TForm1"
                                           << "Flags" << "1";
  QTest::newRow("first of duplicate sections") << QByteArray("[TForm1]\r\nFlags=1\r\n[tform1]\r\nFlags=2\r\n")
                                               << "TForm1" << "Flags" << "1";
  QTest::newRow("comment is no key") << QByteArray("[TForm1]\r\n;Flags=1\r\n") << "TForm1" << "Flags"
                                     << "<default>";
  QTest::newRow("keys before any section belong to none")
      << QByteArray("Flags=1\r\n[TForm1]\r\n") << "TForm1" << "Flags" << "<default>";
  QTest::newRow("section without its bracket") << QByteArray("[TForm1\r\nFlags=1\r\n") << "TForm1" << "Flags"
                                               << "<default>";
  QTest::newRow("LF only") << QByteArray("[TForm1]\nFlags=1\nShowCmd=2\n") << "TForm1" << "ShowCmd" << "2";
  QTest::newRow("mixed line ends") << QByteArray("[TForm1]\nFlags=1\r\nShowCmd=2\rNormPos=3") << "TForm1"
                                   << "NormPos" << "3";
  QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[TForm1]\r\nFlags=1\r\n") << "TForm1" << "Flags"
                                   << "1";
  QTest::newRow("UTF-8 path") << QByteArray("[TForm1]\r\nOpenMP3_FileName=/home/zażółć/Muzyka/a b.mp3\r\n")
                              << "TForm1" << "OpenMP3_FileName" << QString::fromUtf8("/home/zażółć/Muzyka/a b.mp3");

  const QString a1023(1023, 'a');
  QTest::newRow("1023 characters") << "[S]\r\nK=" + a1023.toUtf8() + "\r\n" << "S" << "K" << a1023;
  QTest::newRow("1024 characters cut to 1023") << "[S]\r\nK=" + a1023.toUtf8() + "b\r\n" << "S" << "K" << a1023;
  const QString z1023 = QString::fromUtf8("ż").repeated(1023);
  QTest::newRow("two-byte letters count as one") << "[S]\r\nK=" + z1023.toUtf8() + "zzz\r\n" << "S" << "K" << z1023;
  const QString pair = QString::fromUtf8("\U0001F3B5");  // one character, two UTF-16 units
  QTest::newRow("surrogate pair at the cut") << "[S]\r\nK=" + QString(1022, 'a').toUtf8() + pair.toUtf8() + "b\r\n"
                                             << "S" << "K" << QString(1022, 'a') + pair;
}

void TestProfileFile::read()
{
  QFETCH(QByteArray, bytes);
  QFETCH(QString, section);
  QFETCH(QString, key);
  QFETCH(QString, value);
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  writeBytes(path, bytes);
  const ProfileFile file(path);
  QCOMPARE(file.loadStatus(), ProfileFile::Read);
  QCOMPARE(file.readString(section, key, "<default>"), value);
}

void TestProfileFile::edit_data()
{
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<Edits>("edits");
  QTest::addColumn<QByteArray>("after");

  const QByteArray twoSections = "[TForm1]\r\nFlags=0\r\nNormPos=1,2,3,4\r\n\r\n[Other]\r\nx=1\r\n";
  QTest::newRow("empty file") << QByteArray() << Edits{{"write", "TForm1", "Flags", "0"}}
                              << QByteArray("[TForm1]\r\nFlags=0\r\n");
  QTest::newRow("replaced in place") << twoSections << Edits{{"write", "TForm1", "Flags", "8"}}
                                     << QByteArray("[TForm1]\r\nFlags=8\r\nNormPos=1,2,3,4\r\n\r\n[Other]\r\nx=1\r\n");
  QTest::newRow("replaced line keeps its spelling")
      << QByteArray("[tform1]\r\n  FLAGS = 0 \r\n") << Edits{{"write", "TForm1", "Flags", "2"}}
      << QByteArray("[tform1]\r\nFLAGS=2\r\n");
  QTest::newRow("new key after the section's last line, not after the blank")
      << twoSections << Edits{{"write", "TForm1", "ShowCmd", "1"}}
      << QByteArray("[TForm1]\r\nFlags=0\r\nNormPos=1,2,3,4\r\nShowCmd=1\r\n\r\n[Other]\r\nx=1\r\n");
  QTest::newRow("new key in an empty section")
      << QByteArray("[TForm1]\r\n[Other]\r\n") << Edits{{"write", "TForm1", "Flags", "0"}}
      << QByteArray("[TForm1]\r\nFlags=0\r\n[Other]\r\n");
  QTest::newRow("new key in the last section") << twoSections << Edits{{"write", "other", "y", "2"}}
                                               << twoSections + "y=2\r\n";
  QTest::newRow("new section at the end")
      << twoSections << Edits{{"write", "TForm1.Color1_CustomColors", "Count", "16"}}
      << twoSections + "[TForm1.Color1_CustomColors]\r\nCount=16\r\n";
  QTest::newRow("keys in the order written")
      << QByteArray() << Edits{{"write", "A", "k2", "2"}, {"write", "B", "k", "b"}, {"write", "A", "k1", "1"}}
      << QByteArray("[A]\r\nk2=2\r\nk1=1\r\n[B]\r\nk=b\r\n");
  QTest::newRow("other lines kept byte for byte")
      << QByteArray("; Kwillo\r\ntop=1\r\n[TForm1]\r\n; note\r\n  odd line \t\r\nMine = 5\r\nFlags=0\r\n"
                    "\xFF\xFE=\x80\r\n[Hand]\r\nz=9\r\n")
      << Edits{{"write", "TForm1", "Flags", "1"}, {"write", "TForm1", "ShowCmd", "1"}}
      << QByteArray("; Kwillo\r\ntop=1\r\n[TForm1]\r\n; note\r\n  odd line \t\r\nMine = 5\r\nFlags=1\r\n"
                    "\xFF\xFE=\x80\r\nShowCmd=1\r\n[Hand]\r\nz=9\r\n");
  QTest::newRow("LF and mixed ends become CR LF")
      << QByteArray("[TForm1]\nFlags=0\r\nShowCmd=1\rNormPos=0") << Edits{{"write", "TForm1", "Flags", "1"}}
      << QByteArray("[TForm1]\r\nFlags=1\r\nShowCmd=1\r\nNormPos=0\r\n");
  QTest::newRow("byte-order mark dropped") << QByteArray("\xEF\xBB\xBF[TForm1]\r\nFlags=0\r\n")
                                           << Edits{{"write", "TForm1", "Flags", "1"}}
                                           << QByteArray("[TForm1]\r\nFlags=1\r\n");
  QTest::newRow("first of duplicate keys replaced")
      << QByteArray("[TForm1]\r\nFlags=1\r\nFlags=2\r\n") << Edits{{"write", "TForm1", "flags", "3"}}
      << QByteArray("[TForm1]\r\nFlags=3\r\nFlags=2\r\n");
  QTest::newRow("line without \"=\" is left, the key added")
      << QByteArray("[TForm1]\r\nFlags\r\n") << Edits{{"write", "TForm1", "Flags", "0"}}
      << QByteArray("[TForm1]\r\nFlags\r\nFlags=0\r\n");
  QTest::newRow("line ends inside a value") << QByteArray() << Edits{{"write", "S", "K", "a\r\nb\nc"}}
                                            << QByteArray("[S]\r\nK=a  b c\r\n");
  QTest::newRow("UTF-8 value") << QByteArray() << Edits{{"write", "S", "K", QString::fromUtf8("/tmp/żółw #1?.mp3")}}
                               << QByteArray("[S]\r\nK=/tmp/żółw #1?.mp3\r\n");
  QTest::newRow("remove a section between others")
      << QByteArray("[A]\r\na=1\r\n[List]\r\nCount=1\r\n; c\r\n\r\nItem0=x\r\n[B]\r\nb=2\r\n")
      << Edits{{"remove", "list"}} << QByteArray("[A]\r\na=1\r\n[B]\r\nb=2\r\n");
  QTest::newRow("remove every section of the name, then write it anew")
      << QByteArray("[List]\r\nCount=2\r\n[A]\r\na=1\r\n[LIST]\r\nItem0=x\r\n")
      << Edits{{"remove", "List"}, {"write", "List", "Count", "1"}, {"write", "List", "Item0", "y"}}
      << QByteArray("[A]\r\na=1\r\n[List]\r\nCount=1\r\nItem0=y\r\n");
  QTest::newRow("remove a missing section") << twoSections << Edits{{"remove", "None"}} << twoSections;
}

void TestProfileFile::edit()
{
  QFETCH(QByteArray, before);
  QFETCH(Edits, edits);
  QFETCH(QByteArray, after);
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  writeBytes(path, before);
  ProfileFile file(path);
  apply(file, edits);
  QCOMPARE(file.toBytes(), after);
  QVERIFY(file.save().ok());
  QCOMPARE(readBytes(path), after);
}

void TestProfileFile::firstRunWritesTheKnownFile_data()
{
  QTest::addColumn<bool>("fileExists");
  QTest::newRow("no file") << false;
  QTest::newRow("empty file") << true;
}

void TestProfileFile::firstRunWritesTheKnownFile()
{
  QFETCH(bool, fileExists);
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  if (fileExists)
    writeBytes(path, {});
  ProfileFile file(path);
  QCOMPARE(file.loadStatus(), fileExists ? ProfileFile::Read : ProfileFile::Missing);
  for (const auto &[key, value] : firstRunKeys())
    file.writeString(u"TForm1", key, value);
  const ProfileSaveResult saved = file.save();
  QVERIFY(saved.ok());
  QVERIFY(saved.message.isEmpty());
  QCOMPARE(readBytes(path), FirstRunFile);

  // The next close writes the same keys over the file it left: nothing moves.
  ProfileFile again(path);
  for (const auto &[key, value] : firstRunKeys()) {
    QCOMPARE(again.readString(u"TForm1", key, "<default>"), value);
    again.writeString(u"TForm1", key, value);
  }
  QVERIFY(again.save().ok());
  QCOMPARE(readBytes(path), FirstRunFile);
}

void TestProfileFile::roundTrip_data()
{
  QTest::addColumn<QString>("value");
  QTest::newRow("empty") << QString();
  QTest::newRow("path with blanks and Polish letters") << QString::fromUtf8("/home/ala/Moja muzyka/źdźbło ż.mp3");
  QTest::newRow("URL-like characters") << "/tmp/a#b?c=d;e[f].mp3";
  QTest::newRow("quotes") << "\"cytat\" 'i' \"";
  QTest::newRow("1023 characters") << QString::fromUtf8("ą").repeated(1023);
}

void TestProfileFile::roundTrip()
{
  QFETCH(QString, value);
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  ProfileFile file(path);
  file.writeString(u"TForm1", u"OpenMP3_FileName", value);
  QVERIFY(file.save().ok());
  QCOMPARE(ProfileFile(path).readString(u"TForm1", u"OpenMP3_FileName", "<default>"), value);
}

// Edits stay in memory; the file changes once, whole, at save().
void TestProfileFile::saveIsOneReplacement()
{
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  const QByteArray old = "[TForm1]\r\nFlags=0\r\n[Hand]\r\nmine=1\r\n";
  writeBytes(path, old);
  ProfileFile file(path);
  for (const auto &[key, value] : firstRunKeys())
    file.writeString(u"TForm1", key, value);
  QCOMPARE(readBytes(path), old);
  QVERIFY(file.save().ok());
  QVERIFY(readBytes(path).startsWith("[TForm1]\r\nFlags=0\r\nShowCmd=1\r\n"));
  QVERIFY(readBytes(path).endsWith("_TRESC_Color=11120536\r\n[Hand]\r\nmine=1\r\n"));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Vorlyx.INI"});
}

// A settings file that cannot be read is not replaced by one holding only our keys.
void TestProfileFile::unreadableFileIsKept()
{
  QTemporaryDir dir;
  const QString path = dir.filePath("Vorlyx.INI");
  QVERIFY(QDir(dir.path()).mkdir("Vorlyx.INI"));
  ProfileFile file(path);
  QCOMPARE(file.loadStatus(), ProfileFile::Unreadable);
  QCOMPARE(file.readString(u"TForm1", u"Flags", "7"), QString("7"));
  file.writeString(u"TForm1", u"Flags", u"0");
  const ProfileSaveResult saved = file.save();
  QCOMPARE(saved.status, ProfileSaveResult::NotRead);
  QCOMPARE(saved.message, unableToWrite(path));
  QVERIFY(QFileInfo(path).isDir());
}

void TestProfileFile::fullDiskKeepsOldFile()
{
  QTemporaryDir dir;
  TmpfsMount disk(dir.path(), 64 * 1024);
  MOUNT_OR_SKIP(disk);
  const QString path = dir.filePath("Vorlyx.INI");
  const QByteArray old = "[TForm1]\r\nFlags=0\r\n[Hand]\r\nmine=1\r\n";
  writeBytes(path, old);

  ProfileFile file(path);
  file.writeString(u"TForm1", u"_SZUKAJ_Text", QString(100 * 1024, 'x'));
  const ProfileSaveResult saved = file.save();
  QCOMPARE(saved.status, ProfileSaveResult::WriteError);
  QCOMPARE(saved.message, unableToWrite(path));
  QCOMPARE(readBytes(path), old);
  // No half-written temporary file is left to fill the disk.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Vorlyx.INI"});
}

void TestProfileFile::readOnlyFolderKeepsOldFile()
{
  QTemporaryDir dir;
  TmpfsMount disk(dir.path(), 64 * 1024);
  MOUNT_OR_SKIP(disk);
  const QString path = dir.filePath("Vorlyx.INI");
  const QByteArray old = "[TForm1]\r\nFlags=0\r\n";
  writeBytes(path, old);
  QVERIFY(disk.makeReadOnly());

  ProfileFile file(path);
  QCOMPARE(file.readString(u"TForm1", u"Flags"), QString("0"));
  file.writeString(u"TForm1", u"Flags", u"1");
  const ProfileSaveResult saved = file.save();
  QCOMPARE(saved.status, ProfileSaveResult::CannotCreate);
  QCOMPARE(saved.message, unableToWrite(path));
  QCOMPARE(readBytes(path), old);

  // A first run in a read-only folder: no file appears, the report names the settings file.
  const QString fresh = dir.filePath("Nowy.INI");
  ProfileFile none(fresh);
  none.writeString(u"TForm1", u"Flags", u"0");
  QCOMPARE(none.save().message, unableToWrite(fresh));
  QVERIFY(!QFile::exists(fresh));
}

QTEST_APPLESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
