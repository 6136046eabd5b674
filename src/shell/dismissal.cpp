#include "shell/dismissal.h"

namespace korvix {

void EndSaver(Toolkit& toolkit, RaceState& race, const StartupValues& startup) {
  StopRunning(race);
  if (startup.IsPreview()) return;
  // The cursor may have been hidden more than once; show it until it counts.
  while (toolkit.ShowCursor(true) < 0) {
  }
  toolkit.EndProgram();
}

void ApplyPointerRule(Toolkit& toolkit, RaceState& race, const StartupValues& startup,
                      PointerState& pointer, float x, float y) {
  // Showing a window under the pointer sends a move; only a later move that
  // changes both coordinates is the user's.
  if (pointer.PointerSeen && x != pointer.LastPointerX && y != pointer.LastPointerY) {
    EndSaver(toolkit, race, startup);
  }
  pointer.LastPointerX = x;
  pointer.LastPointerY = y;
  pointer.PointerSeen = true;
}

void PreviewClick(Toolkit& toolkit, RaceState& race, const StartupValues& startup) {
  if (!startup.IsPreview()) return;
  StopRunning(race);
  // Ending the program closes the window and leaves the pane empty.
  toolkit.EndProgram();
}

}  // namespace korvix
