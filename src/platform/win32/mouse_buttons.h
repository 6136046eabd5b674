// Mouse buttons in the toolkit's terms, read from the button messages of
// any of the saver's windows.
#pragma once

#include <windows.h>

#include "toolkit/input.h"

namespace korvix::win32 {

// The button a WM_?BUTTONDOWN or WM_?BUTTONUP message names.
inline Button ButtonOf(UINT message, WPARAM wparam) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return Button::kLeft;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      return Button::kRight;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return Button::kMiddle;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONUP:
      return GET_XBUTTON_WPARAM(wparam) == XBUTTON1 ? Button::kBack : Button::kForward;
  }
  return Button::kOther;
}

}  // namespace korvix::win32
