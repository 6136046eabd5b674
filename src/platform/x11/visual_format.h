// Which visual the race draws with. Its pixels are packed with the visual's
// colour masks, so only TrueColor and DirectColor visuals can show it; on a
// screen whose default visual is another kind (an 8-bit PseudoColor one),
// a window of our own takes a TrueColor visual of the screen with a colour
// map of its own, and where the screen has none the program says so and
// ends.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "platform/x11/pixmap_upload.h"

namespace korvix::x11 {

bool DrawsInColour(const Visual* visual);
// "PseudoColor", "TrueColor", ...
std::string VisualClassName(const Visual* visual);

// A colour visual for a window of our own on `screen`: the default one, or
// the deepest TrueColor one; nullptr when the screen has none.
Visual* OwnWindowVisual(Display* display, int screen, int* depth);

// The format of a window of our own: the default visual and colour map, or
// the visual above with a new colour map (`created` set). Nothing when the
// screen has no colour visual.
std::optional<PixelFormat> OwnWindowFormat(Display* display, int screen, Window root,
                                           bool* created);

}  // namespace korvix::x11
