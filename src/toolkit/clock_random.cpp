#include "toolkit/clock_random.h"

#include <cstdint>

namespace korvix {

void ClockSeededRandom::SeedFromClock() {
  const std::uint64_t ticks = clock_.FineTicks();
  generator_.seed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32) ^ clock_.TickCount()));
}

// The top 24 bits over 2^24: exact in a float, so never 1.0f.
float ClockSeededRandom::Next() {
  constexpr float kTwoToThe24 = 16777216.0f;
  return static_cast<float>(generator_() >> 8) / kTwoToThe24;
}

}  // namespace korvix
