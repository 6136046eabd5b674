// Window classes whose messages go to a C++ object. The object's address
// travels in CreateWindowExW's last argument and stays in GWLP_USERDATA, so
// nothing lives in globals.
#pragma once

#include <windows.h>

namespace korvix::win32 {

// The window procedure for a class whose windows belong to an `Owner` with
// `LRESULT HandleMessage(HWND, UINT, WPARAM, LPARAM)`.
template <typename Owner>
LRESULT CALLBACK RouteToOwner(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE (WM_GETMINMAXINFO) have no owner yet.
  if (owner == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return owner->HandleMessage(window, message, wparam, lparam);
}

// A class whose windows route their messages to an `Owner`, with the arrow
// cursor; the caller adds what else its windows need.
template <typename Owner>
WNDCLASSEXW OwnedWindowClass(HINSTANCE instance, const wchar_t* name) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &RouteToOwner<Owner>;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = name;
  return window_class;
}

// Registers `window_class` unless this process already has; true if the
// class exists afterwards.
bool EnsureClassRegistered(const WNDCLASSEXW& window_class);

// One of our icon resources at the system's size for `which` (SM_CXICON or
// SM_CXSMICON). Shared: the system owns it.
HICON LoadIconResource(HINSTANCE instance, int id, int which);

}  // namespace korvix::win32
