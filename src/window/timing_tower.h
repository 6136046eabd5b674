// The timing tower (List1) and the lap banner (Label2).
#pragma once

#include <cstdint>
#include <string>

#include "race/race_state.h"
#include "window/toolkit.h"

namespace korvix {

inline constexpr char kStartingGridBanner[] = "Starting Grid";

// M:SS:mmm of a millisecond count; whole hours are not shown.
std::string TimeText(std::int32_t milliseconds);

// "nLAP".
std::string LapsDownText(int laps);

// Replaces rows first..last (both included) by empty rows; nothing when
// first > last.
void BlankRows(Toolkit& toolkit, int first, int last);

// Posts one pass of car CarIndex at running position Position: banner for the
// leader, then a time row or a laps-down row. Called by the race loop at
// every pass, after the car's LapsDone has gone up.
void PostTimingRow(Toolkit& toolkit, RaceState& race, std::int32_t RowTime, std::int16_t Position,
                   std::int16_t CarIndex);

}  // namespace korvix
