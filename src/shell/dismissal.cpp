#include "shell/dismissal.h"

#include <cmath>

#include "window/monitor_layout.h"

namespace korvix {

ScreenPoint RaceWindowPointOnScreen(const Toolkit& toolkit, float x_twips, float y_twips) {
  const TwipScale scale = toolkit.ScreenTwipScale();
  const TwipRect window = toolkit.Placement();
  const auto pixels = [](float twips, float twips_per_pixel) {
    return static_cast<std::int32_t>(std::lround(double{twips} / twips_per_pixel));
  };
  return {pixels(window.left, scale.x) + pixels(x_twips, scale.x),
          pixels(window.top, scale.y) + pixels(y_twips, scale.y)};
}

void EndSaver(Toolkit& toolkit, RaceState& race, const StartupValues& startup) {
  StopRunning(race);
  if (startup.IsPreview()) return;
  CloseCoverWindows(toolkit);
  // The cursor may have been hidden more than once; show it until it counts.
  while (toolkit.ShowCursor(true) < 0) {
  }
  toolkit.EndProgram();
}

void ApplyPointerRule(Toolkit& toolkit, RaceState& race, const StartupValues& startup,
                      PointerState& pointer, ScreenPoint point) {
  // Showing a window under the pointer sends a move; only a later move that
  // changes both coordinates is the user's.
  if (pointer.PointerSeen && point.x != pointer.LastPointerX && point.y != pointer.LastPointerY) {
    EndSaver(toolkit, race, startup);
  }
  pointer.LastPointerX = point.x;
  pointer.LastPointerY = point.y;
  pointer.PointerSeen = true;
}

void PreviewClick(Toolkit& toolkit, RaceState& race, const StartupValues& startup) {
  if (!startup.IsPreview()) return;
  StopRunning(race);
  // Ending the program closes the window and leaves the pane empty.
  toolkit.EndProgram();
}

}  // namespace korvix
