// The roster and all race state that more than one routine touches. One
// RaceState lives in each saver object; nothing here is global.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korvix {

inline constexpr int kCarCount = 22;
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
  // By laps behind the leader: top tower row of that group.
  std::array<std::int16_t, kSlotCount> LappedRow{};

  std::int32_t BaseLapTime = 0;
  std::int32_t LeaderTime = 0;
  // A raw tick reading; race time is the wrap-safe difference to it.
  std::uint32_t RaceStartTick = 0;
  bool Running = false;
  std::int16_t RaceLap = 0;
  std::int16_t TotalLaps = 0;
};

// Milliseconds from `start` to `now` as a signed 32-bit count. Modular, so a
// race goes on seamlessly across the tick counter's sign change and wrap.
inline std::int32_t TicksSince(std::uint32_t start, std::uint32_t now) {
  return static_cast<std::int32_t>(now - start);
}

}  // namespace korvix
