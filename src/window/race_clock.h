#pragma once

#include <cstdint>
#include <string>

#include "toolkit/ports.h"

namespace korvix {

inline constexpr char kClockZeroText[] = "0:00:00:000";

// H:MM:SS:mmm, hours unpadded.
std::string RaceClockText(std::int16_t Hours, std::int16_t Minutes, std::int16_t Seconds,
                          std::int16_t Milliseconds);

// Writes the clock text into the clock label. Called once per race frame.
void ShowRaceClock(RaceView& view, std::int16_t Hours, std::int16_t Minutes, std::int16_t Seconds,
                   std::int16_t Milliseconds);

}  // namespace korvix
