#pragma once

#include "race/race_state.h"
#include "shell/startup_values.h"
#include "window/toolkit.h"

namespace korvix {

// The frame loop. Called once by start-up after the window is shown. In a
// full-screen race it returns only when Running is false at the end of a
// frame; in the preview and under an unknown switch it makes one pass.
void RaceLoop(Toolkit& toolkit, RaceState& race, const StartupValues& startup);

}  // namespace korvix
