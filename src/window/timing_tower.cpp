#include "window/timing_tower.h"

#include "window/number_text.h"
#include "window/race_window.h"

namespace korvix {
namespace {

constexpr char kRowGap[] = "    ";
// Lapped groups the tower keeps a top row for; a count outside this range
// (a car ahead of the leader in laps, or 22 and more laps down) still gets
// its row, but no group bookkeeping.
constexpr int kFirstLappedGroup = 1;
constexpr int kLastLappedGroup = kCarCount - 1;

void ShowLapBanner(Toolkit& toolkit, const RaceState& race) {
  if (race.RaceLap == race.TotalLaps) {
    toolkit.SetText(kLabel2, "Final Lap");
  } else if (race.RaceLap == race.TotalLaps + 1) {
    toolkit.SetText(kLabel2, "Finish!");
  } else if (race.RaceLap > 0) {
    toolkit.SetText(kLabel2, "LAP : " + PadNumber(race.RaceLap, 2));
  }
}

// Blanks the stale rows of the group `laps` down when this car is its
// topmost so far, and records the car's row as the group's top.
void KeepLappedGroup(Toolkit& toolkit, RaceState& race, int laps, std::int16_t Position) {
  if (laps < kFirstLappedGroup || laps > kLastLappedGroup) return;
  const std::int16_t top = race.LappedRow[laps];
  if (top >= Position) BlankRows(toolkit, top, race.LappedRow[laps + 1]);
  if (top > Position) race.LappedRow[laps] = Position;
}

void ReplaceRow(Toolkit& toolkit, int row, std::string_view text) {
  toolkit.ListRemove(kList1, row);
  toolkit.ListInsert(kList1, row, text);
}

}  // namespace

std::string TimeText(std::int32_t milliseconds) {
  return std::to_string((milliseconds / 60000) % 60) + ":" +
         PadNumber((milliseconds / 1000) % 60, 2) + ":" + PadNumber(milliseconds % 1000, 3);
}

std::string LapsDownText(int laps) { return std::to_string(laps) + "LAP"; }

void BlankRows(Toolkit& toolkit, int first, int last) {
  for (int row = first; row <= last; ++row) ReplaceRow(toolkit, row, "");
}

void PostTimingRow(Toolkit& toolkit, RaceState& race, std::int32_t RowTime, std::int16_t Position,
                   std::int16_t CarIndex) {
  if (Position == 0) ShowLapBanner(toolkit, race);
  if (race.RaceLap <= 0) return;
  const CarEntry& car = race.Cars[CarIndex];
  std::string body;
  if (car.LapsDone == race.RaceLap) {
    body = TimeText(RowTime);
  } else {
    const auto laps = static_cast<std::int16_t>(race.RaceLap - car.LapsDone);
    KeepLappedGroup(toolkit, race, laps, Position);
    body = LapsDownText(laps);
  }
  ReplaceRow(toolkit, Position, PadNumber(Position + 1, 2) + "-" + body + kRowGap + car.EntryLabel);
}

}  // namespace korvix
