// ShowCursor keeps a display count: the cursor shows while it is 0 or
// more, and each call moves it by one. Hiding and showing the pointer is
// therefore a loop until the count says so. Kept free of <windows.h> so that
// the rule can be tested on any host.
#pragma once

namespace korvix::win32 {

// `show_cursor(bool)` calls ShowCursor and returns the new count.
template <typename ShowCursorCall>
void HideCursorFully(ShowCursorCall show_cursor) {
  while (show_cursor(false) >= 0) {
  }
}

// The cursor may have been hidden more than once; show it until it counts.
template <typename ShowCursorCall>
void ShowCursorAgain(ShowCursorCall show_cursor) {
  while (show_cursor(true) < 0) {
  }
}

}  // namespace korvix::win32
