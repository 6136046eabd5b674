// X input in the toolkit's terms, for the race window and the cover
// windows alike.
#pragma once

#include <X11/Xlib.h>

#include "toolkit/input.h"

namespace korvix::x11 {

// X numbers the wheel as buttons 4 to 7: none of them is a button that
// counts.
Button ButtonOf(unsigned int x_button);
InputEvent ButtonEventOf(const XButtonEvent& button, bool pressed);

// The key's symbol, and its character when it has one.
InputEvent KeyDownOf(XKeyEvent key);

}  // namespace korvix::x11
