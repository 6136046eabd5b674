// The wait between frames: deadlines one period apart, and nothing but the
// deadline or input ends a wait, however often a repaint wakes it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "saver_test_support.h"
#include "toolkit/frame_wait.h"

namespace korvix {
namespace {

struct DeadlineCase {
  const char* name;
  std::int64_t period;
  std::vector<std::int64_t> nows;
  std::vector<std::int64_t> deadlines;
};

class Deadlines : public ::testing::TestWithParam<DeadlineCase> {};

TEST_P(Deadlines, FollowThePeriod) {
  const DeadlineCase& c = GetParam();
  FrameDeadlines deadlines(c.period);
  ASSERT_EQ(c.nows.size(), c.deadlines.size());
  for (std::size_t i = 0; i < c.nows.size(); ++i) {
    EXPECT_EQ(deadlines.Next(c.nows[i]), c.deadlines[i]) << "wait " << i << " at " << c.nows[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, Deadlines,
    ::testing::Values(
        // The first frame is due at once, the window having just been shown.
        DeadlineCase{"on_time", 16, {1000, 1000, 1016, 1032}, {1000, 1016, 1032, 1048}},
        // A frame that ran long still aims at the next deadline of the grid.
        DeadlineCase{"a_little_late", 16, {1000, 1004, 1020, 1040}, {1000, 1016, 1032, 1048}},
        // More than a period behind: start afresh rather than rush.
        DeadlineCase{"far_behind", 16, {1000, 1000, 1050, 1066}, {1000, 1016, 1066, 1082}},
        // A wait that input ended early keeps its deadline.
        DeadlineCase{"ended_early", 16, {1000, 1000, 1005, 1016}, {1000, 1016, 1016, 1032}}),
    [](const auto& info) { return std::string(info.param.name); });

// A platform that wakes as scripted and moves its clock to each deadline.
class ScriptedPlatform : public FrameWaitPlatform {
 public:
  explicit ScriptedPlatform(std::vector<FrameWake> wakes) : wakes_(std::move(wakes)) {}

  std::int64_t Now() override { return now_; }
  FrameWake SleepUntil(std::int64_t deadline) override {
    ++sleeps;
    const FrameWake wake = next_ < wakes_.size() ? wakes_[next_++] : FrameWake::kDeadline;
    if (wake == FrameWake::kDeadline) now_ = deadline;
    return wake;
  }
  void HandleOtherMessages() override {
    ++handled;
    now_ += handling_takes;
  }

  int sleeps = 0;
  int handled = 0;
  std::int64_t handling_takes = 0;

 private:
  std::vector<FrameWake> wakes_;
  std::size_t next_ = 0;
  std::int64_t now_ = 100;
};

struct WakeCase {
  const char* name;
  std::vector<FrameWake> wakes;
  std::int64_t handling_takes;
  FrameWake ends_with;
  int sleeps;
  int handled;
  std::int64_t ends_at;
};

class Wakes : public ::testing::TestWithParam<WakeCase> {};

TEST_P(Wakes, EndTheWaitOnlyAtTheDeadlineOrForInput) {
  const WakeCase& c = GetParam();
  FrameDeadlines deadlines(16);
  deadlines.Next(100);  // the first frame, due at once
  ScriptedPlatform platform(c.wakes);
  platform.handling_takes = c.handling_takes;
  EXPECT_EQ(WaitOutFrame(deadlines, platform), c.ends_with);
  EXPECT_EQ(platform.sleeps, c.sleeps);
  EXPECT_EQ(platform.handled, c.handled);
  EXPECT_EQ(platform.Now(), c.ends_at);
}

constexpr FrameWake kDeadline = FrameWake::kDeadline;
constexpr FrameWake kEarly = FrameWake::kEarly;
constexpr FrameWake kOther = FrameWake::kOtherMessage;

INSTANTIATE_TEST_SUITE_P(
    Waits, Wakes,
    ::testing::Values(WakeCase{"quiet", {kDeadline}, 0, kDeadline, 1, 0, 116},
                      WakeCase{"repaints_are_handled_and_waited_past",
                               {kOther, kOther, kOther, kDeadline},
                               1,
                               kDeadline,
                               4,
                               3,
                               116},
                      WakeCase{"input_ends_at_once", {kOther, kEarly}, 1, kEarly, 2, 1, 101},
                      // Handling ran past the deadline: no further sleep.
                      WakeCase{"handling_past_the_deadline", {kOther}, 20, kDeadline, 1, 1, 120}),
    [](const auto& info) { return std::string(info.param.name); });

// The race itself on a modelled display: every clock change and tower row
// asks for a repaint that wakes the wait, yet every frame is a refresh on.
TEST(FramePacing, RepaintsDoNotAddFramesToARace) {
  testing::SaverRun run(testing::OptionsFor("/s"));
  MemoryToolkit& toolkit = run.toolkit;
  constexpr std::uint32_t kPeriod = 16;
  // Through the start lights and the first laps' passes.
  constexpr int kFrames = 2400;
  toolkit.ModelDisplayRefresh(kPeriod);
  std::vector<std::uint32_t> ticks;
  toolkit.SetFrameHook([&] {
    ticks.push_back(toolkit.TickCount());
    if (toolkit.frames_waited() == kFrames) toolkit.PostKey('A');
  });
  run.saver.Run();
  ASSERT_TRUE(toolkit.ended());
  ASSERT_EQ(ticks.size(), static_cast<std::size_t>(kFrames));
  for (std::size_t i = 1; i < ticks.size(); ++i) {
    ASSERT_EQ(ticks[i] - ticks[i - 1], kPeriod) << "frame " << i;
  }
  // The load was there: most waits were woken by a repaint first.
  EXPECT_GT(toolkit.wakes_handled(), kFrames / 2);
}

}  // namespace
}  // namespace korvix
