// Frame deadlines one display period apart: the one pacing rule of every
// backend.
#pragma once

#include <cstdint>

namespace korvix {

// Deadlines one period apart, in the platform's own clock units.
class FrameDeadlines {
 public:
  explicit FrameDeadlines(std::int64_t period) : period_(period) {}

  std::int64_t period() const { return period_; }

  // The deadline of the next frame, asked for from `now` once per frame.
  // The first frame is due at once, as the window has just been shown. Once
  // a deadline has passed the next lies one period on, and at least half a
  // period after a late frame, so that two frames never share one refresh;
  // a frame more than a period late starts afresh instead of catching up
  // with a burst of frames.
  std::int64_t Next(std::int64_t now);

 private:
  std::int64_t period_;
  std::int64_t deadline_ = 0;
  bool started_ = false;
};

}  // namespace korvix
