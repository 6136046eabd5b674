// The race's one generator on a real system, seeded from the platform's
// finest clock. Every real backend uses this one; the in-memory toolkit
// scripts its numbers instead.
#pragma once

#include <random>

#include "toolkit/ports.h"

namespace korvix {

class ClockSeededRandom final : public Random {
 public:
  explicit ClockSeededRandom(const Clock& clock) : clock_(clock) {}

  void SeedFromClock() override;
  float Next() override;

 private:
  const Clock& clock_;
  std::mt19937 generator_;
};

}  // namespace korvix
