// Colour arithmetic for the fixed upper-left light.
#pragma once

#include <algorithm>

#include "bmp.h"

namespace korvix::art {

inline std::uint8_t channelMix(std::uint8_t from, std::uint8_t to, double amount) {
  return static_cast<std::uint8_t>(std::clamp(from + (to - from) * amount + 0.5, 0.0, 255.0));
}

inline Rgb mix(Rgb from, Rgb to, double amount) {
  return {channelMix(from.r, to.r, amount), channelMix(from.g, to.g, amount),
          channelMix(from.b, to.b, amount)};
}

inline Rgb lighten(Rgb colour, double amount) { return mix(colour, Rgb{255, 255, 255}, amount); }

// Never returns pure black: black is reserved for the background.
inline Rgb darken(Rgb colour, double amount) {
  const Rgb dark = mix(colour, Rgb{}, amount);
  return dark.isBlack() ? Rgb{1, 1, 1} : dark;
}

inline Rgb grey(std::uint8_t level) { return {level, level, level}; }

}  // namespace korvix::art
