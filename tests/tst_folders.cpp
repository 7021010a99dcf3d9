// Where the user's files and the help page are: beside a portable copy, in the user's data
// folder and the installed data folder for an installed one.
#include "programfolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestFolders : public QObject {
  Q_OBJECT
private slots:
  void folders_data();
  void folders();
};

void TestFolders::folders_data()
{
  QTest::addColumn<QString>("programDir");  // under the temporary root
  QTest::addColumn<bool>("marker");
  QTest::addColumn<QString>("files");       // "$DATA" is the user's data folder
  QTest::addColumn<QString>("help");
  QTest::newRow("portable") << "Kwillo" << false << "Kwillo/" << "Kwillo/";
  QTest::newRow("portable, trailing separator") << "Kwillo/" << false << "Kwillo/" << "Kwillo/";
  QTest::newRow("portable under /usr/lib/kwillo") << "usr/lib/kwillo" << false << "usr/lib/kwillo/"
                                                  << "usr/lib/kwillo/";
  QTest::newRow("installed") << "usr/lib/kwillo" << true << "$DATA/kwillo/" << "usr/share/kwillo/";
  QTest::newRow("installed in /usr/local") << "usr/local/lib/kwillo/" << true << "$DATA/kwillo/"
                                           << "usr/local/share/kwillo/";
}

void TestFolders::folders()
{
  QFETCH(QString, programDir);
  QFETCH(bool, marker);
  QFETCH(QString, files);
  QFETCH(QString, help);
  QTemporaryDir root;
  // The user's data folder does not exist yet: a fresh home.
  const QString data = root.filePath(QStringLiteral("home/.local/share"));
  qputenv("XDG_DATA_HOME", data.toLocal8Bit());
  const QString dir = root.filePath(programDir);
  QVERIFY(QDir().mkpath(dir));
  if (marker) {
    QFile file(QDir(dir).filePath(QStringLiteral("kwillo.installed")));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  const auto expand = [&](QString path) {
    return path.startsWith(QLatin1String("$DATA")) ? path.replace(QLatin1String("$DATA"), data)
                                                   : root.filePath(path);
  };

  const ProgramFolders folders = ProgramFoldersFor(dir);
  QCOMPARE(folders.files, expand(files));
  QCOMPARE(folders.help, expand(help));
  QVERIFY(QFileInfo(folders.files).isDir());
  // Only an installed copy makes the data folder.
  QCOMPARE(QFileInfo::exists(data), marker);
}

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
