// System calls.
#include "window/win32/win32_toolkit.h"

#include "window/win32/handles.h"
#include "window/win32/text.h"

namespace korvix::win32 {

WindowHandle Win32Toolkit::FindTopLevelWindow(std::string_view title) const {
  return ToWindowHandle(FindWindowW(nullptr, Widen(title).c_str()));
}

bool Win32Toolkit::IsWindow(WindowHandle window) const {
  return window != 0 && ::IsWindow(ToHwnd(window)) != FALSE;
}

int Win32Toolkit::ShowCursor(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

void Win32Toolkit::SetTopmost(WindowHandle window) {
  SetWindowPos(ToHwnd(window), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void Win32Toolkit::GetWindowRect(WindowHandle window, PixelRect& rect) const {
  RECT found;
  if (!::GetWindowRect(ToHwnd(window), &found)) return;
  rect = {found.left, found.top, found.right, found.bottom};
}

// A popup given a parent is still drawn as a top-level window; as a real
// child it lives in the parent's client area and is destroyed with it.
void Win32Toolkit::SetParent(WindowHandle child, WindowHandle parent) {
  HWND child_window = ToHwnd(child);
  const LONG_PTR style = GetWindowLongPtrW(child_window, GWL_STYLE);
  SetWindowLongPtrW(child_window, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
  ::SetParent(child_window, ToHwnd(parent));
}

void Win32Toolkit::BringWindowToTop(WindowHandle window) {
  if (window != 0) ::BringWindowToTop(ToHwnd(window));
}

void Win32Toolkit::BitBlt(SurfaceHandle destination, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, SurfaceHandle source) {
  ::BitBlt(ToHdc(destination), x, y, width, height, ToHdc(source), 0, 0, SRCCOPY);
}

std::uint32_t Win32Toolkit::TickCount() const { return GetTickCount(); }

}  // namespace korvix::win32
