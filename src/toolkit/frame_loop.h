// The platform's loop and frame clock, written once for every backend. A
// frame is made only at a deadline, one display period after the last.
// Anything that wakes the wait (input, a repaint, a message another program
// sent) is dispatched to the core at once, so that a key ends the saver at
// once; when the saver goes on, the wait resumes towards the same deadline.
// A backend supplies only its clock, "wait until T, or until events", and
// the dispatch of its waiting events.
#pragma once

#include <cstdint>
#include <optional>

#include "toolkit/frame_deadlines.h"
#include "toolkit/saver_core.h"

namespace korvix {

// What ended one wait of the platform.
enum class Wake {
  kDeadline,  // the deadline has come: the frame is due
  kEvents,    // events wait to be dispatched
  kQuit,      // no event can come any more (the window is gone)
};

// The platform below the loop.
class LoopPlatform {
 public:
  virtual ~LoopPlatform() = default;
  // The platform's clock, in the units of its deadlines.
  virtual std::int64_t Now() = 0;
  // `milliseconds` in the units of Now().
  virtual std::int64_t Ticks(int milliseconds) const = 0;
  // Sleeps until `deadline` (none: for as long as it takes) or until events
  // wait; dispatches nothing. Returns at once when events already wait.
  virtual Wake WaitUntil(std::optional<std::int64_t> deadline) = 0;
  // Hands every waiting event to the core. kEndNow once a handler answered
  // so; the platform then dispatches nothing more.
  virtual Verdict DispatchEvents() = 0;
};

// Called by a backend's Platform::Run once the core's OnLoad has gone on:
// frames at deadlines while the core wants them, then the idle program's
// events and watch. Returns kEndNow when the core ended the program, kGoOn
// when no event can come any more.
Verdict RunSaverLoop(SaverCore& core, LoopPlatform& platform, FrameDeadlines& deadlines);

}  // namespace korvix
