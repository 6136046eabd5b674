/*
 * Registers a window class only when its instance and name are not yet known, leaving a class
 * found that way as it stands, and loads square icons sized by a system metric.
 */
#include "platform/win32/window_class.h"

namespace korvix::win32 {

bool EnsureClassRegistered(const WNDCLASSEXW& window_class) {
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(window_class.hInstance, window_class.lpszClassName, &existing)) return true;
  return RegisterClassExW(&window_class) != 0;
}

HICON LoadIconResource(HINSTANCE instance, int id, int which) {
  const int size = GetSystemMetrics(which);
  return static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_SHARED));
}

}  // namespace korvix::win32
