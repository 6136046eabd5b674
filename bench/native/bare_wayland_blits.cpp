// The floor korvix on Wayland is measured against: a bare wl_shm client
// that does the race's blits and nothing else. One layer surface on the
// first output, the car sprites decoded once, and 22 cars that rise 2
// pixels a frame in their lanes, one blit each, a frame at each of the
// compositor's frame callbacks, for the seconds given. It shares the
// Wayland layer's buffers and canvas, so only the saver's own work differs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/common/scene/canvas.h"
#include "platform/common/sprites.h"
#include "platform/wayland/output_surface.h"
#include "platform/wayland/wayland_connection.h"

namespace {

constexpr int kCars = 22;
constexpr int kSprites = 11;

class NoEvents final : public korvix::wayland::ConnectionEvents {
 public:
  void OnOutputReady(korvix::wayland::Output&) override {}
  void OnOutputRemoved(korvix::wayland::Output&) override {}
  void OnKeyDown(std::uint32_t) override {}
  void OnButton(std::uint32_t, bool) override {}
  void OnPointerEnter(wl_surface*, std::uint32_t, double, double) override {}
  void OnPointerMotion(double, double) override {}
};

}  // namespace

int main(int argc, char** argv) {
  using korvix::scene::Canvas;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const auto connection = korvix::wayland::WaylandConnection::Open({});
  if (connection == nullptr) {
    std::fputs("bare_wayland_blits: no compositor\n", stderr);
    return 1;
  }
  NoEvents events;
  connection->Start(events);
  if (connection->outputs().empty() || connection->layer_shell() == nullptr) {
    std::fputs("bare_wayland_blits: no output, or no layer shell\n", stderr);
    return 1;
  }
  korvix::wayland::OutputSurface surface(*connection, *connection->outputs().front(), "bare");
  while (!surface.configured()) {
    if (!connection->Dispatch(-1, -1)) return 1;
  }
  const int width = surface.width();
  const int height = surface.height();
  Canvas canvas;
  canvas.Resize(width, height);
  std::vector<korvix::RgbImage> sprites;
  for (int sprite = 0; sprite < kSprites; ++sprite) {
    sprites.push_back(korvix::common::EmbeddedPicture(korvix::PictureSource::kCar, sprite));
  }
  std::vector<int> rise(kCars);
  for (int car = 0; car < kCars; ++car) rise[car] = car * 37 % (height + 100);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    while (!surface.frame_due()) {
      if (!connection->Dispatch(-1, -1)) return 1;
    }
    for (int car = 0; car < kCars; ++car) {
      const int x = width * 3 / 5 + (car * 53) % (width / 5);
      canvas.Blit(sprites[car % kSprites], x, height - rise[car], 45, 100);
      rise[car] = (rise[car] + 2) % (height + 100);
    }
    surface.Present(canvas);
  }
  return 0;
}
