// Shared by the fuzz targets: a saver on the in-memory toolkit and the
// checks that stop a run with a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/memory/memory_toolkit.h"
#include "race/race_state.h"

namespace korvix::fuzzing {

// A small, low screen: every frame is cheap and a car crosses it in 70
// frames, so that an input can reach a race's later laps.
inline MemoryOptions FuzzOptions(std::string arguments) {
  MemoryOptions options;
  options.screen_width = 320;
  options.screen_height = 40;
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

}  // namespace korvix::fuzzing
