// The core's integer window handles and the system's typed ones.
#pragma once

#include <windows.h>

#include <cstdint>

#include "toolkit/ports.h"

namespace korvix::win32 {

// A window handle has 32 significant bits, sign-extended to pointer width:
// a value read from a command line as unsigned names the same window.
inline HWND ToHwnd(WindowHandle handle) {
  const auto significant = static_cast<std::int32_t>(static_cast<std::uint32_t>(handle));
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(significant));
}

inline WindowHandle ToWindowHandle(HWND window) {
  return static_cast<WindowHandle>(reinterpret_cast<std::intptr_t>(window));
}

}  // namespace korvix::win32
