#pragma once

#include <cstdint>

#include "race/race_ports.h"
#include "race/race_state.h"

namespace korvix {

// The five start lights over six seconds, one pass per frame.
class StartSequence {
 public:
  // Zeroes the clock, lists the grid and reads the start tick. Called by the
  // race loop after every SetUpRace of a full-screen race.
  void Begin(const RacePorts& ports, const RaceState& race);
  // One pass: the light of the second it falls in, then the grid cars; past
  // six seconds the window is repainted first and the pass is the last.
  // Called by the race loop once per frame from Begin on, until it returns
  // true.
  bool Pass(const RacePorts& ports, const RaceState& race);

 private:
  std::uint32_t t0_ = 0;
};

}  // namespace korvix
