#include "platform/win32/frame_pacer.h"

#include <utility>

#include "platform/win32/message_queue.h"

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

FramePacer::FramePacer(MessageTaker take_first) : take_first_(std::move(take_first)) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  ticks_per_second_ = frequency.QuadPart;
  deadlines_ = FrameDeadlines(ticks_per_second_ / DisplayRefreshHz());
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
      WaitOutFrame(deadlines_, *this);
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
  const bool blocks = probe_ticks_ >= kCompositorProbes * (deadlines_.period() / 4);
  strategy_ = blocks ? Strategy::kCompositor : Strategy::kTimer;
}

FrameWake FramePacer::SleepUntil(std::int64_t deadline) {
  if (quitting_) return FrameWake::kEarly;
  const std::int64_t remaining = deadline - Now();
  if (remaining <= 0) return FrameWake::kDeadline;
  const LONGLONG remaining_100ns = remaining * kHundredNanosecondsPerSecond / ticks_per_second_;
  // Rounded up, so a timer that cannot be set still waits out the frame.
  const auto timeout_ms = static_cast<DWORD>((remaining_100ns + 9'999) / 10'000);
  LARGE_INTEGER due;
  due.QuadPart = -remaining_100ns;  // negative: relative to now
  const bool timer_set =
      timer_ != nullptr && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
  const DWORD handles = timer_set ? 1 : 0;
  const DWORD woken = MsgWaitForMultipleObjectsEx(handles, timer_set ? &timer_ : nullptr,
                                                  timeout_ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (woken != WAIT_OBJECT_0 + handles) return FrameWake::kDeadline;
  return HIWORD(GetQueueStatus(QS_INPUT)) != 0 ? FrameWake::kEarly : FrameWake::kOtherMessage;
}

// Paints, posted and sent messages; input stays queued for the frame.
void FramePacer::HandleOtherMessages() {
  quitting_ =
      !DispatchWaitingMessages(PM_QS_PAINT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE, take_first_);
}

std::int64_t FramePacer::Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

}  // namespace korvix::win32
