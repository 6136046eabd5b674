// System calls.
#include "platform/win32/win32_toolkit.h"

#include "platform/win32/handles.h"
#include "platform/win32/text.h"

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
// A refused parent leaves the popup style back as it was: no orphan
// child-styled window.
bool Win32Toolkit::SetParent(WindowHandle child, WindowHandle parent) {
  HWND child_window = ToHwnd(child);
  const LONG_PTR style = GetWindowLongPtrW(child_window, GWL_STYLE);
  SetWindowLongPtrW(child_window, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
  if (::SetParent(child_window, ToHwnd(parent)) != nullptr &&
      IsChild(ToHwnd(parent), child_window)) {
    return true;
  }
  SetWindowLongPtrW(child_window, GWL_STYLE, style);
  return false;
}

// BringWindowToTop would activate the host and take the keyboard.
void Win32Toolkit::BringWindowToTop(WindowHandle window) {
  if (window == 0) return;
  SetWindowPos(ToHwnd(window), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

namespace {

// Each blit goes to the display on its own: Wine would otherwise hand over
// one rectangle around every car drawn since the last hand-over, both lanes
// and the whole screen's height, which grows with the screen while the
// cars do not. Wine's key-state query hands the drawing over (after a look
// for display events) without the round trip to wineserver and the yield
// that an empty message peek costs; on Windows it only reads a key state.
void HandOverBlit() { GetAsyncKeyState(0); }

}  // namespace

void Win32Toolkit::BitBlt(SurfaceHandle destination, std::int32_t x, std::int32_t y,
                          std::int32_t width, std::int32_t height, SurfaceHandle source) {
  ::BitBlt(ToHdc(destination), x, y, width, height, ToHdc(source), 0, 0, SRCCOPY);
  HandOverBlit();
}

std::uint32_t Win32Toolkit::TickCount() const { return GetTickCount(); }

namespace {

// Per session, as screen savers run in the user's session.
constexpr wchar_t kFullScreenMarkName[] = L"Local\\KorvixFullScreenSaver";

}  // namespace

// A message-only window's root hangs below the message-only parent, not
// below the desktop.
WindowFacts Win32Toolkit::DescribeWindow(WindowHandle window) const {
  WindowFacts facts;
  HWND hwnd = ToHwnd(window);
  if (window == 0 || !::IsWindow(hwnd)) return facts;
  facts.exists = true;
  HWND desktop = GetDesktopWindow();
  facts.desktop = hwnd == desktop;
  HWND root = GetAncestor(hwnd, GA_ROOT);
  facts.message_only =
      !facts.desktop && GetAncestor(root != nullptr ? root : hwnd, GA_PARENT) != desktop;
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  facts.own_process = process == GetCurrentProcessId();
  facts.visible = IsWindowVisible(hwnd) != FALSE;
  return facts;
}

// The creator owns the mutex; a second CreateMutex only opens it.
bool Win32Toolkit::ClaimFullScreenMark() {
  if (full_screen_mark_ != nullptr) return true;
  HANDLE mark = CreateMutexW(nullptr, TRUE, kFullScreenMarkName);
  if (mark == nullptr) return false;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mark);
    return false;
  }
  full_screen_mark_ = mark;
  return true;
}

bool Win32Toolkit::FullScreenMarkHeld() const {
  if (full_screen_mark_ != nullptr) return true;
  HANDLE mark = OpenMutexW(SYNCHRONIZE, FALSE, kFullScreenMarkName);
  if (mark == nullptr) return false;
  CloseHandle(mark);
  return true;
}

// No window: WM_TIMER arrives in the thread's queue with a null window.
void Win32Toolkit::StartWatchTimer(int interval_ms) {
  if (watch_timer_ != 0) KillTimer(nullptr, watch_timer_);
  watch_timer_ = SetTimer(nullptr, 0, static_cast<UINT>(interval_ms), nullptr);
}

}  // namespace korvix::win32
