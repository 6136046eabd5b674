// What holds in every frame of every race, shared by the long runs and the
// race's fuzz target. Each check returns the first broken rule, or nothing.
#pragma once

#include <array>
#include <cstdlib>
#include <string>

#include "platform/memory/memory_toolkit.h"
#include "race/race_state.h"
#include "window/race_window.h"

namespace korvix::race_invariants {

// "H:MM:SS:mmm", the hours in as many digits as they take.
inline bool IsClockText(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon == 0 || colon == std::string::npos || colon > 6 || text.size() != colon + 10) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool separator = i == colon || i == colon + 3 || i == colon + 6;
    if (separator ? text[i] != ':' : (text[i] < '0' || text[i] > '9')) return false;
  }
  return text[colon + 1] <= '5' && text[colon + 4] <= '5';
}

inline int ClockHours(const std::string& text) { return std::atoi(text.c_str()); }

inline std::string BrokenRaceRule(const RaceState& race, int window_height_pixels) {
  std::array<bool, kCarCount> seen{};
  for (int i = 0; i < kCarCount; ++i) {
    const std::int32_t c = race.RunOrder[i];
    if (c < 0 || c >= kCarCount) return "RunOrder holds an entry out of 0..21";
    if (seen[c]) return "RunOrder is not a permutation of 0..21";
    seen[c] = true;
    if (race.Cars[c].Sprite < 0 || race.Cars[c].Sprite >= kCarSpriteCount) {
      return "a car's sprite is out of range";
    }
    if (race.CarRise[c] < 0 || race.CarRise[c] > window_height_pixels + 102) {
      return "a car's rise is out of range";
    }
  }
  for (std::size_t laps = 0; laps < race.Tower.LappedRow.size(); ++laps) {
    if (race.Tower.LappedRow[laps] < 0 || race.Tower.LappedRow[laps] > kTowerRows) {
      return "a lapped group's row is out of range";
    }
  }
  return {};
}

// The race state, the tower's row per car and the clock text.
inline std::string BrokenFrameRule(const MemoryToolkit& toolkit, const RaceState& race) {
  std::string broken = BrokenRaceRule(race, toolkit.window_height_pixels());
  if (!broken.empty()) return broken;
  if (toolkit.rows(kList1).size() != static_cast<std::size_t>(kCarCount)) {
    return "the tower does not hold a row per car";
  }
  if (!IsClockText(toolkit.control(kLabel1).text)) {
    return "malformed clock text \"" + toolkit.control(kLabel1).text + "\"";
  }
  return {};
}

}  // namespace korvix::race_invariants
