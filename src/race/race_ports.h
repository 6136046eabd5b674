// The ports the race routines ask for, taken from the saver's.
#pragma once

#include "toolkit/ports.h"

namespace korvix {

struct RacePorts {
  RaceView& view;
  Screen& screen;
  Clock& clock;
  Random& random;
  Host& host;
};

inline RacePorts RacePortsOf(const Ports& ports) {
  return {ports.view, ports.screen, ports.clock, ports.random, ports.host};
}

}  // namespace korvix
