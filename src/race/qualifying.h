#pragma once

#include <cstdint>

#include "race/race_ports.h"
#include "race/race_state.h"

namespace korvix {

// A lap time in ms for entry `car` from its Pace and BaseLapTime; uses one
// random number. Called by qualifying and by the race loop at every pass.
std::int32_t DrawLapTime(Random& random, const RaceState& race, int car);

// Sorts the entries, taken in RunOrder, into grid order by a random
// qualifying lap each; equal times keep their order. Called by SetUpRace.
void RunQualifying(Random& random, RaceState& race);

// Resets the race state, runs qualifying and places every car on the grid.
// Called by the race loop before the first race and after every race.
void SetUpRace(const RacePorts& ports, RaceState& race);

}  // namespace korvix
