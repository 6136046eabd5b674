#include "platform/win32/cover_windows.h"

#include <algorithm>

#include "platform/win32/child_controls.h"
#include "platform/win32/keys.h"
#include "platform/win32/mouse_buttons.h"
#include "platform/win32/window_class.h"

namespace korvix::win32 {
namespace {

constexpr wchar_t kCoverWindowClass[] = L"KorvixCoverWindow";

// Above the race window's z-order level, never active: the keyboard stays
// with the race window, and the taskbar never lists a tool window.
constexpr DWORD kCoverExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
constexpr UINT kMoveFlags = SWP_NOACTIVATE | SWP_SHOWWINDOW;

}  // namespace

CoverWindows::CoverWindows(HINSTANCE instance, RaceWindowEvents& events)
    : instance_(instance), events_(events) {}

CoverWindows::~CoverWindows() {
  while (!windows_.empty()) CloseLast();
}

bool CoverWindows::RegisterClassOnce() {
  if (class_registered_) return true;
  WNDCLASSEXW window_class = OwnedWindowClass<CoverWindows>(instance_, kCoverWindowClass);
  // No cursor of its own: the hidden cursor stays hidden over the cover.
  window_class.hCursor = nullptr;
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  class_registered_ = EnsureClassRegistered(window_class);
  return class_registered_;
}

void CoverWindows::Place(const std::vector<PixelRect>& places) {
  while (windows_.size() > places.size()) CloseLast();
  for (std::size_t i = 0; i < places.size(); ++i) {
    const PixelRect& place = places[i];
    if (i < windows_.size()) {
      SetWindowPos(windows_[i], HWND_TOPMOST, place.left, place.top, place.right - place.left,
                   place.bottom - place.top, kMoveFlags);
    } else if (HWND window = Open(place)) {
      windows_.push_back(window);
    }
  }
}

// Untitled, so that no title lookup finds a cover instead of the race window.
HWND CoverWindows::Open(const PixelRect& place) {
  if (!RegisterClassOnce()) return nullptr;
  HWND window = CreateWindowExW(kCoverExStyle, kCoverWindowClass, L"", WS_POPUP, place.left,
                                place.top, place.right - place.left, place.bottom - place.top,
                                nullptr, nullptr, instance_, this);
  if (window == nullptr) return nullptr;
  ::ShowWindow(window, SW_SHOWNOACTIVATE);
  UpdateWindow(window);
  return window;
}

// Off the screen at once, forgotten, and destroyed when the queue reaches
// the close posted to it (the system's default closing), not here: the
// saver closes its covers as it ends, and destroying a full-screen window
// first hides it, which Wine holds for seconds without a window manager.
// Ending, the process tears it down first.
void CoverWindows::CloseLast() {
  HWND window = windows_.back();
  windows_.pop_back();
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  TakeOffScreen(window);
  PostMessageW(window, WM_CLOSE, 0, 0);
}

LRESULT CoverWindows::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KEYDOWN:
      input_.Handle(KeyDownEvent(KeyOfVirtualKey(wparam), 0));
      return 0;
    case WM_SYSKEYDOWN:
      input_.Handle(KeyDownEvent(KeyOfVirtualKey(wparam), 0));
      break;
    case WM_CHAR:
      input_.Handle(KeyTypedEvent(static_cast<char32_t>(wparam)));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      input_.Handle(ButtonEvent(ButtonOf(message, wparam), true));
      return 0;
    case WM_XBUTTONDOWN:
      input_.Handle(ButtonEvent(ButtonOf(message, wparam), true));
      return TRUE;
    case WM_MOUSEMOVE:
      return OnMouseMove(window, lparam);
    case WM_CLOSE:
      // Closed from outside: the saver ends as when its race window is.
      input_.Handle(WindowClosedEvent());
      return 0;
    case WM_NCDESTROY:
      return OnNonClientDestroy(window);
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT CoverWindows::OnMouseMove(HWND window, LPARAM lparam) {
  POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  ClientToScreen(window, &point);
  input_.Handle(CoverPointerMoveOf(point.x, point.y));
  return 0;
}

// Destroyed by the system (the session ends), not by Place.
LRESULT CoverWindows::OnNonClientDestroy(HWND window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
  return DefWindowProcW(window, WM_NCDESTROY, 0, 0);
}

}  // namespace korvix::win32
