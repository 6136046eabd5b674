/*
 * Turns frame times into a two-row overlay. Each OnFrame hands the time to the counter, which
 * answers nothing until at least a second has gathered; only then are the rows cleared and
 * refilled, so the last figures stand in between. Placing and drawing the overlay are separate
 * calls.
 */
#include "platform/x11/frame_rate.h"

#include <algorithm>
#include <cstdio>

namespace korvix::x11 {
namespace {

constexpr int kRows = 2;
constexpr int kOverlayWidth = 260;
constexpr int kMargin = 4;
constexpr std::uint32_t kFiguresRgb = 0xFFFF00;

double Milliseconds(std::chrono::steady_clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

}  // namespace

std::optional<FrameRateFigures> FrameRateCounter::OnFrame(Clock::time_point now) {
  if (!second_start_) {
    second_start_ = last_frame_ = now;
    return std::nullopt;
  }
  // Intervals are counted, not calls: the first call only sets the start. With calls 20 ms apart
  // the 51st finds 50 intervals in 1000 ms, which gives 50.0 frames per second and a mean of 20.0
  // ms. A late frame lengthens the span, and the figures use its real length.
  ++frames_;
  longest_ = std::max(longest_, now - last_frame_);
  last_frame_ = now;
  const Clock::duration span = now - *second_start_;
  if (span < std::chrono::seconds(1)) return std::nullopt;
  const FrameRateFigures figures{frames_ * 1000.0 / Milliseconds(span),
                                 Milliseconds(span) / frames_, Milliseconds(longest_)};
  second_start_ = now;
  frames_ = 0;
  longest_ = {};
  return figures;
}

std::vector<std::string> FrameRateRows(const FrameRateFigures& figures) {
  char rate[32];
  char time[64];
  std::snprintf(rate, sizeof(rate), "FPS: %.1f", figures.frames_per_second);
  std::snprintf(time, sizeof(time), "Frame: %.1f ms (max %.1f)", figures.mean_frame_ms,
                figures.longest_frame_ms);
  return {rate, time};
}

FrameRateOverlay::FrameRateOverlay(const DisplayConnection& connection, const PixelFormat& format,
                                   Window parent, XftFont* font)
    : rows_(connection, format, parent, TextKind::kRows, {}, TextColours{kFiguresRgb, 0x000000},
            font),
      row_height_(font != nullptr ? font->ascent + font->descent : 16) {
  rows_.AppendRow("FPS: -");
  rows_.AppendRow("Frame: -");
  rows_.SetVisible(true);
}

void FrameRateOverlay::OnFrame(FrameRateCounter::Clock::time_point now) {
  const std::optional<FrameRateFigures> figures = counter_.OnFrame(now);
  if (!figures) return;
  rows_.ClearRows();
  for (const std::string& row : FrameRateRows(*figures)) rows_.AppendRow(row);
}

void FrameRateOverlay::FollowParent(int width, int height) {
  // With 16-pixel rows the height is 2 * 16 + 4 = 36, so in an 800 by 600 parent the overlay sits
  // at (4, 560), 260 wide; a parent 100 wide leaves it 92. The width stays at least 1 because X
  // refuses a window of width 0.
  const int overlay_height = kRows * row_height_ + kMargin;
  rows_.MoveResize({kMargin, std::max(0, height - overlay_height - kMargin),
                    std::min(kOverlayWidth, std::max(1, width - 2 * kMargin)), overlay_height});
}

}  // namespace korvix::x11
