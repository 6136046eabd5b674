// Mouse buttons as the race window's handlers number them, read from the
// button messages of any of the saver's windows.
#pragma once

#include <windows.h>

namespace korvix::win32 {

// The button a WM_?BUTTONDOWN message presses; 0 for any other message.
inline int PressedButton(UINT message, WPARAM wparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      return 1;
    case WM_RBUTTONDOWN:
      return 2;
    case WM_MBUTTONDOWN:
      return 4;
    case WM_XBUTTONDOWN:
      return GET_XBUTTON_WPARAM(wparam) == XBUTTON1 ? 8 : 16;
  }
  return 0;
}

}  // namespace korvix::win32
