#pragma once

#include <cstdint>

#include "race/race_state.h"
#include "toolkit/toolkit.h"

namespace korvix {

// A lap time in ms for entry `car` from its Pace and BaseLapTime; uses one
// random number. Called by qualifying and by the race loop at every pass.
std::int32_t DrawLapTime(Toolkit& toolkit, const RaceState& race, int car);

// Sorts the entries, taken in RunOrder, into grid order by a random
// qualifying lap each; equal times keep their order. Called by SetUpRace.
void RunQualifying(Toolkit& toolkit, RaceState& race);

// Resets the race state, runs qualifying and places every car on the grid.
// Called by the race loop before the first race and after every race.
void SetUpRace(Toolkit& toolkit, RaceState& race);

}  // namespace korvix
