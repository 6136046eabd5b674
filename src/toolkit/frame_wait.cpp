/*
 * Holds one deadline through every interruption, rereading the clock after other messages so that
 * a steady stream of them cannot postpone the frame.
 */
#include "toolkit/frame_wait.h"

namespace korvix {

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
