#include "race/start_sequence.h"

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/number_text.h"
#include "toolkit/race_constants.h"
#include "window/race_clock.h"
#include "window/race_window.h"
#include "window/timing_tower.h"

namespace korvix {
namespace {

// The first light's left edge as twentieths of the screen width; each later
// light stands one twentieth further left.
constexpr int kFirstLightTwentieths = 16;

void ListGrid(RaceView& view, const RaceState& race) {
  view.ShowText(kLabel2, kStartingGridBanner);
  std::vector<std::string> rows;
  rows.reserve(kCarCount);
  for (int i = 0; i < kCarCount; ++i) {
    const CarEntry& car = race.Cars[race.RunOrder[i]];
    rows.push_back(PadNumber(i + 1, 2) + "-" + car.EntryLabel);
  }
  view.ShowGrid(kList1, rows);
}

// Lights only the light of the phase this pass falls in; a phase that no
// pass reaches leaves a gap in the row. Returns true for the final pass.
bool LightStep(const RacePorts& ports, std::int32_t e) {
  if (e > kLightsOutMs) {
    // The window keeps no image, so a repaint takes every light off at once.
    ports.view.Blank();
    return true;
  }
  if (e <= kLightPhaseMs) return false;
  const int lit = (e - 1) / kLightPhaseMs;  // 1 for 1001..2000, 5 for 5001..6000
  const int k = kFirstLightTwentieths + 1 - lit;
  const double x =
      static_cast<double>(ports.screen.Size().width) * k / 20.0 / ports.screen.TwipsPerPixel().x;
  BlitStartLight(ports.view, RoundToInt32(x), kLightTopPixels);
  return false;
}

void DrawGrid(const RacePorts& ports, const RaceState& race) {
  const float height = ports.view.Placement().height;
  const float scale_y = ports.screen.TwipsPerPixel().y;
  for (int i = 0; i < kCarCount; ++i) {
    const std::int32_t c = race.RunOrder[i];
    const float y = CarTopRow(height, race.CarRise[c], scale_y);
    // Same threshold as the race's "left at the top"; the grid never gets there.
    if (!(y > static_cast<float>(kOutOfViewAbove))) return;
    const CarEntry& car = race.Cars[c];
    BlitCar(ports.view, car.Sprite, car.ScreenX, RoundToInt32(y));
  }
}

}  // namespace

void StartSequence::Begin(const RacePorts& ports, const RaceState& race) {
  ports.view.ShowText(kLabel1, kClockZeroText);
  ListGrid(ports.view, race);
  t0_ = ports.clock.TickCount();
}

bool StartSequence::Pass(const RacePorts& ports, const RaceState& race) {
  const std::int32_t e = TicksSince(t0_, ports.clock.TickCount());
  const bool final_pass = LightStep(ports, e);
  DrawGrid(ports, race);
  return final_pass;
}

}  // namespace korvix
