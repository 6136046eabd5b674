// The race window Form1: its design, its controls, the blit and the unit
// conversions the race uses.
#pragma once

#include <cstdint>

#include "race/race_state.h"
#include "window/design.h"
#include "window/toolkit.h"

namespace korvix {

// Controls of Form1, by design id.
inline constexpr ControlId kLabel1 = 0;    // race clock
inline constexpr ControlId kLabel2 = 1;    // lap banner
inline constexpr ControlId kList1 = 2;     // timing tower
inline constexpr ControlId kPicture2 = 3;  // start light
inline constexpr int kCarSpriteCount = 11;
// Picture1(0) .. Picture1(10): the car sprites.
constexpr ControlId Picture1(int sprite) { return 4 + sprite; }

inline constexpr float kCarSpriteHeightPixels = 100.0f;
inline constexpr std::int32_t kStartLightSize = 40;

// Form1 as designed, before start-up changes it.
WindowDesign RaceWindowDesign();

// Lays the window out for a full-screen race and loads the roster. Called
// once, by start-up in full-screen mode, before the window covers the screen.
void PrepareRaceWindow(Toolkit& toolkit, RaceState& race);

// The window's height in pixels: its height in twips over the y factor.
float WindowHeightPixels(const Toolkit& toolkit);

// Copies car sprite `sprite` onto the window with its top-left at (x, y).
// The copy size is the picture's own HiMetric size, as the picture reports it.
void BlitCar(Toolkit& toolkit, int sprite, std::int32_t x, std::int32_t y);

// Copies the 40 x 40 start light onto the window at (x, y).
void BlitStartLight(Toolkit& toolkit, std::int32_t x, std::int32_t y);

}  // namespace korvix
