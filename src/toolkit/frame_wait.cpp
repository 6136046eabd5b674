#include "toolkit/frame_wait.h"

namespace korvix {

std::int64_t FrameDeadlines::Next(std::int64_t now) {
  if (!started_) {
    started_ = true;
    deadline_ = now;
  } else if (now >= deadline_) {
    deadline_ = now - deadline_ > period_ ? now + period_ : deadline_ + period_;
  }
  return deadline_;
}

FrameWake WaitOutFrame(FrameDeadlines& deadlines, FrameWaitPlatform& platform) {
  const std::int64_t deadline = deadlines.Next(platform.Now());
  for (;;) {
    const FrameWake wake = platform.SleepUntil(deadline);
    if (wake != FrameWake::kOtherMessage) return wake;
    platform.HandleOtherMessages();
    if (platform.Now() >= deadline) return FrameWake::kDeadline;
  }
}

}  // namespace korvix
