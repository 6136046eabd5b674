// The host, the instance mark and the pointer.
#include "platform/win32/win32_toolkit.h"

#include "platform/win32/cursor_count.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace korvix::win32 {
namespace {

// Per session, as screen savers run in the user's session.
constexpr wchar_t kFullScreenMarkName[] = L"Local\\KorvixFullScreenSaver";

// FindWindowW: no class, the exact title, top-level windows only.
HWND TopLevelWindowTitled(std::string_view title) {
  return FindWindowW(nullptr, Widen(title).c_str());
}

int ShowCursorCall(bool show) { return ::ShowCursor(show ? TRUE : FALSE); }

}  // namespace

// A running full-screen saver's window is titled `caption` once it is up;
// its mark says so from its first moment on.
bool Win32Toolkit::FullScreenSaverRunning(std::string_view caption) const {
  if (TopLevelWindowTitled(caption) != nullptr || full_screen_mark_ != nullptr) return true;
  HANDLE mark = OpenMutexW(SYNCHRONIZE, FALSE, kFullScreenMarkName);
  if (mark == nullptr) return false;
  CloseHandle(mark);
  return true;
}

// The creator owns the mutex; a second CreateMutex only opens it.
bool Win32Toolkit::ClaimFullScreen() {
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

bool Win32Toolkit::HostWindowExists(std::string_view title) const {
  return TopLevelWindowTitled(title) != nullptr;
}

// BringWindowToTop would activate the host and take the keyboard.
void Win32Toolkit::RaiseHostWindow(std::string_view title) {
  HWND host = TopLevelWindowTitled(title);
  if (host == nullptr) return;
  SetWindowPos(host, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// A message-only window's root hangs below the message-only parent, not
// below the desktop.
WindowFacts Win32Toolkit::DescribePane(WindowHandle pane) const {
  WindowFacts facts;
  HWND hwnd = ToHwnd(pane);
  if (pane == 0 || !::IsWindow(hwnd)) return facts;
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
  RECT outer;
  if (::GetWindowRect(hwnd, &outer))
    facts.rect = {outer.left, outer.top, outer.right, outer.bottom};
  return facts;
}

// A popup given a parent is still drawn as a top-level window; as a real
// child it lives in the parent's client area and is destroyed with it.
// A refused parent leaves the popup style back as it was: no orphan
// child-styled window.
bool Win32Toolkit::ParentInto(WindowHandle pane) {
  HWND child_window = FormWindow();
  HWND parent = ToHwnd(pane);
  const LONG_PTR style = GetWindowLongPtrW(child_window, GWL_STYLE);
  SetWindowLongPtrW(child_window, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
  if (::SetParent(child_window, parent) != nullptr && IsChild(parent, child_window)) return true;
  SetWindowLongPtrW(child_window, GWL_STYLE, style);
  return false;
}

void Win32Toolkit::ShowPointer(bool shown) {
  if (shown) {
    ShowCursorAgain(ShowCursorCall);
  } else {
    HideCursorFully(ShowCursorCall);
  }
}

}  // namespace korvix::win32
