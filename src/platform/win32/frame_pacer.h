// The Win32 side of the one loop (toolkit/frame_loop.h): the performance
// counter as the clock, and a wait on the thread's message queue with a
// waitable timer, high-resolution where the system has one, for the frame
// deadlines one display refresh apart. A message ends the wait at once;
// RunSaverLoop dispatches it and waits on towards the same deadline.
//
// What another process floods in cannot starve the frames: input (keys,
// the mouse, a close) is always handled first, and before every frame;
// other messages only until the frame is due; and while frames run, a
// repaint waits for the next frame and is made within it, once per window,
// after its texts and before its pictures, which are drawn over it at once.
#pragma once

#include <windows.h>

#include <optional>

#include "platform/win32/message_queue.h"
#include "toolkit/frame_loop.h"

namespace korvix::win32 {

class FramePacer final : public LoopPlatform {
 public:
  // `take_first` sees each message before it is dispatched.
  explicit FramePacer(MessageTaker take_first = {});
  ~FramePacer() override;
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;

  // Called each time before the thread waits: what the frame left to draw
  // goes out first.
  void SetBeforeWait(void (*before_wait)(void*), void* context) {
    before_wait_ = before_wait;
    before_wait_context_ = context;
  }

  // Deadlines one refresh of the primary display apart.
  FrameDeadlines& deadlines() { return deadlines_; }

  std::int64_t Now() override;
  std::int64_t Ticks(int milliseconds) const override;
  Wake WaitUntil(std::optional<std::int64_t> deadline) override;
  Verdict DispatchEvents() override;

 private:
  DWORD MillisecondsUntil(std::int64_t deadline, bool& timer_set);
  std::int64_t Microseconds(std::int64_t ticks) const;
  bool SleepsArePrecise(bool may_try);
  void SleepPrecisely(std::int64_t ticks);
  void NoteDeadline(std::optional<std::int64_t> deadline);
  Dispatched DispatchInput();
  Dispatched DispatchOthersUntilDue();
  void DispatchPaints();

  HANDLE timer_ = nullptr;
  LONGLONG ticks_per_second_ = 1;
  FrameDeadlines deadlines_{1};
  MessageTaker take_first_;
  void (*before_wait_)(void*) = nullptr;
  void* before_wait_context_ = nullptr;
  // The deadline waited for, and whether it is a frame's: repaints then
  // wait for it.
  std::optional<std::int64_t> deadline_;
  bool folding_paints_ = false;
  // The frame now due has repaints folded into it, made after it.
  bool paints_after_frame_ = false;
  // Whether a short sleep lasts what it asked (unknown until the first
  // frame with time to spare), and ntdll's sleep.
  std::optional<bool> precise_sleeps_;
  LONG(WINAPI* delay_)(BOOLEAN, const LARGE_INTEGER*) = nullptr;
  // WM_QUIT has come (the race window is gone): the loop ends.
  bool quitting_ = false;
};

}  // namespace korvix::win32
