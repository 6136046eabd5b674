// The wait between two frames, shared by the toolkits: one frame per
// display refresh, on deadlines one period apart. Only the deadline or
// input ends a wait. Anything else that wakes it (a repaint a list change
// asked for, a message another program sent) is handled there and the wait
// goes on, so it never starts an extra frame within the same refresh.
#pragma once

#include <cstdint>

#include "toolkit/frame_deadlines.h"

namespace korvix {

// What ended one sleep of the wait. kEarly: input, or the program's end,
// is waiting, and the frame that follows must see it at once.
enum class FrameWake { kDeadline, kEarly, kOtherMessage };

// The platform below one frame wait.
class FrameWaitPlatform {
 public:
  virtual ~FrameWaitPlatform() = default;
  virtual std::int64_t Now() = 0;
  // Sleeps until `deadline`, or until a message arrives or is waiting.
  virtual FrameWake SleepUntil(std::int64_t deadline) = 0;
  // Handles the waiting messages that are not input.
  virtual void HandleOtherMessages() = 0;
};

// Waits for the next deadline. Returns at the deadline, or at once when
// input is waiting: the frame that follows hands it to the race.
FrameWake WaitOutFrame(FrameDeadlines& deadlines, FrameWaitPlatform& platform);

}  // namespace korvix
