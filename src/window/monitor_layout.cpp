/*
 * Picks the rectangles for the cover windows and hands them to the screen. PrimaryOf settles which
 * monitor stays uncovered, CoverPlaces filters the remaining ones, and the screen gets the
 * finished list in one call. Closing takes the same path with an empty list, and no state is kept
 * here between calls.
 */
#include "window/monitor_layout.h"

#include <algorithm>

namespace korvix {
namespace {

bool SameRect(const PixelRect& a, const PixelRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool HasArea(const PixelRect& rect) { return rect.right > rect.left && rect.bottom > rect.top; }

// The right and bottom edges are exclusive, so a monitor spanning x = -1920..0 does not hold the
// origin.
bool HoldsOrigin(const PixelRect& rect) {
  return rect.left <= 0 && rect.top <= 0 && rect.right > 0 && rect.bottom > 0;
}

const MonitorArea* PrimaryOf(const std::vector<MonitorArea>& monitors) {
  const auto marked = std::find_if(monitors.begin(), monitors.end(),
                                   [](const MonitorArea& monitor) { return monitor.primary; });
  // The result points into the caller's vector, which lets CoverPlaces recognise the primary by
  // its address.
  if (marked != monitors.end()) return &*marked;
  const auto at_origin =
      std::find_if(monitors.begin(), monitors.end(),
                   [](const MonitorArea& monitor) { return HoldsOrigin(monitor.rect); });
  return at_origin != monitors.end() ? &*at_origin : nullptr;
}

}  // namespace

std::vector<PixelRect> CoverPlaces(const std::vector<MonitorArea>& monitors) {
  const MonitorArea* primary = PrimaryOf(monitors);
  std::vector<PixelRect> places;
  for (const MonitorArea& monitor : monitors) {
    // With no primary found the pointer is null and matches no element, so no monitor is spared as
    // primary.
    if (&monitor == primary || !HasArea(monitor.rect)) continue;
    if (primary != nullptr && SameRect(monitor.rect, primary->rect)) continue;
    const bool listed = std::any_of(places.begin(), places.end(), [&](const PixelRect& place) {
      return SameRect(place, monitor.rect);
    });
    if (!listed) places.push_back(monitor.rect);
  }
  return places;
}

void CoverOtherMonitors(Screen& screen) { screen.CoverMonitors(CoverPlaces(screen.Monitors())); }

void CloseCoverWindows(Screen& screen) { screen.CoverMonitors({}); }

}  // namespace korvix
