// One race frame per display refresh.
//
// Where the desktop is composed and DwmFlush really blocks until the
// compositor's next frame, that is the clock: frames then match what is
// shown. DwmFlush is probed during the first frames because some systems
// (Wine among them) return from it at once. Otherwise a waitable timer,
// high-resolution where the system has one, ticks at the display's refresh
// rate on deadlines one period apart (toolkit/frame_wait.h). Input waiting
// in the queue ends the wait at once, so the race answers the user without
// delay; other messages that arrive meanwhile are dispatched in the wait.
#pragma once

#include <windows.h>

#include "platform/win32/message_queue.h"
#include "toolkit/frame_wait.h"

namespace korvix::win32 {

class FramePacer final : private FrameWaitPlatform {
 public:
  // `take_first` sees each message the wait dispatches before it is
  // dispatched, as the event loop's own messages are.
  explicit FramePacer(MessageTaker take_first = {});
  ~FramePacer() override;
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;

  void WaitForNextFrame();

 private:
  enum class Strategy { kProbingCompositor, kCompositor, kTimer };
  using DwmFlushFunction = HRESULT(WINAPI*)();
  using DwmIsCompositionEnabledFunction = HRESULT(WINAPI*)(BOOL*);

  void LoadCompositor();
  void ProbeCompositor();

  // FrameWaitPlatform, in performance-counter ticks.
  std::int64_t Now() override;
  FrameWake SleepUntil(std::int64_t deadline) override;
  void HandleOtherMessages() override;

  HMODULE dwmapi_ = nullptr;
  DwmFlushFunction dwm_flush_ = nullptr;
  Strategy strategy_ = Strategy::kTimer;
  int probes_done_ = 0;
  LONGLONG probe_ticks_ = 0;

  HANDLE timer_ = nullptr;
  LONGLONG ticks_per_second_ = 1;
  FrameDeadlines deadlines_{1};
  MessageTaker take_first_;
  // WM_QUIT was put back in the queue: no wait may hold the program then.
  bool quitting_ = false;
};

}  // namespace korvix::win32
