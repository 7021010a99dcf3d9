#pragma once
// A small tmpfs of a test's own, to make a full disk or a read-only folder for real: the suite
// runs as root, where file permissions refuse nothing.

#include <QByteArray>
#include <QString>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>
#endif

class TmpfsMount {
public:
  TmpfsMount(const QString &dir, qsizetype bytes)
      : path(dir.toLocal8Bit()), options("size=" + QByteArray::number(bytes))
  {
#ifdef Q_OS_LINUX
    if (::geteuid() != 0) {
      problem = "mounting a tmpfs needs root";
      return;
    }
    if (::mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) != 0) {
      problem = "cannot mount a tmpfs: " + QByteArray(std::strerror(errno));
      return;
    }
    isMounted = true;
#else
    problem = "a tmpfs needs Linux";
#endif
  }
  ~TmpfsMount()
  {
#ifdef Q_OS_LINUX
    if (isMounted && ::umount(path.constData()) != 0)
      ::umount2(path.constData(), MNT_DETACH);
#endif
  }
  TmpfsMount(const TmpfsMount &) = delete;
  TmpfsMount &operator=(const TmpfsMount &) = delete;

  bool mounted() const { return isMounted; }
  const char *whyNot() const { return problem.constData(); }

  // Keeps the files already there, refuses every change from now on.
  bool makeReadOnly()
  {
#ifdef Q_OS_LINUX
    return ::mount("tmpfs", path.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, options.constData()) == 0;
#else
    return false;
#endif
  }

private:
  QByteArray path;
  QByteArray options;
  QByteArray problem;
  bool isMounted = false;
};

#define MOUNT_OR_SKIP(mount) \
  do { \
    if (!(mount).mounted()) \
      QSKIP((mount).whyNot()); \
  } while (false)
