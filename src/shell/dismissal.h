#pragma once

#include <cstdint>

#include "race/race_state.h"
#include "shell/startup_values.h"
#include "toolkit/ports.h"

namespace korvix {

// The one pointer state of the saver, in screen pixels: the race window and
// the cover windows report to it alike, so a pointer crossing from one
// monitor to another is judged as one movement.
struct PointerState {
  bool PointerSeen = false;
  std::int32_t LastPointerX = 0;
  std::int32_t LastPointerY = 0;
};

struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// A point of the race window's client area, given in twips, in screen
// pixels. The toolkit's twips come from whole pixels, so rounding gives
// those pixels back exactly.
ScreenPoint RaceWindowPointOnScreen(const Screen& screen, const RaceView& view, float x_twips,
                                    float y_twips);

// Clears Running; outside preview mode closes the cover windows, shows the
// pointer and answers kEndNow. Called by every dismissal handler.
Verdict EndSaver(const Ports& ports, RaceState& race, const StartupValues& startup);

// Ends the saver on a real movement: both coordinates changed since the
// last pointer event. The first event only arms the rule.
Verdict ApplyPointerRule(const Ports& ports, RaceState& race, const StartupValues& startup,
                         PointerState& pointer, ScreenPoint point);

// A click on the preview ends the program, which closes the window and
// leaves the pane empty; elsewhere nothing.
Verdict PreviewClick(RaceState& race, const StartupValues& startup);

}  // namespace korvix
