// One race frame per display refresh: deadlines one period apart on the
// monotonic clock. The wait is a poll on the X connection and the
// signal watch, so input or a signal ends it at once.
#pragma once

#include <chrono>

namespace korvix::x11 {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Frames per second; 60 until told.
  void SetRate(double frames_per_second);
  double rate() const { return rate_; }

  // Waits until the next deadline or until one of the descriptors (-1 for
  // none) is readable, whichever comes first. False when the deadline came
  // with nothing to read.
  bool Wait(int x_fd, int signal_fd);

 private:
  Clock::time_point NextDeadline(Clock::time_point now);
  Clock::time_point deadline_{};
  double rate_ = 60.0;
  Clock::duration period_ = std::chrono::microseconds(16'667);
};

}  // namespace korvix::x11
