// Team colours, kept as data so the painter stays livery-agnostic.
#pragma once

#include <array>

#include "bmp.h"

namespace korvix::art {

// Where the secondary and accent colours go on the bodywork.
enum class Pattern {
  Solid,         // accent only on the wing tips
  NoseTip,       // secondary nose cone
  CentreStripe,  // secondary stripe along the spine
  TwinStripes,   // secondary pinstripes either side of an accent spine
  SidepodFlash,  // secondary rear sidepods behind an accent line
  RearHalf,      // secondary engine cover and rear sidepods
  Tricolour,     // secondary nose and front sidepods, accent spine
};

struct Livery {
  Rgb primary;
  Rgb secondary;
  Rgb accent;
  Rgb helmet;
  Pattern pattern;
};

constexpr int teamCount = 11;

// Primaries are spread far apart in colour so no two teams share a dominant colour;
// the blues differ in brightness and the white-based teams by pattern.
inline std::array<Livery, teamCount> teamLiveries() {
  return {{
      {{220, 24, 24}, {28, 28, 30}, {255, 214, 0}, {255, 214, 0}, Pattern::Solid},
      {{162, 168, 178}, {26, 26, 30}, {0, 196, 176}, {236, 236, 240}, Pattern::SidepodFlash},
      {{150, 12, 52}, {244, 244, 246}, {28, 60, 176}, {28, 60, 176}, Pattern::Tricolour},
      {{124, 192, 244}, {246, 246, 250}, {18, 34, 84}, {255, 112, 168}, Pattern::NoseTip},
      {{255, 196, 0}, {28, 28, 30}, {255, 120, 0}, {255, 120, 0}, Pattern::RearHalf},
      {{244, 244, 246}, {22, 96, 214}, {12, 34, 104}, {22, 96, 214}, Pattern::CentreStripe},
      {{34, 50, 136}, {244, 244, 246}, {222, 30, 40}, {222, 30, 40}, Pattern::TwinStripes},
      {{216, 186, 132}, {20, 34, 92}, {176, 138, 70}, {20, 34, 92}, Pattern::SidepodFlash},
      {{14, 20, 72}, {30, 42, 110}, {212, 172, 48}, {212, 172, 48}, Pattern::Solid},
      {{255, 118, 12}, {244, 244, 246}, {28, 28, 30}, {244, 244, 246}, Pattern::SidepodFlash},
      {{20, 88, 222}, {120, 200, 255}, {255, 214, 0}, {244, 244, 246}, Pattern::CentreStripe},
  }};
}

}  // namespace korvix::art
