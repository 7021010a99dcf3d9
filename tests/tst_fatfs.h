#pragma once
// A small FAT file system of a test's own, loop-mounted on a folder: no hard links, no atomic
// exchange of two names, as on the USB sticks that copied program folders often live on.
// Mounting needs root (as CI runs), mkfs.vfat (dosfstools) and the kernel's vfat or fusefat;
// otherwise the test is skipped.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

class FatMount {
public:
  FatMount(const QString &dir, qsizetype bytes) : path(dir)
  {
#ifdef Q_OS_LINUX
    if (::geteuid() != 0) {
      problem = "mounting a FAT image needs root";
      return;
    }
    const QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.vfat"), {"/usr/sbin", "/sbin"});
    if (mkfs.isEmpty()) {
      problem = "mkfs.vfat (dosfstools) is not installed";
      return;
    }
    if (!imageDir.isValid()) {
      problem = "no folder for the FAT image";
      return;
    }
    const QString image = imageDir.filePath(QStringLiteral("fat.img"));
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(bytes)) {
      problem = "cannot make the FAT image";
      return;
    }
    file.close();
    if (!run(mkfs, {image}))
      return;
    // The kernel's own driver where it has one, else the FUSE driver (containers often lack vfat).
    if (!run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), QStringLiteral("-t"),
                                       QStringLiteral("vfat"), image, path})) {
      const QByteArray kernelProblem = problem;
      const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
      if (fusefat.isEmpty()) {
        problem = kernelProblem + "; fusefat is not installed";
        return;
      }
      if (!run(fusefat, {QStringLiteral("-o"), QStringLiteral("rw+"), image, path}))
        return;
    }
    isMounted = true;
#else
    Q_UNUSED(bytes);
    problem = "a FAT image is mounted only on Linux";
#endif
  }
  ~FatMount()
  {
    if (isMounted && !run(QStringLiteral("umount"), {path}))
      run(QStringLiteral("umount"), {QStringLiteral("-l"), path});
  }
  FatMount(const FatMount &) = delete;
  FatMount &operator=(const FatMount &) = delete;

  bool mounted() const { return isMounted; }
  const char *whyNot() const { return problem.constData(); }

private:
  bool run(const QString &program, const QStringList &arguments)
  {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
      problem = (program + QStringLiteral(" failed: ")).toLocal8Bit() + p.readAll().trimmed();
      return false;
    }
    return true;
  }

  QString path;
  QTemporaryDir imageDir;
  QByteArray problem;
  bool isMounted = false;
};

#define FAT_OR_SKIP(mount) \
  do { \
    if (!(mount).mounted()) \
      QSKIP((mount).whyNot()); \
  } while (false)
