// The floor the native program is measured against: a bare Xlib loop that
// does the race's blits and nothing else. A full-screen window, the car
// sprites in pixmaps, and 22 cars that rise 2 pixels a frame in their
// lanes, one XCopyArea each, at 60 frames a second, for the seconds given.
#include <X11/Xlib.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/common/sprites.h"
#include "platform/x11/display_connection.h"
#include "platform/x11/pixmap_upload.h"

namespace {

constexpr int kCars = 22;
constexpr int kSprites = 11;
constexpr long kFrameNanoseconds = 16'666'667;

void AddNanoseconds(timespec& at, long nanoseconds) {
  at.tv_nsec += nanoseconds;
  while (at.tv_nsec >= 1'000'000'000) {
    at.tv_nsec -= 1'000'000'000;
    ++at.tv_sec;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const auto connection = korvix::x11::DisplayConnection::Open();
  if (connection == nullptr) {
    std::fputs("bare_blits: no X display\n", stderr);
    return 1;
  }
  Display* display = connection->display();
  const int screen = connection->screen();
  const int width = DisplayWidth(display, screen);
  const int height = DisplayHeight(display, screen);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = BlackPixel(display, screen);
  attributes.override_redirect = True;
  const Window window =
      XCreateWindow(display, connection->root(), 0, 0, width, height, 0, CopyFromParent,
                    InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect, &attributes);
  XMapRaised(display, window);
  const korvix::x11::PixelFormat format{DefaultVisual(display, screen),
                                        DefaultDepth(display, screen),
                                        DefaultColormap(display, screen)};
  const korvix::x11::PixmapUploader uploader(*connection);
  std::vector<Pixmap> sprites;
  for (int sprite = 0; sprite < kSprites; ++sprite) {
    sprites.push_back(uploader.Upload(
        window, format, korvix::common::EmbeddedPicture(korvix::PictureSource::kCar, sprite)));
  }
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetGraphicsExposures(display, gc, False);
  std::vector<int> rise(kCars);
  for (int car = 0; car < kCars; ++car) rise[car] = car * 37 % (height + 100);
  const long frames = static_cast<long>(seconds * 60.0);
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  for (long frame = 0; frame < frames; ++frame) {
    for (int car = 0; car < kCars; ++car) {
      const int x = width * 3 / 5 + (car * 53) % (width / 5);
      XCopyArea(display, sprites[car % kSprites], window, gc, 0, 0, 45, 100, x, height - rise[car]);
      rise[car] = (rise[car] + 2) % (height + 100);
    }
    XFlush(display);
    AddNanoseconds(deadline, kFrameNanoseconds);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
  }
  XSync(display, False);
  return 0;
}
