// The race's numbers, named once. The race routines, the race window, the
// tests and docs/ARCHITECTURE.md read them here; a rule changed here is
// changed everywhere. In the toolkit layer so that every layer above, and
// the backends, may read them.
#pragma once

#include <cstdint>

namespace korvix {

// ---- The field ---------------------------------------------------------------

// Eleven teams of two.
inline constexpr int kTeamCount = 11;
inline constexpr int kCarCount = 2 * kTeamCount;
// Laps of one race; the race ends once the leader has passed kRaceLaps + 1.
inline constexpr std::int16_t kRaceLaps = 50;

// ---- The sprites -------------------------------------------------------------

// One car sprite a team.
inline constexpr int kCarSpriteCount = kTeamCount;
inline constexpr int kCarSpriteWidthPixels = 45;
inline constexpr int kCarSpriteHeightPixels = 100;
// The start light is square.
inline constexpr int kStartLightSize = 40;

// ---- A race frame ------------------------------------------------------------

// Pixels a car in view climbs each frame, whatever the frame rate.
inline constexpr std::int16_t kRisePerFrame = 2;
// The race clock's last hour: past it the loop stops.
inline constexpr std::int32_t kLastClockHour = 59;

// ---- Lap times and the grid --------------------------------------------------

inline constexpr std::int32_t kBaseLapTime = 70000;
// Each pace point drawn takes this much off a lap.
inline constexpr std::int32_t kMsPerPacePoint = 100;
// Each grid slot's start lap is this much longer than the one ahead.
inline constexpr std::int32_t kStartLapStepMs = 500;
// The pole's top row stands this far above the bottom edge, every later slot
// kSlotPitchPixels lower; slots out of view start kStartStepMs apart.
inline constexpr int kPoleTopPixels = 400;
inline constexpr int kSlotPitchPixels = 200;
inline constexpr int kStartStepMs = 150;

// ---- The start lights --------------------------------------------------------

inline constexpr int kStartLightCount = 5;
// Each light comes on for a second of its own, the first after one second.
inline constexpr std::int32_t kLightPhaseMs = 1000;
// All five have had their second: lights out, the race starts.
inline constexpr std::int32_t kLightsOutMs = (kStartLightCount + 1) * kLightPhaseMs;
// The lights' top row, in window pixels.
inline constexpr int kLightTopPixels = 50;

}  // namespace korvix
