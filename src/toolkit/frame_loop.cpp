/*
 * Paces frames by a platform's clock and runs the core's idle watch once frames stop. RunSaverLoop
 * takes each frame through AwaitFrame, which gets a deadline from FrameDeadlines::Next and sits in
 * WaitOut until it comes. FrameCallbacks makes the same choice between frame and watch one
 * callback at a time, so it keeps the due time between calls.
 */
#include "toolkit/frame_loop.h"

#include <algorithm>

namespace korvix {
namespace {

// Waits until `deadline`, handing whatever wakes the wait to the core; the
// wait then resumes towards the same deadline. Empty once the deadline has
// come; the loop's result when the program is over first.
std::optional<Verdict> WaitOut(LoopPlatform& platform, std::optional<std::int64_t> deadline) {
  for (;;) {
    switch (platform.WaitUntil(deadline)) {
      case Wake::kDeadline:
        return std::nullopt;
      case Wake::kQuit:
        return Verdict::kGoOn;
      case Wake::kEvents:
        if (platform.DispatchEvents() == Verdict::kEndNow) return Verdict::kEndNow;
        break;
    }
  }
}

}  // namespace

std::optional<Verdict> AwaitFrame(LoopPlatform& platform, FrameDeadlines& deadlines) {
  if (const auto over = WaitOut(platform, deadlines.Next(platform.Now()))) return over;
  if (platform.DispatchEvents() == Verdict::kEndNow) return Verdict::kEndNow;
  return std::nullopt;
}

std::int64_t FrameDeadlines::Next(std::int64_t now) {
  if (!started_) {
    started_ = true;
    deadline_ = now;
  } else if (now >= deadline_) {
    // With period 16 and deadline 100, a call at 103 gives 116, at 110 gives 118 (half a period
    // on), and at 120, over a period late, 136.
    deadline_ = now - deadline_ > period_ ? now + period_
                                          : std::max(deadline_ + period_, now + period_ / 2);
  }
  return deadline_;
}

Verdict RunSaverLoop(SaverCore& core, LoopPlatform& platform, FrameDeadlines& deadlines) {
  while (core.WantsFrames()) {
    if (const auto over = AwaitFrame(platform, deadlines)) return *over;
    if (core.OnFrame() == Verdict::kEndNow) return Verdict::kEndNow;
  }
  for (;;) {
    const int watch_ms = core.WatchIntervalMs();
    std::optional<std::int64_t> watch_due;
    // An interval of zero or less leaves the deadline empty, so the wait is for events alone.
    if (watch_ms > 0) watch_due = platform.Now() + platform.Ticks(watch_ms);
    if (const auto over = WaitOut(platform, watch_due)) return *over;
    if (core.OnWatch() == Verdict::kEndNow) return Verdict::kEndNow;
  }
}

Verdict FrameCallbacks::OnDisplayFrame(std::int64_t now_ms) {
  if (core_.WantsFrames()) return core_.OnFrame();
  const int watch_ms = core_.WatchIntervalMs();
  if (watch_ms <= 0) return Verdict::kGoOn;
  // The first idle callback only sets the due time, so the watch first runs a full interval later.
  if (!watch_due_) watch_due_ = now_ms + watch_ms;
  if (now_ms < *watch_due_) return Verdict::kGoOn;
  watch_due_ = now_ms + watch_ms;
  return core_.OnWatch();
}

}  // namespace korvix
