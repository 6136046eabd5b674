// Shared by the fuzz targets: a saver on the in-memory toolkit and the
// checks that stop a run with a finding.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "race/race_state.h"
#include "window/memory/memory_toolkit.h"

namespace korvix::fuzzing {

// A small screen: every frame is cheap and cars cross it in few frames.
inline MemoryOptions FuzzOptions(std::string arguments) {
  MemoryOptions options;
  options.screen_width = 320;
  options.screen_height = 240;
  options.assets_dir = ASSETS_DIR;
  options.arguments = std::move(arguments);
  return options;
}

// A finding: libFuzzer keeps the input that led here.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void Require(bool condition, const char* what) {
  if (!condition) Fail(what);
}

// "H:MM:SS:mmm", hours any number of digits.
inline bool IsClockText(const std::string& text) {
  if (text.size() < 11 || text.size() > 16) return false;
  const std::size_t colon = text.find(':');
  if (colon == 0 || colon == std::string::npos || text.size() - colon != 10) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool separator = i == colon || i == colon + 3 || i == colon + 6;
    if (separator ? text[i] != ':' : (text[i] < '0' || text[i] > '9')) return false;
  }
  return text[colon + 1] <= '5' && text[colon + 4] <= '5';
}

inline int ClockHours(const std::string& text) { return std::atoi(text.c_str()); }

// The race state's invariants, true in every frame of every race.
inline void CheckRace(const RaceState& race) {
  std::array<bool, kCarCount> seen{};
  for (int i = 0; i < kCarCount; ++i) {
    const std::int32_t c = race.RunOrder[i];
    Require(c >= 0 && c < kCarCount, "RunOrder entry out of range");
    Require(!seen[c], "RunOrder is not a permutation");
    seen[c] = true;
    Require(race.Cars[c].Sprite >= 0 && race.Cars[c].Sprite < 11, "sprite out of range");
    Require(race.CarRise[c] >= 0, "negative car rise");
  }
  for (int laps = 0; laps < kSlotCount; ++laps) {
    Require(race.LappedRow[laps] >= 0 && race.LappedRow[laps] < kCarCount + 1,
            "lapped row out of range");
  }
}

}  // namespace korvix::fuzzing
