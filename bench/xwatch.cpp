// Times, from outside, what an X display shows: the benchmark's eyes and
// fingers. Every time is CLOCK_MONOTONIC in seconds, the clock Python's
// time.monotonic() reads. Answers are one line of JSON.
//
//   korvix_xwatch mapped WIDTH HEIGHT TIMEOUT [X Y W H]
//       Prints {"ready":true} once it listens, then the moment a window of
//       that size is mapped on the root window; with a rectangle, also the
//       moment it first shows a pixel that is not black ("drawn").
//   korvix_xwatch changes X Y WIDTH HEIGHT SECONDS [FIRST]
//       Polls the rectangle and prints the moments its pixels changed; with
//       FIRST it stops at the first change.
//   korvix_xwatch key
//       Presses and releases a letter key and prints the moment of the press.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Polled often enough to see every frame, seldom enough to leave the X
// server its time.
constexpr long kPollNanoseconds = 250'000;

// The first moment after the map at which the rectangle shows a pixel
// that is not black; -1 at the timeout.
double WaitDrawn(Display* display, const int rect[4], double give_up) {
  const Window root = DefaultRootWindow(display);
  while (Now() < give_up) {
    XImage* image = XGetImage(display, root, rect[0], rect[1], static_cast<unsigned>(rect[2]),
                              static_cast<unsigned>(rect[3]), AllPlanes, ZPixmap);
    const double seen = Now();
    if (image == nullptr) return -1;
    bool lit = false;
    for (int y = 0; y < image->height && !lit; ++y) {
      for (int x = 0; x < image->width && !lit; ++x) lit = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    }
    XDestroyImage(image);
    if (lit) return seen;
    const timespec pause{0, kPollNanoseconds};
    nanosleep(&pause, nullptr);
  }
  return -1;
}

int WaitMapped(Display* display, int width, int height, double timeout, const int* drawn_rect) {
  const Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  std::printf("{\"ready\":true}\n");
  std::fflush(stdout);
  const double give_up = Now() + timeout;
  while (Now() < give_up) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != MapNotify) continue;
      const double seen = Now();
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, event.xmap.window, &attributes) != 0 &&
          attributes.width == width && attributes.height == height) {
        if (drawn_rect == nullptr) {
          std::printf("{\"mapped\":%.6f}\n", seen);
          return 0;
        }
        const double drawn = WaitDrawn(display, drawn_rect, give_up);
        if (drawn < 0) {
          std::printf("{\"mapped\":%.6f,\"drawn\":null}\n", seen);
        } else {
          std::printf("{\"mapped\":%.6f,\"drawn\":%.6f}\n", seen, drawn);
        }
        return 0;
      }
    }
    const timespec pause{0, 1'000'000};
    nanosleep(&pause, nullptr);
  }
  std::printf("{\"mapped\":null}\n");
  return 1;
}

std::uint64_t Fingerprint(XImage* image) {
  std::uint64_t hash = 1469598103934665603ull;
  for (int y = 0; y < image->height; ++y) {
    const auto* row =
        reinterpret_cast<const unsigned char*>(image->data + y * image->bytes_per_line);
    for (int x = 0; x < image->bytes_per_line; ++x) hash = (hash ^ row[x]) * 1099511628211ull;
  }
  return hash;
}

int WatchChanges(Display* display, int x, int y, int width, int height, double seconds,
                 bool first_only) {
  const Window root = DefaultRootWindow(display);
  std::vector<double> changes;
  std::uint64_t last = 0;
  bool have_last = false;
  const double start = Now();
  const double stop = start + seconds;
  while (Now() < stop) {
    XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    const double seen = Now();
    if (image == nullptr) break;
    const std::uint64_t print = Fingerprint(image);
    XDestroyImage(image);
    if (have_last && print != last) {
      changes.push_back(seen);
      if (first_only) break;
    }
    last = print;
    have_last = true;
    const timespec pause{0, kPollNanoseconds};
    nanosleep(&pause, nullptr);
  }
  std::string out = "{\"start\":" + std::to_string(start) + ",\"changes\":[";
  char number[32];
  for (std::size_t i = 0; i < changes.size(); ++i) {
    std::snprintf(number, sizeof number, "%s%.6f", i > 0 ? "," : "", changes[i]);
    out += number;
  }
  out += "]}";
  std::printf("%s\n", out.c_str());
  return 0;
}

int PressKey(Display* display) {
  const KeyCode code = XKeysymToKeycode(display, XK_q);
  const double pressed = Now();
  XTestFakeKeyEvent(display, code, True, 0);
  XFlush(display);
  XTestFakeKeyEvent(display, code, False, 0);
  XFlush(display);
  std::printf("{\"pressed\":%.6f}\n", pressed);
  return 0;
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: korvix_xwatch mapped W H TIMEOUT [X Y W H] | changes X Y W H SECONDS [first] | "
      "key\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "korvix_xwatch: cannot open the display\n");
    return 1;
  }
  const std::string command = argv[1];
  int result = 2;
  if (command == "mapped" && (argc == 5 || argc == 9)) {
    int rect[4] = {0, 0, 0, 0};
    for (int i = 0; argc == 9 && i < 4; ++i) rect[i] = std::atoi(argv[5 + i]);
    result = WaitMapped(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atof(argv[4]),
                        argc == 9 ? rect : nullptr);
  } else if (command == "changes" && (argc == 7 || argc == 8)) {
    result = WatchChanges(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                          std::atoi(argv[5]), std::atof(argv[6]), argc == 8);
  } else if (command == "key" && argc == 2) {
    result = PressKey(display);
  } else {
    result = Usage();
  }
  XCloseDisplay(display);
  return result;
}
