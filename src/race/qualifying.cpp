#include "race/qualifying.h"

#include <array>
#include <cmath>

#include "race/roster.h"
#include "toolkit/number_text.h"
#include "toolkit/race_constants.h"
#include "window/race_window.h"
#include "window/timing_tower.h"

namespace korvix {
namespace {

constexpr double kLowPaceShare = 0.8;
// Longer than any real lap, so every real time sorts ahead of an empty slot.
constexpr std::int32_t kEmptySlotTime = 999999;

// One more slot than cars: room for the time an insertion pushes past 21.
struct QualifyingList {
  std::array<std::int32_t, kSlotCount> times{};
  std::array<std::int32_t, kSlotCount> entries{};
};

void InsertQualifyingTime(QualifyingList& list, std::int32_t time, std::int32_t entry) {
  int j = 0;
  // Strictly greater: an equal time stays behind the one taken earlier.
  while (j < kCarCount - 1 && list.times[j] <= time) ++j;
  for (int slot = kCarCount - 1; slot >= j; --slot) {
    list.times[slot + 1] = list.times[slot];
    list.entries[slot + 1] = list.entries[slot];
  }
  list.times[j] = time;
  list.entries[j] = entry;
}

void PlaceOnGrid(const RacePorts& ports, RaceState& race, int slot) {
  const std::int32_t c = race.RunOrder[slot];
  CarEntry& car = race.Cars[c];
  car.LapTime = race.BaseLapTime + kStartLapStepMs * slot;

  // Every car in view pulls away at the moment a car standing exactly on the
  // bottom edge would, so the visible grid starts together.
  const float H = WindowHeightPixels(ports.view, ports.screen);
  const float start = (H - static_cast<float>(kPoleTopPixels)) /
                      static_cast<float>(kSlotPitchPixels) * static_cast<float>(kStartStepMs);
  car.LapStart = RoundToInt32(static_cast<double>(start) - car.LapTime);
  race.CarRise[c] =
      RoundToInt16(H - static_cast<float>(kSlotPitchPixels) * static_cast<float>(slot + 2));
  if (race.CarRise[c] < 1) {
    // Out of sight below the window: start one after another in grid order.
    race.CarRise[c] = 0;
    car.LapStart = kStartStepMs * slot - car.LapTime;
  }

  // Even slots in the right-hand column, odd ones in the left; the screen's
  // width, not the window's, so the preview pane does not squeeze the grid.
  const float W = ports.screen.Size().width;
  const float column = static_cast<float>(8 - 2 * (slot % 2)) * W / 10.0f;
  car.ScreenX = RoundToInt16(column / ports.screen.TwipsPerPixel().x);
}

}  // namespace

std::int32_t DrawLapTime(Random& random, const RaceState& race, int car) {
  const float r = random.Next();
  const double P = race.Cars[car].Pace;
  const double low = P * kLowPaceShare;
  const double d = std::floor((P - low + 1.0) * r + low);
  return race.BaseLapTime - kMsPerPacePoint * static_cast<std::int32_t>(d);
}

void RunQualifying(Random& random, RaceState& race) {
  QualifyingList list;
  list.times.fill(kEmptySlotTime);
  for (int i = 0; i < kCarCount; ++i) {
    const std::int32_t e = race.RunOrder[i];
    race.Cars[e].LapTime = DrawLapTime(random, race, e);
    InsertQualifyingTime(list, race.Cars[e].LapTime, e);
  }
  for (int p = 0; p < kCarCount; ++p) race.RunOrder[p] = list.entries[p];
}

void SetUpRace(const RacePorts& ports, RaceState& race) {
  race.RaceLap = -1;
  race.BaseLapTime = kBaseLapTime;
  ResetLappedRows(race.Tower);
  SetEntryOrder(race);
  RunQualifying(ports.random, race);
  for (int i = 0; i < kCarCount; ++i) {
    // Indexed by slot number on purpose: over the loop every entry is reset.
    race.Cars[i].LapsDone = -1;
    PlaceOnGrid(ports, race, i);
  }
}

}  // namespace korvix
