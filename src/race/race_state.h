// The roster and all race state that more than one routine touches. One
// RaceState lives in each saver object; nothing here is global. Only the
// routines of race/ write it; the layers above read it, and change it only
// through the named functions at the end of this file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "toolkit/race_constants.h"
#include "window/timing_tower.h"

namespace korvix {

// Every array has room for one index past the race's 0..21; nothing writes it.
inline constexpr int kSlotCount = kCarCount + 1;

struct CarEntry {
  std::string EntryLabel;
  std::int16_t Sprite = 0;
  std::int16_t LapsDone = 0;
  std::int32_t LapTime = 0;
  std::int32_t LapStart = 0;
  std::int16_t ScreenX = 0;
  std::int16_t Pace = 0;
};

struct RaceState {
  // By entry number.
  std::array<CarEntry, kSlotCount> Cars{};
  // By running position: the entry number in that position, 0 = leader.
  std::array<std::int32_t, kSlotCount> RunOrder{};
  // By entry number: pixels the sprite's top edge stands above the bottom edge.
  std::array<std::int16_t, kSlotCount> CarRise{};
  // The tower's laps-down bookkeeping, reset at every race set-up.
  TimingTower Tower;

  std::int32_t BaseLapTime = 0;
  std::int32_t LeaderTime = 0;
  // A raw tick reading; race time is the wrap-safe difference to it.
  std::uint32_t RaceStartTick = 0;
  bool Running = false;
  std::int16_t RaceLap = 0;
  std::int16_t TotalLaps = 0;
};

// The frame loop goes on. Called by start-up, full-screen mode only.
inline void StartRunning(RaceState& race) { race.Running = true; }
// The frame loop stops after its current frame. Called by every dismissal.
inline void StopRunning(RaceState& race) { race.Running = false; }

// Milliseconds from `start` to `now` as a signed 32-bit count. Modular, so a
// race goes on seamlessly across the tick counter's sign change and wrap.
inline std::int32_t TicksSince(std::uint32_t start, std::uint32_t now) {
  return static_cast<std::int32_t>(now - start);
}

}  // namespace korvix
