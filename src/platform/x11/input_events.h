// X input as the race window's handlers take it, for the race window and
// the cover windows alike.
#pragma once

#include <X11/Xlib.h>

#include "toolkit/saver_core.h"

namespace korvix::x11 {

// The handlers' number of an X button; 0 for the wheel (X numbers it as
// buttons 4 to 7; a wheel turn is no button press).
int HandlerButton(unsigned int x_button);

// OnKeyDown with the key's symbol, then OnKeyPress with its character when
// it has one.
void DeliverKey(XKeyEvent key, RaceWindowEvents& events);

inline constexpr int kLeftHandlerButton = 1;

}  // namespace korvix::x11
