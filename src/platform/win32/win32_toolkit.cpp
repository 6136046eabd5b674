// The program, its loop, the clock and the screen.
#include "platform/win32/win32_toolkit.h"

#include "platform/win32/child_controls.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"
#include "toolkit/command_line.h"

namespace korvix::win32 {

Win32Toolkit::Win32Toolkit(HINSTANCE instance)
    : instance_(instance), screen_(ScreenMetrics::OfSystem()) {}

Win32Toolkit::~Win32Toolkit() {
  if (full_screen_mark_ != nullptr) CloseHandle(full_screen_mark_);
}

// The window and its controls are real system windows, so other processes
// can find and read them. A handler's kEndNow ends the process on the spot
// (EndProcess). Otherwise the loop returns when WM_QUIT arrives.
void Win32Toolkit::Run(const WindowDesign& design, SaverCore& core) {
  events_ = std::make_unique<EndAtOnce<void (*)()>>(core, EndProcess);
  form_ = std::make_unique<RaceForm>(instance_, screen_, *events_);
  covers_ = std::make_unique<CoverWindows>(instance_, *events_);
  if (!form_->Create(design)) return;
  events_->Check(core.OnLoad());
  if (FormWindow() != nullptr) Show(false);
  pacer_.SetBeforeWait([](void* self) { static_cast<Win32Toolkit*>(self)->DrawQueuedBlits(); },
                       this);
  events_->Check(RunSaverLoop(core, pacer_, pacer_.deadlines()));
}

// Every window of the saver leaves the screen first, all within a moment,
// then the process ends and takes them down.
void Win32Toolkit::EndProcess() {
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM) -> BOOL {
        if (IsWindowVisible(window)) TakeOffScreen(window);
        return TRUE;
      },
      0);
  ExitProcess(0);
}

std::string Win32Toolkit::ArgumentText() const {
  return ArgumentsAfterProgramName(Narrow(GetCommandLineW()));
}

std::uint32_t Win32Toolkit::TickCount() const { return GetTickCount(); }

std::uint64_t Win32Toolkit::FineTicks() const {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<std::uint64_t>(counter.QuadPart);
}

// System DPI, as the manifest declares the saver system-aware.
TwipScale Win32Toolkit::TwipsPerPixel() const { return screen_.twip_scale(); }

TwipSize Win32Toolkit::Size() const {
  const TwipScale scale = screen_.twip_scale();
  const SIZE pixels = form_ != nullptr
                          ? form_->ScreenPixels()
                          : SIZE{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return {static_cast<float>(pixels.cx) * scale.x, static_cast<float>(pixels.cy) * scale.y};
}

std::vector<MonitorArea> Win32Toolkit::Monitors() const {
  std::vector<MonitorArea> monitors;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM found) -> BOOL {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(monitor, &info)) return TRUE;
        const RECT& rect = info.rcMonitor;
        reinterpret_cast<std::vector<MonitorArea>*>(found)->push_back(
            {{rect.left, rect.top, rect.right, rect.bottom},
             (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

void Win32Toolkit::CoverMonitors(const std::vector<PixelRect>& covers) {
  if (covers_ != nullptr) covers_->Place(covers);
}

}  // namespace korvix::win32
