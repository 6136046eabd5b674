#include "race/start_sequence.h"

#include <cstdint>
#include <string>

#include "toolkit/number_text.h"
#include "window/race_clock.h"
#include "window/race_window.h"
#include "window/timing_tower.h"

namespace korvix {
namespace {

constexpr std::int32_t kLightPhaseMs = 1000;
// All five lights have been on for their second: lights out, the race starts.
constexpr std::int32_t kLightsOutMs = 6000;
// The first light's left edge as twentieths of the screen width; each later
// light stands one twentieth further left.
constexpr int kFirstLightTwentieths = 16;
constexpr std::int32_t kLightTop = 50;

void ListGrid(Toolkit& toolkit, const RaceState& race) {
  toolkit.ListClear(kList1);
  toolkit.SetText(kLabel2, kStartingGridBanner);
  for (int i = 0; i < kCarCount; ++i) {
    const CarEntry& car = race.Cars[race.RunOrder[i]];
    toolkit.ListAppend(kList1, PadNumber(i + 1, 2) + "-" + car.EntryLabel);
  }
}

// Lights only the light of the phase this pass falls in; a phase that no
// pass reaches leaves a gap in the row. Returns true for the final pass.
bool LightStep(Toolkit& toolkit, std::int32_t e) {
  if (e > kLightsOutMs) {
    // The window keeps no image, so a repaint takes every light off at once.
    toolkit.Repaint();
    return true;
  }
  if (e <= kLightPhaseMs) return false;
  const int lit = (e - 1) / kLightPhaseMs;  // 1 for 1001..2000, 5 for 5001..6000
  const int k = kFirstLightTwentieths + 1 - lit;
  const double x =
      static_cast<double>(toolkit.ScreenSize().width) * k / 20.0 / toolkit.ScreenTwipScale().x;
  BlitStartLight(toolkit, RoundToInt32(x), kLightTop);
  return false;
}

void DrawGrid(Toolkit& toolkit, const RaceState& race) {
  const float height = toolkit.Placement().height;
  const float scale_y = toolkit.ScreenTwipScale().y;
  for (int i = 0; i < kCarCount; ++i) {
    const std::int32_t c = race.RunOrder[i];
    const float y = CarTopRow(height, race.CarRise[c], scale_y);
    // Same threshold as the race's "left at the top"; the grid never gets there.
    if (!(y > static_cast<float>(kOutOfViewAbove))) return;
    const CarEntry& car = race.Cars[c];
    BlitCar(toolkit, car.Sprite, car.ScreenX, RoundToInt32(y));
  }
}

}  // namespace

void RunStartSequence(Toolkit& toolkit, const RaceState& race) {
  toolkit.SetText(kLabel1, kClockZeroText);
  ListGrid(toolkit, race);
  const std::uint32_t t0 = toolkit.TickCount();
  bool final_pass = false;
  while (!final_pass) {
    toolkit.WaitForNextFrame();
    toolkit.ProcessEvents();
    const std::int32_t e = TicksSince(t0, toolkit.TickCount());
    final_pass = LightStep(toolkit, e);
    DrawGrid(toolkit, race);
  }
}

}  // namespace korvix
