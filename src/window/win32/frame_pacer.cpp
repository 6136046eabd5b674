#include "window/win32/frame_pacer.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace korvix::win32 {
namespace {

constexpr DWORD kDefaultRefreshHz = 60;
constexpr DWORD kLowestPlausibleHz = 24;
constexpr DWORD kHighestPlausibleHz = 500;
constexpr int kCompositorProbes = 4;
constexpr LONGLONG kHundredNanosecondsPerSecond = 10'000'000;

// 0 and 1 mean "the hardware's default"; anything odd is not worth trusting.
DWORD DisplayRefreshHz() {
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return kDefaultRefreshHz;
  const DWORD hz = mode.dmDisplayFrequency;
  return hz >= kLowestPlausibleHz && hz <= kHighestPlausibleHz ? hz : kDefaultRefreshHz;
}

HANDLE CreateFrameTimer() {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  if (timer == nullptr) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  return timer;
}

// Exported functions come back as FARPROC; the detour through void(*)()
// says that the cast to the real signature is meant.
template <typename Function>
Function Export(HMODULE module, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

FramePacer::FramePacer() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  ticks_per_second_ = frequency.QuadPart;
  period_ticks_ = ticks_per_second_ / DisplayRefreshHz();
  timer_ = CreateFrameTimer();
  LoadCompositor();
}

FramePacer::~FramePacer() {
  if (timer_ != nullptr) CloseHandle(timer_);
  if (dwmapi_ != nullptr) FreeLibrary(dwmapi_);
}

// Loaded at run time: dwmapi.dll is not on every system the saver runs on.
void FramePacer::LoadCompositor() {
  dwmapi_ = LoadLibraryW(L"dwmapi.dll");
  if (dwmapi_ == nullptr) return;
  const auto is_enabled =
      Export<DwmIsCompositionEnabledFunction>(dwmapi_, "DwmIsCompositionEnabled");
  dwm_flush_ = Export<DwmFlushFunction>(dwmapi_, "DwmFlush");
  BOOL enabled = FALSE;
  if (is_enabled != nullptr && dwm_flush_ != nullptr && SUCCEEDED(is_enabled(&enabled)) &&
      enabled) {
    strategy_ = Strategy::kProbingCompositor;
  }
}

void FramePacer::WaitForNextFrame() {
  switch (strategy_) {
    case Strategy::kProbingCompositor:
      ProbeCompositor();
      return;
    case Strategy::kCompositor:
      // A compositor frame is short; only input already queued skips it.
      // Composition can be turned off while we run: the timer takes over.
      if (HIWORD(GetQueueStatus(QS_INPUT)) == 0 && FAILED(dwm_flush_())) {
        strategy_ = Strategy::kTimer;
      }
      return;
    case Strategy::kTimer:
      WaitForTimer();
      return;
  }
}

// A blocking DwmFlush takes about a period per call; one that returns at
// once takes next to nothing. A quarter period on average tells them apart.
void FramePacer::ProbeCompositor() {
  const LONGLONG start = Now();
  dwm_flush_();
  probe_ticks_ += Now() - start;
  if (++probes_done_ < kCompositorProbes) return;
  const bool blocks = probe_ticks_ >= kCompositorProbes * (period_ticks_ / 4);
  strategy_ = blocks ? Strategy::kCompositor : Strategy::kTimer;
}

// The deadline waited for has passed: aim at the next one, one period on,
// unless the race fell more than a period behind, then start afresh. A wait
// that input ended early keeps its deadline.
LONGLONG FramePacer::NextDeadline(LONGLONG now) {
  if (now >= deadline_) {
    deadline_ = now - deadline_ > period_ticks_ ? now + period_ticks_ : deadline_ + period_ticks_;
  }
  return deadline_;
}

void FramePacer::WaitForTimer() {
  const LONGLONG now = Now();
  const LONGLONG remaining = NextDeadline(now) - now;
  const LONGLONG remaining_100ns = remaining * kHundredNanosecondsPerSecond / ticks_per_second_;
  // Rounded up, so a timer that cannot be set still waits out the frame.
  const auto timeout_ms = static_cast<DWORD>((remaining_100ns + 9'999) / 10'000);
  LARGE_INTEGER due;
  due.QuadPart = -remaining_100ns;  // negative: relative to now
  const bool timer_set =
      timer_ != nullptr && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
  MsgWaitForMultipleObjectsEx(timer_set ? 1 : 0, timer_set ? &timer_ : nullptr, timeout_ms,
                              QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

LONGLONG FramePacer::Now() const {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace korvix::win32
