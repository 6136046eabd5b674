#pragma once

#include "race/race_state.h"
#include "toolkit/toolkit.h"

namespace korvix {

// What the race window shows, decided once by start-up.
enum class LoopMode {
  kRace,         // full screen: races until the saver ends
  kPreviewCard,  // the preview pane's title card, watching its host
  kBlank,        // an unrecognised switch: the window stays black
};

// The frame loop. Called once by start-up after the window is shown. In a
// full-screen race it returns only when Running is false at the end of a
// frame; otherwise it makes one pass. `preview_pane` is watched in the
// preview card's pass.
void RaceLoop(Toolkit& toolkit, RaceState& race, LoopMode mode, WindowHandle preview_pane);

// The two halves of RaceLoop. The entry seeds the generator, sets up the
// race and, for a race, runs its start sequence and starts the clock; the
// frames follow until a frame ends with Running false.
void EnterRaceLoop(Toolkit& toolkit, RaceState& race, LoopMode mode);
void RunLoopFrames(Toolkit& toolkit, RaceState& race, LoopMode mode, WindowHandle preview_pane);

}  // namespace korvix
