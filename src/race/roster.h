#pragma once

#include "race/race_state.h"

namespace korvix {

// Fills EntryLabel, Sprite and Pace of entries 0..21; nothing else. Called
// once, while the race window is prepared for a full-screen race.
void LoadRoster(RaceState& race);

// Writes the fixed entry order into RunOrder(0..21). Called at every race
// set-up, just before qualifying takes the entries in that order.
void SetEntryOrder(RaceState& race);

}  // namespace korvix
