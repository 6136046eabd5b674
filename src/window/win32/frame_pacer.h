// One race frame per display refresh.
//
// Where the desktop is composed and DwmFlush really blocks until the
// compositor's next frame, that is the clock: frames then match what is
// shown. DwmFlush is probed during the first frames because some systems
// (Wine among them) return from it at once. Otherwise a waitable timer,
// high-resolution where the system has one, ticks at the display's refresh
// rate on deadlines one period apart. Either way, input waiting in the queue
// ends the wait at once, so the race answers the user without delay.
#pragma once

#include <windows.h>

namespace korvix::win32 {

class FramePacer {
 public:
  FramePacer();
  ~FramePacer();
  FramePacer(const FramePacer&) = delete;
  FramePacer& operator=(const FramePacer&) = delete;

  void WaitForNextFrame();

 private:
  enum class Strategy { kProbingCompositor, kCompositor, kTimer };
  using DwmFlushFunction = HRESULT(WINAPI*)();
  using DwmIsCompositionEnabledFunction = HRESULT(WINAPI*)(BOOL*);

  void LoadCompositor();
  void ProbeCompositor();
  void WaitForTimer();
  LONGLONG Now() const;
  LONGLONG NextDeadline(LONGLONG now);

  HMODULE dwmapi_ = nullptr;
  DwmFlushFunction dwm_flush_ = nullptr;
  Strategy strategy_ = Strategy::kTimer;
  int probes_done_ = 0;
  LONGLONG probe_ticks_ = 0;

  HANDLE timer_ = nullptr;
  LONGLONG ticks_per_second_ = 1;
  LONGLONG period_ticks_ = 1;
  LONGLONG deadline_ = 0;
};

}  // namespace korvix::win32
