// Times one start of the program as its user sees it: from launch until the name list's area of
// the main window is first painted, as the X server reports it (the DAMAGE extension), with the
// moment the window was mapped beside it. Then reads the process's peak memory and ends it.
//
//   kwillo_firstpaint [--entries] [--warm MIB] PROGRAM
//
// With --entries the clock stops only once the list's area shows something besides its
// background (names); without, at the first paint of that area. With --warm, MIB mebibytes of
// memory are touched and freed just before the launch, so that the program finds memory that
// the host backs already (see README.md: this virtual machine gives freed memory back to its
// host, and memory touched afresh costs from 0.4 to 16 us per 4 KiB). Prints one line:
// "<ms to the list's paint> <peak memory kB> <ms to the window's mapping>". The program runs on
// the display of DISPLAY (startup.sh gives it a private Xvfb with a window manager).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <set>
#include <string>

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The main window and its name list, in the window's own pixels.
constexpr int WindowWidth = 630, WindowHeight = 410;
constexpr int ListX = 424, ListY = 56, ListWidth = 197, ListHeight = 317;
// Inside the list's frame: only names can make this part more than one colour.
constexpr int FrameInset = 3;
constexpr int TimeoutMs = 60000;

double nowMs()
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// A window may be gone before its damage is asked for; such errors are expected here.
int ignoreErrors(Display *, XErrorEvent *)
{
  return 0;
}

bool meetsList(const XRectangle &r)
{
  return r.x < ListX + ListWidth && r.x + r.width > ListX && r.y < ListY + ListHeight && r.y + r.height > ListY;
}

// Whether the inside of the list shows more than one colour: the names drawn on its background.
bool listShowsSomething(Display *display, Drawable window)
{
  XImage *image = XGetImage(display, window, ListX + FrameInset, ListY + FrameInset, ListWidth - 2 * FrameInset,
                            ListHeight - 2 * FrameInset, AllPlanes, ZPixmap);
  if (!image)
    return false;
  const unsigned long first = XGetPixel(image, 0, 0);
  bool other = false;
  for (int y = 0; y < image->height && !other; ++y)
    for (int x = 0; x < image->width && !other; ++x)
      other = XGetPixel(image, x, y) != first;
  XDestroyImage(image);
  return other;
}

long peakMemoryKb(pid_t pid)
{
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  return -1;
}

// Touches `bytes` of fresh memory, in huge pages where offered, and frees it again.
void warmMemory(std::size_t bytes)
{
  void *memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED)
    return;
  madvise(memory, bytes, MADV_HUGEPAGE);
  for (std::size_t at = 0; at < bytes; at += 4096)
    static_cast<volatile char *>(memory)[at] = 1;
  munmap(memory, bytes);
}

void endChild(pid_t pid)
{
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char *argv[])
{
  bool wantEntries = false;
  long warmMib = 0;
  int arg = 1;
  for (; arg + 1 < argc; ++arg) {
    if (std::strcmp(argv[arg], "--entries") == 0)
      wantEntries = true;
    else if (std::strcmp(argv[arg], "--warm") == 0 && arg + 2 < argc)
      warmMib = std::atol(argv[++arg]);
    else
      break;
  }
  if (arg + 1 != argc) {
    std::fprintf(stderr, "usage: %s [--entries] [--warm MIB] PROGRAM\n", argv[0]);
    return 2;
  }
  const char *program = argv[arg];

  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  int damageEvent, damageError;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "the X server has no DAMAGE extension\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);
  // Every new top-level window is reported before its program can draw in it.
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);

  if (warmMib > 0)
    warmMemory(std::size_t(warmMib) << 20);
  const double start = nowMs();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 2;
  }
  if (pid == 0) {
    // Its output would interleave with the figures.
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr))
      _exit(127);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    execl(program, program, static_cast<char *>(nullptr));
    _exit(127);
  }

  std::set<Window> watched;
  double mapped = -1;
  double painted = -1;
  const int fd = ConnectionNumber(display);
  while (painted < 0) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "%s ended before its list was painted\n", program);
      return 1;
    }
    if (nowMs() - start > TimeoutMs) {
      std::fprintf(stderr, "%s painted no list in %d ms\n", program, TimeoutMs);
      endChild(pid);
      return 1;
    }
    if (XPending(display) == 0) {
      pollfd p = {fd, POLLIN, 0};
      poll(&p, 1, 100);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    const double t = nowMs();
    if (event.type == CreateNotify) {
      const XCreateWindowEvent &c = event.xcreatewindow;
      // Other programs' windows (the window manager's frames) are not of this size.
      if (c.width == WindowWidth && c.height == WindowHeight && watched.insert(c.window).second) {
        XSelectInput(display, c.window, StructureNotifyMask);
        XDamageCreate(display, c.window, XDamageReportRawRectangles);
        XFlush(display);
      }
    } else if (event.type == MapNotify) {
      if (mapped < 0 && watched.count(event.xmap.window))
        mapped = t - start;
    } else if (event.type == damageEvent + XDamageNotify) {
      const auto &d = reinterpret_cast<const XDamageNotifyEvent &>(event);
      if (d.geometry.width != WindowWidth || d.geometry.height != WindowHeight || !meetsList(d.area))
        continue;
      if (!wantEntries || listShowsSomething(display, d.drawable))
        painted = t - start;
    }
  }
  const long peak = peakMemoryKb(pid);
  endChild(pid);
  std::printf("%.1f %ld %.1f\n", painted, peak, mapped);
  XCloseDisplay(display);
  return 0;
}
