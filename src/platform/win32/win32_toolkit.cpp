// The program, its pacing and the screen.
#include "platform/win32/win32_toolkit.h"

#include "platform/win32/handles.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/text.h"
#include "toolkit/command_line.h"

namespace korvix::win32 {

Win32Toolkit::Win32Toolkit(HINSTANCE instance)
    : instance_(instance),
      screen_(ScreenMetrics::OfSystem()),
      pacer_([this](const MSG& message) { return HandleWatchTimer(message); }) {}

Win32Toolkit::~Win32Toolkit() {
  if (watch_timer_ != 0) KillTimer(nullptr, watch_timer_);
  if (full_screen_mark_ != nullptr) CloseHandle(full_screen_mark_);
}

// The window and its controls are real system windows, so other processes
// can find and read them. Returns when WM_QUIT arrives.
void Win32Toolkit::RunStartupWindow(const WindowDesign& design, RaceWindowEvents& events) {
  events_ = &events;
  form_ = std::make_unique<RaceForm>(instance_, screen_, events);
  covers_ = std::make_unique<CoverWindows>(instance_, events);
  if (!form_->Create(design)) return;
  events.OnLoad();
  if (FormWindow() != nullptr) ShowWindow();
  RunEventLoop();
}

void Win32Toolkit::RunEventLoop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (HandleWatchTimer(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool Win32Toolkit::HandleWatchTimer(const MSG& message) {
  if (message.message != WM_TIMER || message.hwnd != nullptr || watch_timer_ == 0 ||
      message.wParam != watch_timer_ || events_ == nullptr) {
    return false;
  }
  events_->OnWatchTimer();
  return true;
}

// ExitProcess: no handler runs after this, no window procedure returns.
void Win32Toolkit::EndProgram() { ExitProcess(0); }

// WM_QUIT is left in the queue for the outermost loop to end on.
void Win32Toolkit::ProcessEvents() {
  DispatchWaitingMessages(0, [this](const MSG& message) { return HandleWatchTimer(message); });
}

void Win32Toolkit::WaitForNextFrame() { pacer_.WaitForNextFrame(); }

std::string Win32Toolkit::ArgumentText() const {
  return ArgumentsAfterProgramName(Narrow(GetCommandLineW()));
}

void Win32Toolkit::SeedRandomFromClock() {
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  const auto ticks = static_cast<std::uint64_t>(counter.QuadPart);
  random_.seed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32) ^ GetTickCount()));
}

// The top 24 bits over 2^24: exact in a float, so never 1.0f.
float Win32Toolkit::NextRandom() {
  constexpr float kTwoToThe24 = 16777216.0f;
  return static_cast<float>(random_() >> 8) / kTwoToThe24;
}

// System DPI, as the manifest declares the saver system-aware.
TwipScale Win32Toolkit::ScreenTwipScale() const { return screen_.twip_scale(); }

TwipSize Win32Toolkit::ScreenSize() const {
  const TwipScale scale = screen_.twip_scale();
  return {static_cast<float>(GetSystemMetrics(SM_CXSCREEN)) * scale.x,
          static_cast<float>(GetSystemMetrics(SM_CYSCREEN)) * scale.y};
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

void Win32Toolkit::SetCoverWindows(const std::vector<PixelRect>& covers) {
  if (covers_ != nullptr) covers_->Place(covers);
}

}  // namespace korvix::win32
