#include "window/timing_tower.h"

#include "toolkit/number_text.h"
#include "window/race_window.h"

namespace korvix {
namespace {

constexpr char kRowGap[] = "    ";
// Lapped groups the tower keeps a top row for; a count outside this range
// (a car ahead of the leader in laps, or 22 and more laps down) still gets
// its row, but no group bookkeeping.
constexpr int kFirstLappedGroup = 1;
constexpr int kLastLappedGroup = kTowerRows - 1;
constexpr std::int16_t kNoLappedGroupRow = kTowerRows - 1;

void ShowLapBanner(RaceView& view, const TimingPass& pass) {
  if (pass.RaceLap == pass.TotalLaps) {
    view.ShowText(kLabel2, "Final Lap");
  } else if (pass.RaceLap == pass.TotalLaps + 1) {
    view.ShowText(kLabel2, "Finish!");
  } else if (pass.RaceLap > 0) {
    view.ShowText(kLabel2, "LAP : " + PadNumber(pass.RaceLap, 2));
  }
}

// Blanks the stale rows of the group `laps` down when this car is its
// topmost so far, and records the car's row as the group's top.
void KeepLappedGroupTop(RaceView& view, TimingTower& tower, int laps, std::int16_t Position) {
  if (laps < kFirstLappedGroup || laps > kLastLappedGroup) return;
  const std::int16_t top = tower.LappedRow[laps];
  if (top >= Position) BlankRows(view, top, tower.LappedRow[laps + 1]);
  if (top > Position) tower.LappedRow[laps] = Position;
}

void ReplaceRow(RaceView& view, int row, std::string_view text) {
  view.ShowTowerRow(kList1, row, text);
}

}  // namespace

std::string TimeText(std::int32_t milliseconds) {
  return std::to_string((milliseconds / 60000) % 60) + ":" +
         PadNumber((milliseconds / 1000) % 60, 2) + ":" + PadNumber(milliseconds % 1000, 3);
}

std::string LapsDownText(int laps) { return std::to_string(laps) + "LAP"; }

void BlankRows(RaceView& view, int first, int last) {
  for (int row = first; row <= last; ++row) ReplaceRow(view, row, "");
}

void ResetLappedRows(TimingTower& tower) {
  for (int laps = 0; laps < kTowerRows; ++laps) tower.LappedRow[laps] = kNoLappedGroupRow;
}

void PostTimingRow(RaceView& view, TimingTower& tower, const TimingPass& pass, std::int32_t RowTime,
                   std::int16_t Position) {
  if (Position == 0) ShowLapBanner(view, pass);
  if (pass.RaceLap <= 0) return;
  std::string body;
  if (pass.LapsDone == pass.RaceLap) {
    body = TimeText(RowTime);
  } else {
    const auto laps = static_cast<std::int16_t>(pass.RaceLap - pass.LapsDone);
    KeepLappedGroupTop(view, tower, laps, Position);
    body = LapsDownText(laps);
  }
  std::string row = PadNumber(Position + 1, 2) + "-" + body + kRowGap;
  row += pass.EntryLabel;
  ReplaceRow(view, Position, row);
}

}  // namespace korvix
