#pragma once

#include "race/race_state.h"
#include "toolkit/toolkit.h"

namespace korvix {

// Lists the grid, zeroes the clock, draws the grid cars and runs the five
// start lights for six seconds, letting window events through. Called by the
// race loop after every SetUpRace of a full-screen race.
void RunStartSequence(Toolkit& toolkit, const RaceState& race);

}  // namespace korvix
