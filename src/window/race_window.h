// The race window Form1: its design, its captions, its controls, the blit and
// the unit conversions the race uses.
#pragma once

#include <cstdint>

#include "toolkit/design.h"
#include "toolkit/ports.h"
#include "toolkit/race_constants.h"

namespace korvix {

// The race window's captions. A top-level window titled kSaverCaption is how
// every start finds a running full-screen saver.
inline constexpr char kSaverCaption[] = "Korvixｽｸﾘｰﾝｾｰﾊﾞ";
inline constexpr char kPreviewCaption[] = "Korvixﾌﾟﾚﾋﾞｭｰ";

// Controls of Form1, by design id.
inline constexpr ControlId kLabel1 = 0;    // race clock
inline constexpr ControlId kLabel2 = 1;    // lap banner
inline constexpr ControlId kList1 = 2;     // timing tower
inline constexpr ControlId kPicture2 = 3;  // start light
// Picture1(0) .. Picture1(10): the car sprites.
constexpr ControlId Picture1(int sprite) { return 4 + sprite; }

// A car whose top row is this high above the window has left it completely.
inline constexpr std::int32_t kOutOfViewAbove = -kCarSpriteHeightPixels;

// Form1 as designed, before start-up changes it.
WindowDesign RaceWindowDesign();

// Seeds the random generator and lays the window's texts out for a
// full-screen race. Called once, by start-up in full-screen mode, before
// the window covers the screen.
void PrepareRaceWindow(RaceView& view, Random& random);

// The window's height in pixels: its height in twips over the y factor.
float WindowHeightPixels(const RaceView& view, const Screen& screen);

// The top row, in window pixels, of a car sprite standing `rise` pixels above
// the bottom edge of a window `height_twips` high; not rounded.
float CarTopRow(float height_twips, std::int16_t rise, float scale_y);

// Copies car sprite `sprite` onto the window with its top-left at (x, y).
void BlitCar(RaceView& view, int sprite, std::int32_t x, std::int32_t y);

// Copies the 40 x 40 start light onto the window at (x, y).
void BlitStartLight(RaceView& view, std::int32_t x, std::int32_t y);

// A full-screen instance shows by its caption once it is up, and by its
// mark from its first moment on. Asked by start-up, the preview's frame and
// the idle preview's watch.
bool FullScreenInstanceRunning(const Host& host);

}  // namespace korvix
