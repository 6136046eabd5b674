// Text crosses this layer's edge here: UTF-8 in the core, UTF-16 for the
// system's W functions.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace korvix::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The window's text as the system holds it (a control's too).
std::wstring WindowText(HWND window);
// The same, read from the system's copy without the two messages to the
// window's procedure that WindowText sends: for a control of ours whose
// procedure keeps its text the default way, read every frame.
std::wstring StoredWindowText(HWND window);

}  // namespace korvix::win32
