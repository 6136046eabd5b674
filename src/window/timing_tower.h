// The timing tower (List1) and the lap banner (Label2).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/ports.h"
#include "toolkit/race_constants.h"

namespace korvix {

inline constexpr char kStartingGridBanner[] = "Starting Grid";
// One row per car.
inline constexpr int kTowerRows = kCarCount;

// The tower's own bookkeeping: by laps behind the leader, the top row of
// that group. Entries 0..21 are reset at every race set-up; entry 22 is only
// ever read, as the end of the group 21 laps down.
struct TimingTower {
  std::array<std::int16_t, kTowerRows + 1> LappedRow{};
};

// What the tower needs to know of one pass.
struct TimingPass {
  std::int16_t RaceLap = 0;    // the leader's laps, after this pass
  std::int16_t TotalLaps = 0;  // the race's length
  std::int16_t LapsDone = 0;   // the car's laps, after this pass
  std::string_view EntryLabel;
};

// M:SS:mmm of a millisecond count; whole hours are not shown.
std::string TimeText(std::int32_t milliseconds);

// "nLAP".
std::string LapsDownText(int laps);

// Replaces rows first..last (both included) by empty rows; nothing when
// first > last.
void BlankRows(RaceView& view, int first, int last);

// No lapped group has a top row yet. Called at every race set-up.
void ResetLappedRows(TimingTower& tower);

// Posts one pass at running position Position: banner for the leader, then a
// time row or a laps-down row. Called by the race loop at every pass, after
// the car's lap count has gone up.
void PostTimingRow(RaceView& view, TimingTower& tower, const TimingPass& pass, std::int32_t RowTime,
                   std::int16_t Position);

}  // namespace korvix
