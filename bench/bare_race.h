// What the race shows, frame by frame, with none of its rules: the picture
// the bare baselines draw, each with its own system's plainest calls.
//
// Why this is the floor. It is the saver's visible work and nothing else:
// - the start lights: for six seconds the 22 grid cars stand in the two
//   grid columns (80 % and 60 % of the width, a car every 200 pixels from
//   400 down) and are drawn again every frame, with the light of the
//   second; the tower lists the grid, the banner reads "Starting Grid";
// - the start: lights out clears the window; the cars in view pull away
//   together, those below the window follow 150 ms apart in grid order,
//   each a 45 x 100 sprite 2 pixels higher a frame, so that all 22 are in
//   view from about 3.2 s of racing until the pole car leaves the top;
// - later: a car that has left the top is out of view for a lap time as
//   long as the saver's (65.0 to 67.6 s), then rises again in a lane drawn
//   at random in [3/5, 4/5] of the width, as the saver draws it at a pass;
// - the texts: the clock's text every frame; the banner at each lap of the
//   leader; one tower row at each pass from the leader's second pass on,
//   and every row blanked at the leader's pass, as often as the saver
//   changes them.
// What it leaves out is what no viewer sees: the order's overtaking, the
// qualifying, lapped rows. Which car leads is the first to start a lap.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/design.h"

namespace korvix::bench {

inline constexpr int kCars = 22;
inline constexpr int kCarSprites = 11;
inline constexpr int kCarWidth = 45;
inline constexpr int kCarHeight = 100;
inline constexpr int kLightSize = 40;
inline constexpr int kTowerRows = kCars;

// Where and how the race shows a text, in pixels at 96 dots per inch.
struct TextPlace {
  int x, y, width, height;
  float points;
  bool bold;
  bool fixed_pitch;
  std::uint32_t rgb;  // 0xRRGGBB
};
inline constexpr TextPlace kClockPlace{20, 7, 147, 33, 18.0f, true, false, 0xFFFFFF};
inline constexpr TextPlace kBannerPlace{20, 40, 133, 33, 12.0f, true, false, 0xFF0000};
// The tower's rows, one line of its font high each, a little in from its edge.
inline constexpr TextPlace kTowerPlace{20, 60, 353, 293, 9.0f, false, true, 0xFFFFFF};
inline constexpr int kTowerIndent = 2;

// The design's faces: the tower's fixed pitch, the clock's and banner's not.
inline FontDesign FontOf(const TextPlace& place) {
  FontDesign font;
  font.face = place.fixed_pitch ? "ＭＳ ゴシック" : "ＭＳ Ｐゴシック";
  font.points = place.points;
  font.bold = place.bold;
  font.fixed_pitch = place.fixed_pitch;
  return font;
}

struct CarBlit {
  int sprite;
  int x;
  int y;
};

class BareRace {
 public:
  BareRace(int width, int height)
      : width_(width), height_(height), random_(std::random_device{}()) {
    for (int car = 0; car < kCars; ++car) {
      labels_[car] = Label(car);
      rows_[car] = Number2(car + 1) + "-" + labels_[car];
      // Even slots in the right-hand column, odd ones in the left.
      x_[car] = (8 - 2 * (car % 2)) * width / 10;
      const int rise = height - kGridPitch * (car + 2);
      if (rise >= 1) {
        rise_[car] = rise;
        due_[car] = (height - kPoleTop) * kStartStepMs / kGridPitch;
      } else {
        due_[car] = kStartStepMs * car;
      }
    }
    changed_rows_.fill(true);
  }

  // One frame, `ms` after the first. Read what it drew from the members below.
  void Frame(std::int64_t ms) {
    blits_.clear();
    light_ = false;
    cleared_ = false;
    if (racing_from_ < 0) return LightsFrame(ms);
    RaceFrame(ms - racing_from_);
  }

  // This frame's car blits, in the order drawn.
  const std::vector<CarBlit>& blits() const { return blits_; }
  // The start light this frame, if any, at (light_x(), kLightTop).
  bool light() const { return light_; }
  int light_x() const { return light_x_; }
  static constexpr int kLightTop = 50;
  // Lights out: the window is cleared to black, its texts drawn again.
  bool cleared() const { return cleared_; }

  const std::string& clock() const { return clock_; }
  bool TakeClockChanged() { return Take(clock_changed_); }
  const std::string& banner() const { return banner_; }
  bool TakeBannerChanged() { return Take(banner_changed_); }
  const std::string& row(int r) const { return rows_[r]; }
  bool TakeRowChanged(int r) { return Take(changed_rows_[r]); }

 private:
  static constexpr int kGridPitch = 200;
  static constexpr int kPoleTop = 400;
  static constexpr int kStartStepMs = 150;
  static constexpr int kLightPhaseMs = 1000;
  static constexpr int kLightsOutMs = 6000;
  static constexpr int kShortestLapMs = 65000;
  static constexpr int kLongestLapMs = 67600;

  static bool Take(bool& flag) { return std::exchange(flag, false); }

  static std::string Number2(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
  }

  // As long as a tower label: a 14-column driver, ": ", a team.
  static std::string Label(int car) {
    char text[40];
    std::snprintf(text, sizeof text, "%-14s: %s", ("D.River" + Number2(car)).c_str(),
                  ("Team " + Number2(car / 2) + " Racing").c_str());
    return text;
  }

  void SetClock(std::int64_t t) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld:%03lld",
                  static_cast<long long>(t / 3600000), static_cast<long long>(t / 60000 % 60),
                  static_cast<long long>(t / 1000 % 60), static_cast<long long>(t % 1000));
    if (clock_ == text) return;
    clock_ = text;
    clock_changed_ = true;
  }

  void LightsFrame(std::int64_t e) {
    if (e > kLightsOutMs) {
      racing_from_ = e;
      cleared_ = true;
      clock_changed_ = banner_changed_ = true;
      changed_rows_.fill(true);
      return;
    }
    if (e > kLightPhaseMs) {
      const int lit = static_cast<int>((e - 1) / kLightPhaseMs);
      light_ = true;
      light_x_ = width_ * (17 - lit) / 20;
    }
    for (int car = 0; car < kCars; ++car) {
      blits_.push_back({car % kCarSprites, x_[car], height_ - rise_[car]});
    }
  }

  void RaceFrame(std::int64_t t) {
    SetClock(t);
    for (int car = 0; car < kCars; ++car) {
      if (t <= due_[car]) continue;
      const int y = height_ - rise_[car];
      if (y > -kCarHeight) {
        blits_.push_back({car % kCarSprites, x_[car], y});
        rise_[car] += 2;
        continue;
      }
      Pass(car, t);
    }
  }

  void Pass(int car, std::int64_t t) {
    rise_[car] = 0;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    x_[car] = static_cast<int>((width_ / 5 + 1) * unit(random_) + width_ * 3 / 5);
    due_[car] = t + std::uniform_int_distribution<int>(kShortestLapMs, kLongestLapMs)(random_);
    const int lap = ++laps_[car];
    const int place = passed_[lap % kPassCounts]++;
    if (place == 0) {
      // No car begins the next lap before the leader begins this one.
      passed_[(lap + 1) % kPassCounts] = 0;
      if (race_lap_ >= 0) BlankRows();
      ++race_lap_;
      leader_time_ = t;
      if (race_lap_ > 0) {
        banner_ = race_lap_ == 50   ? "Final Lap"
                  : race_lap_ == 51 ? "Finish!"
                                    : "LAP : " + Number2(race_lap_);
        banner_changed_ = true;
      }
    }
    if (race_lap_ <= 0 || place >= kTowerRows) return;
    const std::int64_t shown = place == 0 ? t : t - leader_time_;
    char text[24];
    std::snprintf(text, sizeof text, "%lld:%02lld:%03lld    ",
                  static_cast<long long>(shown / 60000 % 60),
                  static_cast<long long>(shown / 1000 % 60), static_cast<long long>(shown % 1000));
    rows_[place] = Number2(place + 1) + "-" + text + labels_[car];
    changed_rows_[place] = true;
  }

  void BlankRows() {
    for (std::string& row : rows_) row.clear();
    changed_rows_.fill(true);
  }

  static constexpr int kPassCounts = 4;
  int width_;
  int height_;
  std::mt19937 random_;
  std::array<std::string, kCars> labels_;
  std::array<std::string, kTowerRows> rows_;
  std::array<bool, kTowerRows> changed_rows_{};
  std::array<int, kCars> x_{};
  std::array<int, kCars> rise_{};
  std::array<std::int64_t, kCars> due_{};
  std::array<int, kCars> laps_{};
  // How many cars have begun each of the last few laps: the first leads.
  std::array<int, kPassCounts> passed_{};
  std::vector<CarBlit> blits_;
  std::int64_t racing_from_ = -1;
  std::int64_t leader_time_ = 0;
  int race_lap_ = -1;
  int light_x_ = 0;
  bool light_ = false;
  bool cleared_ = false;
  std::string clock_ = "0:00:00:000";
  bool clock_changed_ = true;
  std::string banner_ = "Starting Grid";
  bool banner_changed_ = true;
};

}  // namespace korvix::bench
