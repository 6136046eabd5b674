// One race frame per display refresh, 60 Hz: deadlines one period apart on
// the monotonic clock. The wait is a poll on the X connection and the
// signal watch, so input or a signal ends it at once.
#pragma once

#include <chrono>

namespace korvix::x11 {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kPeriod = std::chrono::microseconds(16'667);

  // Waits until the next deadline or until one of the descriptors (-1 for
  // none) is readable, whichever comes first.
  void Wait(int x_fd, int signal_fd);

 private:
  Clock::time_point NextDeadline(Clock::time_point now);
  Clock::time_point deadline_{};
};

}  // namespace korvix::x11
