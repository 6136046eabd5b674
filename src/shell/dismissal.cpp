/*
 * Decides when user input ends the saver. Pointer events from the race window are first converted
 * to screen pixels, so they share one coordinate system with those of the cover windows; a real
 * movement then takes the same exit as a key press.
 */
#include "shell/dismissal.h"

#include <cmath>

#include "window/monitor_layout.h"

namespace korvix {

ScreenPoint RaceWindowPointOnScreen(const Screen& screen, const RaceView& view, float x_twips,
                                    float y_twips) {
  const TwipScale scale = screen.TwipsPerPixel();
  const TwipRect window = view.Placement();
  const auto pixels = [](float twips, float twips_per_pixel) {
    return static_cast<std::int32_t>(std::lround(double{twips} / twips_per_pixel));
  };
  return {pixels(window.left, scale.x) + pixels(x_twips, scale.x),
          pixels(window.top, scale.y) + pixels(y_twips, scale.y)};
}

Verdict EndSaver(const Ports& ports, RaceState& race, const StartupValues& startup) {
  // Cleared before the preview test, so Running goes false in preview mode too, although the
  // program goes on there.
  StopRunning(race);
  if (startup.IsPreview()) return Verdict::kGoOn;
  CloseCoverWindows(ports.screen);
  ports.pointer.ShowPointer(true);
  return Verdict::kEndNow;
}

Verdict ApplyPointerRule(const Ports& ports, RaceState& race, const StartupValues& startup,
                         PointerState& pointer, ScreenPoint point) {
  // Showing a window under the pointer sends a move; only a later move that
  // changes both coordinates is the user's.
  const bool moved =
      pointer.PointerSeen && point.x != pointer.LastPointerX && point.y != pointer.LastPointerY;
  // Stored after the comparison and on every event, even one that does not count. From (100,100),
  // a move to (101,100) is only remembered; (102,101) then differs in both coordinates and ends
  // the saver.
  pointer.LastPointerX = point.x;
  pointer.LastPointerY = point.y;
  pointer.PointerSeen = true;
  return moved ? EndSaver(ports, race, startup) : Verdict::kGoOn;
}

Verdict PreviewClick(RaceState& race, const StartupValues& startup) {
  if (!startup.IsPreview()) return Verdict::kGoOn;
  StopRunning(race);
  return Verdict::kEndNow;
}

}  // namespace korvix
