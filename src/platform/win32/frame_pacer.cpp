#include "platform/win32/frame_pacer.h"

#include <utility>
#include <vector>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace korvix::win32 {
namespace {

constexpr DWORD kDefaultRefreshHz = 60;
constexpr DWORD kLowestPlausibleHz = 24;
constexpr DWORD kHighestPlausibleHz = 500;
constexpr LONGLONG kHundredNanosecondsPerSecond = 10'000'000;

// 0 and 1 mean "the hardware's default"; anything odd is not worth trusting.
DWORD DisplayRefreshHz() {
  DEVMODEW mode{};
  mode.dmSize = sizeof(mode);
  if (!EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode)) return kDefaultRefreshHz;
  const DWORD hz = mode.dmDisplayFrequency;
  return hz >= kLowestPlausibleHz && hz <= kHighestPlausibleHz ? hz : kDefaultRefreshHz;
}

// How long before a frame's deadline the timer wakes the thread when short
// sleeps are precise: wineserver wakes a timer's waiters up to a
// millisecond late (it sleeps in whole milliseconds), which the frames
// would show as gaps a millisecond apart.
constexpr LONGLONG kLeadMicroseconds = 1'500;
// A sleep this short that overshoots by more than this is not precise.
constexpr LONGLONG kProbeMicroseconds = 200;
constexpr LONGLONG kMostOvershootMicroseconds = 400;

using DelayExecution = LONG(WINAPI*)(BOOLEAN alertable, const LARGE_INTEGER* interval);

// ntdll's relative sleep in 100-nanosecond units, without a message wait:
// under Wine a plain select() of the microseconds asked.
DelayExecution FindDelayExecution() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return nullptr;
  return reinterpret_cast<DelayExecution>(
      reinterpret_cast<void*>(GetProcAddress(ntdll, "NtDelayExecution")));
}

HANDLE CreateFrameTimer() {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  if (timer == nullptr) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  return timer;
}

}  // namespace

FramePacer::FramePacer(MessageTaker take_first) : take_first_(std::move(take_first)) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  ticks_per_second_ = frequency.QuadPart;
  deadlines_ = FrameDeadlines(ticks_per_second_ / DisplayRefreshHz());
  timer_ = CreateFrameTimer();
}

FramePacer::~FramePacer() {
  if (timer_ != nullptr) CloseHandle(timer_);
}

std::int64_t FramePacer::Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

std::int64_t FramePacer::Ticks(int milliseconds) const {
  return ticks_per_second_ * milliseconds / 1000;
}

std::int64_t FramePacer::Microseconds(std::int64_t ticks) const {
  return ticks * 1'000'000 / ticks_per_second_;
}

void FramePacer::SleepPrecisely(std::int64_t ticks) {
  LARGE_INTEGER interval;
  interval.QuadPart = -(ticks * kHundredNanosecondsPerSecond / ticks_per_second_);
  delay_(FALSE, &interval);
}

// Found once, at the first frame with time to spare (`may_try`): a short
// sleep is precise under Wine, and rounded up to the system's timer tick on
// Windows, whose high-resolution timer needs no lead.
bool FramePacer::SleepsArePrecise(bool may_try) {
  if (precise_sleeps_ || !may_try) return precise_sleeps_.value_or(false);
  delay_ = FindDelayExecution();
  precise_sleeps_ = false;
  if (delay_ == nullptr) return false;
  const std::int64_t probe = ticks_per_second_ * kProbeMicroseconds / 1'000'000;
  const std::int64_t start = Now();
  SleepPrecisely(probe);
  precise_sleeps_ = Microseconds(Now() - start) <= kProbeMicroseconds + kMostOvershootMicroseconds;
  return *precise_sleeps_;
}

// Sets the timer to `deadline`; the timeout, rounded up, is the fallback of
// a timer that cannot be set, so the frame is still waited out.
DWORD FramePacer::MillisecondsUntil(std::int64_t deadline, bool& timer_set) {
  const std::int64_t remaining = deadline - Now();
  const LONGLONG remaining_100ns = remaining * kHundredNanosecondsPerSecond / ticks_per_second_;
  LARGE_INTEGER due;
  due.QuadPart = -remaining_100ns;  // negative: relative to now
  timer_set = timer_ != nullptr && SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
  return static_cast<DWORD>((remaining_100ns + 9'999) / 10'000);
}

// A frame's deadline is at most one period away when it is first waited
// for; the idle watch's lies further.
void FramePacer::NoteDeadline(std::optional<std::int64_t> deadline) {
  if (deadline == deadline_) return;
  deadline_ = deadline;
  folding_paints_ = deadline && *deadline - Now() <= deadlines_.period();
}

// MWMO_INPUTAVAILABLE: input already in the queue ends the wait too, even
// when a peek has seen it. Only the clock says that the deadline has come:
// the timer may still be signalled for a deadline that passed while the
// loop dispatched, and this wait consumes that signal. A repaint that waits
// for the frame does not wake it.
//
// A frame's wait ends a lead before the deadline when short sleeps are
// precise, and the rest is slept out: a message that comes in those last
// moments is dispatched with the frame.
Wake FramePacer::WaitUntil(std::optional<std::int64_t> deadline) {
  if (paints_after_frame_) {
    paints_after_frame_ = false;
    DispatchPaints();
  }
  if (before_wait_ != nullptr) before_wait_(before_wait_context_);
  NoteDeadline(deadline);
  const DWORD wake_on = folding_paints_ ? QS_ALLINPUT & ~QS_PAINT : QS_ALLINPUT;
  const std::int64_t lead = ticks_per_second_ * kLeadMicroseconds / 1'000'000;
  for (;;) {
    if (quitting_) return Wake::kQuit;
    const std::int64_t now = Now();
    if (deadline && *deadline <= now) return Wake::kDeadline;
    const bool finish = folding_paints_ && deadline && SleepsArePrecise(*deadline - now > 2 * lead);
    if (finish && *deadline - now <= lead) {
      SleepPrecisely(*deadline - now);
      continue;
    }
    bool timer_set = false;
    const DWORD timeout_ms =
        deadline ? MillisecondsUntil(*deadline - (finish ? lead : 0), timer_set) : INFINITE;
    const DWORD handles = timer_set ? 1 : 0;
    const DWORD woken = MsgWaitForMultipleObjectsEx(handles, timer_set ? &timer_ : nullptr,
                                                    timeout_ms, wake_on, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0 + handles || !deadline) return Wake::kEvents;
  }
}

// The core ends the program from inside a dispatch; a WM_QUIT left in the
// queue ends the loop. Before the frame is due, everything but repaints, in
// the queue's order; once it is, what is input.
//
// While frames run, the repaints wait until the frame has set its texts,
// and are made just before its pictures are drawn over them. Made before
// the frame, a repaint of the whole window can go to the display while a
// label draws its new text: Wine hands a window's drawing to the X server
// from the very memory the thread draws in, and the server, copying it a
// moment later, showed the clock blank or half drawn for a moment.
Verdict FramePacer::DispatchEvents() {
  const bool due = deadline_ && *deadline_ <= Now();
  const Dispatched last = due ? DispatchInput() : DispatchOthersUntilDue();
  quitting_ = last == Dispatched::kQuit;
  if (quitting_) return Verdict::kGoOn;
  if (!folding_paints_) {
    DispatchPaints();
  } else if (due) {
    paints_after_frame_ = true;
  }
  return Verdict::kGoOn;
}

// A close, then keys and the mouse's messages (one range, one look at the
// queue each) for up to half a period past the deadline: a flood of them
// delays a frame, never stops it.
Dispatched FramePacer::DispatchInput() {
  DispatchNext(WM_CLOSE, WM_CLOSE, 0, take_first_);
  const std::int64_t give_up = *deadline_ + deadlines_.period() / 2;
  while (Now() < give_up &&
         DispatchNext(WM_KEYFIRST, WM_MOUSELAST, 0, take_first_) == Dispatched::kOne) {
  }
  return Dispatched::kNone;
}

// Everything but repaints until the frame is due: what waits then comes
// after the frame.
Dispatched FramePacer::DispatchOthersUntilDue() {
  constexpr UINT kAllButPaint = PM_QS_INPUT | PM_QS_POSTMESSAGE | PM_QS_SENDMESSAGE;
  for (;;) {
    if (deadline_ && *deadline_ <= Now()) return Dispatched::kNone;
    const Dispatched found = DispatchNext(0, 0, kAllButPaint, take_first_);
    if (found != Dispatched::kOne) return found;
  }
}

namespace {

BOOL CALLBACK AddWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
  return TRUE;
}

BOOL CALLBACK AddWindowAndDescendants(HWND window, LPARAM windows) {
  AddWindow(window, windows);
  EnumChildWindows(window, AddWindow, windows);
  return TRUE;
}

}  // namespace

// Each window of the thread that waits for a repaint, once, parents before
// their children. The queue is not asked: it hands out a window that is
// invalidated again and again before any of its children, so under such a
// flood the timing tower would never be repainted.
void FramePacer::DispatchPaints() {
  std::vector<HWND> windows;
  EnumThreadWindows(GetCurrentThreadId(), AddWindowAndDescendants,
                    reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) {
    if (IsWindow(window) && GetUpdateRect(window, nullptr, FALSE)) {
      RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN);
    }
  }
}

}  // namespace korvix::win32
