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

// The platform below the loop: what a backend supplies, all called by
// RunSaverLoop and AwaitFrame on the one thread.
class LoopPlatform {
 public:
  virtual ~LoopPlatform() = default;
  // Called once per frame to ask for its deadline, and as the idle watch
  // starts: the platform's monotonic clock, in the units of its deadlines.
  virtual std::int64_t Now() = 0;
  // Called as the idle watch starts: `milliseconds` in the units of Now().
  virtual std::int64_t Ticks(int milliseconds) const = 0;
  // Called to wait for a frame's deadline (again after each dispatch, with
  // the same deadline) and, idle, for the watch or for ever (none). Sleeps
  // until the deadline or until events wait, and dispatches nothing;
  // returns at once when events already wait, kQuit once none can come.
  virtual Wake WaitUntil(std::optional<std::int64_t> deadline) = 0;
  // Called after every kEvents, and at each deadline before the frame:
  // hands every waiting event to the core. kEndNow once a handler answered
  // so; the platform then dispatches nothing more.
  virtual Verdict DispatchEvents() = 0;
};

// Waits for the next frame deadline, dispatching whatever wakes the wait;
// the events that came with the deadline are dispatched too. Empty when the
// frame is due; otherwise the program is over: kEndNow when a handler ended
// it, kGoOn when no event can come any more. Called by RunSaverLoop once per
// frame (and by the benchmark's bare baseline).
std::optional<Verdict> AwaitFrame(LoopPlatform& platform, FrameDeadlines& deadlines);

// Called by a backend's Platform::Run once the core's OnLoad has gone on:
// frames at deadlines while the core wants them, then the idle program's
// events and watch. Returns kEndNow when the core ended the program, kGoOn
// when no event can come any more.
Verdict RunSaverLoop(SaverCore& core, LoopPlatform& platform, FrameDeadlines& deadlines);

// The same loop for a platform whose system runs it and calls back once per
// display frame (a browser's animation frames): the system hands events to
// the core as they come, and each callback is a deadline. While the core
// wants frames, each callback makes one; then the idle program's watch runs
// about every WatchIntervalMs().
class FrameCallbacks {
 public:
  explicit FrameCallbacks(SaverCore& core) : core_(core) {}
  // Called by the platform at each of the system's frame callbacks, with a
  // monotonic clock in milliseconds. After kEndNow, call nothing more.
  Verdict OnDisplayFrame(std::int64_t now_ms);

 private:
  SaverCore& core_;
  std::optional<std::int64_t> watch_due_;
};

}  // namespace korvix
