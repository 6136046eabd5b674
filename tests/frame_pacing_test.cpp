// The loop every backend runs: a frame only at a deadline, one period after
// the last; whatever wakes the wait is dispatched at once and the wait goes
// on towards the same deadline, so events never add a frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "quiet_core.h"
#include "saver_test_support.h"
#include "toolkit/frame_loop.h"
#include "window/race_window.h"

namespace korvix {
namespace {

struct DeadlineCase {
  const char* name;
  std::int64_t period;
  std::vector<std::int64_t> nows;
  std::vector<std::int64_t> deadlines;
};

void PrintTo(const DeadlineCase& c, std::ostream* out) { *out << c.name; }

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
        // Made more than half a period late (held back by a flood of input),
        // the next frame keeps half a period away from it.
        DeadlineCase{
            "late_past_half_a_period", 16, {1000, 1000, 1026, 1034}, {1000, 1016, 1034, 1050}},
        // More than a period behind: start afresh rather than rush.
        DeadlineCase{"far_behind", 16, {1000, 1000, 1050, 1066}, {1000, 1016, 1066, 1082}},
        // Asked again before the deadline has come, the deadline stays.
        DeadlineCase{"asked_early", 16, {1000, 1000, 1005, 1016}, {1000, 1016, 1016, 1032}}),
    [](const auto& info) { return std::string(info.param.name); });

// A platform that wakes as scripted, moves its clock to each deadline it
// reaches, and answers each dispatch as scripted.
class ScriptedPlatform final : public LoopPlatform {
 public:
  ScriptedPlatform(std::vector<Wake> wakes, std::vector<Verdict> dispatches)
      : wakes_(std::move(wakes)), dispatches_(std::move(dispatches)) {}

  std::int64_t Now() override { return now_; }
  std::int64_t Ticks(int milliseconds) const override { return milliseconds; }
  Wake WaitUntil(std::optional<std::int64_t> deadline) override {
    ++waits;
    const Wake wake = next_wake_ < wakes_.size() ? wakes_[next_wake_++] : Wake::kQuit;
    if (wake == Wake::kDeadline && deadline) now_ = *deadline;
    if (wake == Wake::kEvents) now_ += 1;
    return wake;
  }
  Verdict DispatchEvents() override {
    ++dispatches;
    return next_dispatch_ < dispatches_.size() ? dispatches_[next_dispatch_++] : Verdict::kGoOn;
  }

  int waits = 0;
  int dispatches = 0;

 private:
  std::vector<Wake> wakes_;
  std::vector<Verdict> dispatches_;
  std::size_t next_wake_ = 0;
  std::size_t next_dispatch_ = 0;
  std::int64_t now_ = 100;
};

// Frames for as long as `frames` lasts; each notes the platform's clock.
class CountingCore final : public testing::QuietCore {
 public:
  CountingCore(LoopPlatform& platform, int frames) : platform_(platform), frames_left_(frames) {}
  Verdict OnFrame() override {
    --frames_left_;
    frame_times.push_back(platform_.Now());
    return Verdict::kGoOn;
  }
  bool WantsFrames() const override { return frames_left_ > 0; }
  std::vector<std::int64_t> frame_times;

 private:
  LoopPlatform& platform_;
  int frames_left_;
};

constexpr Wake kDeadline = Wake::kDeadline;
constexpr Wake kEvents = Wake::kEvents;
constexpr Wake kQuit = Wake::kQuit;
constexpr Verdict kGoOn = Verdict::kGoOn;
constexpr Verdict kEndNow = Verdict::kEndNow;

struct LoopCase {
  const char* name;
  int frames_wanted;
  std::vector<Wake> wakes;
  std::vector<Verdict> dispatches;
  Verdict ends_with;
  std::vector<std::int64_t> frame_times;
  int dispatched;
};

void PrintTo(const LoopCase& c, std::ostream* out) { *out << c.name; }

class Loop : public ::testing::TestWithParam<LoopCase> {};

TEST_P(Loop, MakesAFrameOnlyAtADeadline) {
  const LoopCase& c = GetParam();
  ScriptedPlatform platform(c.wakes, c.dispatches);
  CountingCore core(platform, c.frames_wanted);
  FrameDeadlines deadlines(16);
  EXPECT_EQ(RunSaverLoop(core, platform, deadlines), c.ends_with);
  EXPECT_EQ(core.frame_times, c.frame_times);
  EXPECT_EQ(platform.dispatches, c.dispatched);
}

INSTANTIATE_TEST_SUITE_P(Waits, Loop,
                         ::testing::Values(
                             // Each frame dispatches what came with its deadline, then draws.
                             LoopCase{"quiet", 2, {kDeadline, kDeadline}, {}, kGoOn, {100, 116}, 2},
                             // Events in the wait are dispatched there; the frame still comes at
                             // the deadline, one period after the last, and no sooner.
                             LoopCase{"events_wait_on_to_the_same_deadline",
                                      2,
                                      {kDeadline, kEvents, kEvents, kEvents, kDeadline},
                                      {},
                                      kGoOn,
                                      {100, 116},
                                      5},
                             // An event that ends the program ends it in the wait: no frame.
                             LoopCase{"an_ending_event_ends_at_once",
                                      3,
                                      {kDeadline, kEvents},
                                      {kGoOn, kEndNow},
                                      kEndNow,
                                      {100},
                                      2},
                             // The events that came with the deadline are handled before its frame.
                             LoopCase{"an_ending_event_at_the_deadline_draws_nothing",
                                      3,
                                      {kDeadline},
                                      {kEndNow},
                                      kEndNow,
                                      {},
                                      1},
                             LoopCase{
                                 "no_event_can_come", 3, {kDeadline, kQuit}, {}, kGoOn, {100}, 1}),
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

// What a full-screen race shows at each frame on a modelled 16 ms display:
// the tick and the heights of all cars.
struct RaceTrace {
  std::vector<std::uint32_t> ticks;
  std::vector<std::vector<std::int16_t>> rises;
  int frames_after_key = -1;
  bool ended = false;
  int early_wakes = 0;
};

// `flood_per_wait` one-axis pointer moves arrive in every frame wait, each
// time it begins or resumes, up to that many a frame; at frame `key_frame`
// a key is pressed.
RaceTrace TraceRace(int flood_per_wait, int key_frame) {
  testing::SaverRun run(testing::OptionsFor("/s"));
  MemoryToolkit& toolkit = run.toolkit;
  toolkit.ModelDisplayRefresh(16);
  toolkit.SetTick(50000);
  RaceTrace trace;
  int posted_this_frame = 0;
  float x = 0;
  toolkit.SetWaitHook([&] {
    if (posted_this_frame >= flood_per_wait) return;
    ++posted_this_frame;
    x += 15;
    toolkit.PostMouseMove(x, 300);
  });
  toolkit.SetFrameHook([&] {
    posted_this_frame = 0;
    trace.ticks.push_back(toolkit.TickCount());
    const RaceState& race = run.saver.race();
    trace.rises.emplace_back(race.CarRise.begin(), race.CarRise.begin() + kCarCount);
    if (toolkit.frames_waited() == key_frame) toolkit.PostKey('A');
  });
  run.saver.Run();
  trace.ended = toolkit.ended();
  trace.frames_after_key = toolkit.frames_waited() - key_frame;
  trace.early_wakes = toolkit.early_wakes();
  return trace;
}

// One-axis pointer moves never end the saver, and never make a frame: the
// frames come at the same ticks and the cars stand at the same heights as
// without them; the key ends the race as soon as ever.
TEST(FramePacing, AFloodOfOneAxisMovesAddsNoFrame) {
  constexpr int kKeyFrame = 900;  // well into the first race
  const RaceTrace quiet = TraceRace(0, kKeyFrame);
  const RaceTrace flooded = TraceRace(8, kKeyFrame);
  ASSERT_TRUE(quiet.ended);
  ASSERT_TRUE(flooded.ended);
  EXPECT_GT(flooded.early_wakes, 4 * kKeyFrame);
  EXPECT_EQ(flooded.ticks, quiet.ticks);
  EXPECT_EQ(flooded.rises, quiet.rises);
  EXPECT_EQ(flooded.frames_after_key, 0);
  EXPECT_EQ(quiet.frames_after_key, 0);
}

// A core that wants `frames` frames, then its watch every `watch_ms`; the
// frame or the watch numbered `ending_call` (from 1) ends the program.
class WatchedCore final : public testing::QuietCore {
 public:
  WatchedCore(int frames, int watch_ms, int ending_call)
      : frames_left_(frames), watch_ms_(watch_ms), ending_call_(ending_call) {}
  Verdict OnFrame() override {
    --frames_left_;
    return Call();
  }
  bool WantsFrames() const override { return frames_left_ > 0; }
  int WatchIntervalMs() const override { return watch_ms_; }
  Verdict OnWatch() override {
    ++watches;
    return Call();
  }
  int calls = 0;
  int watches = 0;

 private:
  Verdict Call() { return ++calls == ending_call_ ? kEndNow : kGoOn; }
  int frames_left_;
  int watch_ms_;
  int ending_call_;
};

struct CallbackCase {
  const char* name;
  int frames;
  int watch_ms;
  int ending_call;
  // The callback, counted from 0 at 16 ms apart, that answers kEndNow; -1: none.
  int ending_callback;
  int watches;
};

void PrintTo(const CallbackCase& c, std::ostream* out) { *out << c.name; }

class DisplayFrames : public ::testing::TestWithParam<CallbackCase> {};

// Callbacks 16 ms apart for 40 callbacks, or until one answers kEndNow.
TEST_P(DisplayFrames, GiveFramesWhileWantedThenTheWatch) {
  const CallbackCase& c = GetParam();
  WatchedCore core(c.frames, c.watch_ms, c.ending_call);
  FrameCallbacks callbacks(core);
  int ended_at = -1;
  for (int callback = 0; callback < 40 && ended_at < 0; ++callback) {
    if (callbacks.OnDisplayFrame(1000 + 16 * callback) == kEndNow) ended_at = callback;
  }
  EXPECT_EQ(ended_at, c.ending_callback);
  EXPECT_EQ(core.watches, c.watches);
}

INSTANTIATE_TEST_SUITE_P(Callbacks, DisplayFrames,
                         ::testing::Values(
                             // Two frames at the first two callbacks; idle from 1032, the watch is
                             // due at 1282 and 1532, and runs at the callbacks of 1288 and 1544.
                             CallbackCase{"frames_then_the_watch", 2, 250, 0, -1, 2},
                             CallbackCase{"no_watch_wanted", 2, 0, 0, -1, 0},
                             CallbackCase{"a_frame_ends_it", 5, 250, 3, 2, 0},
                             // The first watch, at the callback of 1288 (the 19th).
                             CallbackCase{"the_watch_ends_it", 2, 250, 3, 18, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvix
