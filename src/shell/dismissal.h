#pragma once

#include "race/race_state.h"
#include "shell/startup_values.h"
#include "window/toolkit.h"

namespace korvix {

// Pointer fields of the race window.
struct PointerState {
  bool PointerSeen = false;
  float LastPointerX = 0.0f;
  float LastPointerY = 0.0f;
};

// Clears Running; outside preview mode restores the cursor and ends the
// program. Called by every dismissal handler.
void EndSaver(Toolkit& toolkit, RaceState& race, const StartupValues& startup);

// Ends the saver on a real movement: both coordinates changed since the
// last pointer event. The first event only arms the rule.
void ApplyPointerRule(Toolkit& toolkit, RaceState& race, const StartupValues& startup,
                      PointerState& pointer, float x, float y);

// A click on the preview unloads it and ends the program; elsewhere nothing.
void PreviewClick(Toolkit& toolkit, RaceState& race, const StartupValues& startup);

}  // namespace korvix
