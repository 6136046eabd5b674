// The floor korvix on Wayland is measured against: a bare wl_shm client
// that shows the race's picture (bench/bare_race.h: the lights, the grid
// start in its two columns, the later lanes drawn at random, the clock
// every frame, the banner and the tower rows as often as the saver changes
// them) and does nothing else. One layer surface on the first output, a
// frame at each of the compositor's frame callbacks, for the seconds given.
// It shares the Wayland layer's buffers, canvas and FreeType painter, so
// only the saver's own work differs; each text changed is filled and drawn
// alone (a tower row by itself, not the whole tower), the least a software
// renderer must do for it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bare_race.h"
#include "platform/common/scene/canvas.h"
#include "platform/common/scene/freetype_text.h"
#include "platform/common/sprites.h"
#include "platform/wayland/output_surface.h"
#include "platform/wayland/wayland_connection.h"

namespace {

using korvix::bench::FontOf;
using korvix::bench::TextPlace;
using korvix::scene::Canvas;
using korvix::scene::Font;
using korvix::scene::Rect;
using korvix::scene::TextPainter;

class NoEvents final : public korvix::wayland::ConnectionEvents {
 public:
  void OnOutputReady(korvix::wayland::Output&) override {}
  void OnOutputRemoved(korvix::wayland::Output&) override {}
  void OnKeyDown(std::uint32_t) override {}
  void OnButton(std::uint32_t, bool) override {}
  void OnPointerEnter(wl_surface*, std::uint32_t, double, double) override {}
  void OnPointerMotion(double, double) override {}
};

class Texts {
 public:
  explicit Texts(Canvas& canvas)
      : canvas_(canvas),
        clock_(painter_.Open(FontOf(korvix::bench::kClockPlace))),
        banner_(painter_.Open(FontOf(korvix::bench::kBannerPlace))),
        tower_(painter_.Open(FontOf(korvix::bench::kTowerPlace))) {}

  void DrawChanged(korvix::bench::BareRace& race) {
    if (race.TakeClockChanged()) Label(korvix::bench::kClockPlace, clock_, race.clock());
    if (race.TakeBannerChanged()) Label(korvix::bench::kBannerPlace, banner_, race.banner());
    const TextPlace& tower = korvix::bench::kTowerPlace;
    const int line = tower_ != nullptr ? std::max(1, tower_->line_height()) : 1;
    for (int r = 0; r < korvix::bench::kTowerRows; ++r) {
      if (!race.TakeRowChanged(r) || r * line >= tower.height) continue;
      const Rect place{tower.x, tower.y + r * line, tower.width, line};
      canvas_.Fill(place, 0);
      if (tower_ == nullptr) continue;
      painter_.Draw(canvas_, *tower_, korvix::scene::DecodeUtf8(race.row(r)),
                    tower.x + korvix::bench::kTowerIndent, place.y, 0, tower.rgb,
                    {tower.x, tower.y, tower.width, tower.height});
    }
  }

 private:
  void Label(const TextPlace& at, Font* font, const std::string& text) {
    const Rect place{at.x, at.y, at.width, at.height};
    canvas_.Fill(place, 0);
    if (font == nullptr) return;
    painter_.Draw(canvas_, *font, korvix::scene::DecodeUtf8(text), at.x, at.y, at.width, at.rgb,
                  place);
  }

  Canvas& canvas_;
  korvix::scene::FreeTypeText painter_;
  Font* clock_;
  Font* banner_;
  Font* tower_;
};

}  // namespace

int main(int argc, char** argv) {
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
  for (int sprite = 0; sprite < korvix::bench::kCarSprites; ++sprite) {
    sprites.push_back(korvix::common::EmbeddedPicture(korvix::PictureSource::kCar, sprite));
  }
  const korvix::RgbImage light =
      korvix::common::EmbeddedPicture(korvix::PictureSource::kStartLight, 0);
  Texts texts(canvas);
  korvix::bench::BareRace race(width, height);
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    while (!surface.frame_due()) {
      if (!connection->Dispatch(-1, -1)) return 1;
    }
    race.Frame(std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
                   .count());
    if (race.cleared()) canvas.Fill({0, 0, width, height}, 0);
    if (race.light()) {
      canvas.Blit(light, race.light_x(), korvix::bench::BareRace::kLightTop,
                  korvix::bench::kLightSize, korvix::bench::kLightSize);
    }
    for (const korvix::bench::CarBlit& car : race.blits()) {
      canvas.Blit(sprites[car.sprite], car.x, car.y, korvix::bench::kCarWidth,
                  korvix::bench::kCarHeight);
    }
    texts.DrawChanged(race);
    surface.Present(canvas);
  }
  return 0;
}
