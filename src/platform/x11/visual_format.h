// Which visual the race draws with. Its pixels are packed with the visual's
// colour masks, so only TrueColor and DirectColor visuals can show it: the
// default visual where it is one of those; else the deepest TrueColor one
// without alpha, at any depth (8 included); else a DirectColor one. A
// DirectColor visual is used only through a colour map of our own holding
// a linear ramp, since the default one may hold anything. Where the screen
// has none, the program says what it looked for and ends.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/x11/pixmap_upload.h"

namespace korvix::x11 {

bool DrawsInColour(const Visual* visual);
// "PseudoColor", "TrueColor", ...
std::string VisualClassName(const Visual* visual);

// What the choice needs to know of a visual the screen offers.
struct VisualFacts {
  int visual_class = 0;  // TrueColor, DirectColor, ...
  int depth = 0;
  unsigned long red_mask = 0;
  unsigned long green_mask = 0;
  unsigned long blue_mask = 0;
};

// The index in `offered` of the visual a window of our own takes, or -1.
// A 32-bit visual of 24 colour bits carries alpha: its alpha would stay 0,
// and a compositing manager would show the race as transparent.
int PickVisual(const std::vector<VisualFacts>& offered, int default_index);

// The visual above on `screen`; nullptr when the screen has none.
Visual* OwnWindowVisual(Display* display, int screen, int* depth);

// The format of a window of our own: the default visual and colour map, or
// the visual above with a new colour map (`created` set). Nothing when the
// screen has no colour visual, or a DirectColor map would not take its ramp.
std::optional<PixelFormat> OwnWindowFormat(Display* display, int screen, Window root,
                                           bool* created);

// Why no window of our own can draw: what was looked for, and what the
// screen's default visual is.
std::string NoColourVisualMessage(Display* display, int screen);

}  // namespace korvix::x11
