// Long runs on a scripted clock: the whole 59 hours of the race clock, with
// the race's invariants checked in every frame. Each prints how long it took,
// and each is cut off an hour of frames after its ending should have come,
// so that a changed rule fails it instead of running it on for ever.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <set>
#include <string>

#include "race_invariants.h"
#include "saver_test_support.h"
#include "shell/startup_values.h"
#include "window/race_window.h"

namespace korvix {
namespace {

using race_invariants::BrokenFrameRule;
using race_invariants::ClockHours;
using testing::OptionsFor;
using testing::SaverRun;

constexpr std::uint32_t kMsPerHour = 3'600'000;

// Runs the full-screen saver with `hook` called at every frame's wait after
// the frame's invariants were checked; keeps the first broken rule. The run
// is cut off after `most_hours` of frames.
class LongRun {
 public:
  LongRun(int width, int height, std::uint32_t frame_step_ms, std::uint32_t most_hours)
      : run_(OptionsFor("/s", width, height)) {
    run_.toolkit.SetFrameStep(frame_step_ms);
    run_.toolkit.SetFrameLimit(static_cast<int>(most_hours * kMsPerHour / frame_step_ms));
  }
  template <typename Hook>
  void Run(Hook hook, const char* what) {
    const auto started = std::chrono::steady_clock::now();
    run_.toolkit.SetFrameHook([this, hook]() mutable {
      const std::string rule = BrokenFrameRule(run_.toolkit, run_.saver.race());
      if (broken_.empty() && !rule.empty()) {
        broken_ = rule + " in frame " + std::to_string(run_.toolkit.frames_waited());
      }
      hook();
    });
    run_.saver.Run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    std::cout << what << ": " << run_.toolkit.frames_waited() << " frames in " << took.count()
              << " s\n";
  }
  MemoryToolkit& toolkit() { return run_.toolkit; }
  const RaceState& race() const { return run_.saver.race(); }
  const std::string& broken() const { return broken_; }
  std::string clock() const { return run_.toolkit.control(kLabel1).text; }

 private:
  SaverRun run_;
  std::string broken_;
};

// A 10 s frame makes the seen part of a lap over an hour long, so a single
// race outlasts the clock: it runs from 0 to hour 60 and the loop stops
// after the frame that shows hour 60, leaving the window idle.
TEST(LongRun, TheRaceClockRunsItsWhole59HoursThenTheLoopStops) {
  LongRun run(1024, 768, 10'000, 61);
  std::set<int> hours_shown;
  int clock_went_back = 0;
  int previous_hours = 0;
  int races_started = 0;
  std::int16_t previous_lap = 0;
  run.Run(
      [&] {
        const int hours = ClockHours(run.clock());
        if (hours < previous_hours) ++clock_went_back;
        previous_hours = hours;
        hours_shown.insert(hours);
        if (run.race().RaceLap == -1 && previous_lap != -1) ++races_started;
        previous_lap = run.race().RaceLap;
      },
      "whole race clock, 10 s frames");
  EXPECT_EQ(run.broken(), "");
  EXPECT_FALSE(run.toolkit().ended());
  EXPECT_FALSE(run.race().Running);
  EXPECT_EQ(run.clock(), "60:00:00:000");
  EXPECT_EQ(clock_went_back, 0);
  EXPECT_EQ(races_started, 1);
  EXPECT_EQ(hours_shown.size(), 60u);  // 0 to 59; hour 60 shows in the last frame
  EXPECT_GT(run.race().RaceLap, 40);
  EXPECT_LE(run.race().RaceLap, run.race().TotalLaps + 1);
  // The stopped saver still ends on input, cursor restored.
  run.toolkit().PostKey('A');
  run.toolkit().DispatchPending();
  EXPECT_TRUE(run.toolkit().ended());
  EXPECT_FALSE(run.toolkit().pointer_hidden());
}

// On a half-second frame 59 hours of the tick counter hold dozens of
// races; the clock restarts with each and never reaches its limit, so the
// saver races on until the key at the end.
TEST(LongRun, FiftyNineHoursOfRacesOnAHalfSecondFrame) {
  LongRun run(320, 240, 500, 60);
  const std::uint32_t start = run.toolkit().TickCount();
  int races_started = 0;
  int most_hours = 0;
  std::int16_t previous_lap = 0;
  bool key_sent = false;
  run.Run(
      [&] {
        if (run.race().RaceLap == -1 && previous_lap != -1) ++races_started;
        previous_lap = run.race().RaceLap;
        most_hours = std::max(most_hours, ClockHours(run.clock()));
        if (!key_sent && run.toolkit().TickCount() - start >= 59 * kMsPerHour) {
          run.toolkit().PostKey('A');
          key_sent = true;
        }
      },
      "59 hours of races, 500 ms frames");
  EXPECT_EQ(run.broken(), "");
  EXPECT_TRUE(key_sent);
  EXPECT_TRUE(run.toolkit().ended());
  EXPECT_FALSE(run.toolkit().pointer_hidden());
  EXPECT_GE(races_started, 20);
  EXPECT_LT(most_hours, 3);
}

}  // namespace
}  // namespace korvix
