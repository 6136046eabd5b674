// Full-screen mode covers every monitor: the race on the primary one, a black
// cover window over each of the others.
#pragma once

#include <vector>

#include "toolkit/ports.h"

namespace korvix {

// The places of the cover windows: every monitor but the primary one, in the
// order given. A monitor with no area, one lying exactly on the primary one
// (a mirrored display) and a repeat of a listed place get no cover, so that
// nothing is laid over the race. Without a marked primary, the monitor at
// the origin counts as primary.
std::vector<PixelRect> CoverPlaces(const std::vector<MonitorArea>& monitors);

// Lays the cover windows out for the monitors the screen reports now.
// Called by full-screen start-up and by each display change.
void CoverOtherMonitors(Screen& screen);

// Closes every cover window. Called by each ending of the saver.
void CloseCoverWindows(Screen& screen);

}  // namespace korvix
