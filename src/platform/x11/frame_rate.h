// -fps: the frame-rate overlay in the bottom-left corner of the race window,
// as XScreenSaver's hacks draw it: frames per second and the frame time,
// new figures once a second.
#pragma once

#include <X11/Xft/Xft.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/text_window.h"

namespace korvix::x11 {

struct FrameRateFigures {
  double frames_per_second = 0.0;
  double mean_frame_ms = 0.0;
  double longest_frame_ms = 0.0;
};

// Counts frames; each second's figures once the second is over.
class FrameRateCounter {
 public:
  using Clock = std::chrono::steady_clock;
  // Called once per frame; the figures of the second just ended, or nothing.
  std::optional<FrameRateFigures> OnFrame(Clock::time_point now);

 private:
  std::optional<Clock::time_point> second_start_;
  Clock::time_point last_frame_{};
  int frames_ = 0;
  Clock::duration longest_{};
};

// The overlay's two rows: "FPS: 60.0" and "Frame: 16.7 ms (max 17.2)".
std::vector<std::string> FrameRateRows(const FrameRateFigures& figures);

class FrameRateOverlay {
 public:
  FrameRateOverlay(const DisplayConnection& connection, const PixelFormat& format, Window parent,
                   XftFont* font);

  // Called once per frame: new figures reach the rows once a second.
  void OnFrame(FrameRateCounter::Clock::time_point now);
  // Keeps the overlay in the bottom-left corner of a parent of this size.
  void FollowParent(int width, int height);
  void DrawIfChanged() { rows_.DrawIfChanged(); }

 private:
  FrameRateCounter counter_;
  TextWindow rows_;
  int row_height_;
};

}  // namespace korvix::x11
