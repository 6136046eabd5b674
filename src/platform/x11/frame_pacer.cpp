#include "platform/x11/frame_pacer.h"

#include <poll.h>

#include <ctime>

namespace korvix::x11 {

// The deadline waited for has passed: aim at the next one, a period on,
// unless the race fell more than a period behind; then start afresh. A
// wait that input ended early keeps its deadline.
FramePacer::Clock::time_point FramePacer::NextDeadline(Clock::time_point now) {
  if (now >= deadline_) {
    deadline_ = now - deadline_ > period_ ? now + period_ : deadline_ + period_;
  }
  return deadline_;
}

void FramePacer::SetRate(double frames_per_second) {
  rate_ = frames_per_second;
  period_ = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(1.0 / frames_per_second));
}

bool FramePacer::Wait(int x_fd, int signal_fd) {
  const Clock::time_point now = Clock::now();
  const auto remaining =
      std::chrono::duration_cast<std::chrono::nanoseconds>(NextDeadline(now) - now);
  timespec timeout{static_cast<std::time_t>(remaining.count() / 1'000'000'000),
                   static_cast<long>(remaining.count() % 1'000'000'000)};
  pollfd watched[2] = {{x_fd, POLLIN, 0}, {signal_fd, POLLIN, 0}};
  return ppoll(watched, 2, &timeout, nullptr) != 0;
}

}  // namespace korvix::x11
