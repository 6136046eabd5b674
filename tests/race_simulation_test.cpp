#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "race/race_loop.h"
#include "race_test_support.h"
#include "toolkit/number_text.h"
#include "window/race_window.h"

namespace korvix {
namespace {

using race_testing::BannerLog;
using race_testing::BlankLike;
using race_testing::ClockMilliseconds;
using race_testing::DrawSprite;
using race_testing::RaceRig;

constexpr std::uint32_t kRefreshMs = 16;

// A full-screen race as start-up leaves it: the saver caption and Running.
struct FullScreenRace {
  FullScreenRace(int width, int height, std::uint32_t start_tick) : rig(width, height) {
    rig.toolkit.SetCaption(kSaverCaption);
    rig.toolkit.SetTick(start_tick);
    rig.toolkit.SetFrameStep(kRefreshMs);
    rig.race.Running = true;
  }
  // Each start sequence ends with the one repaint of lights out; every wait
  // after it, until the next start lists its grid, belongs to a race frame.
  bool Racing() const {
    const auto starts = std::count(log.banners.begin(), log.banners.end(), "Starting Grid");
    return rig.toolkit.repaints() == starts;
  }
  void Run() {
    RaceLoop loop(race_testing::RacePortsOn(rig.toolkit, log), rig.race);
    loop.Enter(LoopMode::kRace, 0);
    rig.RunFrames(loop);
  }
  RaceRig rig;
  BannerLog log{rig.toolkit};
};

std::vector<std::string> BannersOfOneRace() {
  std::vector<std::string> banners = {"Starting Grid"};
  for (int lap = 1; lap < kRaceLaps; ++lap) banners.push_back("LAP : " + PadNumber(lap, 2));
  banners.push_back("Final Lap");
  banners.push_back("Finish!");
  banners.push_back("LAP : " + PadNumber(kRaceLaps + 2, 2));
  return banners;
}

bool IsPermutation(const RaceState& race) {
  std::array<bool, kCarCount> seen{};
  for (int p = 0; p < kCarCount; ++p) {
    const int car = race.RunOrder[p];
    if (car < 0 || car >= kCarCount || seen[car]) return false;
    seen[car] = true;
  }
  return true;
}

struct Snapshot {
  std::array<std::int16_t, kCarCount> rise{};
  std::array<std::int16_t, kCarCount> laps{};
};

Snapshot Take(const RaceState& race) {
  Snapshot s;
  for (int car = 0; car < kCarCount; ++car) {
    s.rise[car] = race.CarRise[car];
    s.laps[car] = race.Cars[car].LapsDone;
  }
  return s;
}

// What the window should show after a race frame: the grid cars that have
// not moved yet where the start left them, then every car the frame drew,
// in running order, where it was drawn (a frame's rise below its new rise).
PixelImage CarsInView(const RaceRig& rig, const Snapshot& before) {
  PixelImage expected = BlankLike(rig.toolkit.surface());
  const RaceState& race = rig.race;
  auto draw = [&](int car, int rise) {
    DrawSprite(expected, rig.toolkit.picture(Picture1(race.Cars[car].Sprite)),
               race.Cars[car].ScreenX, rig.height() - rise);
  };
  for (int p = 0; p < kCarCount; ++p) {
    const int car = race.RunOrder[p];
    if (race.Cars[car].LapsDone == -1 && race.CarRise[car] == before.rise[car]) {
      draw(car, race.CarRise[car]);
    }
  }
  for (int p = 0; p < kCarCount; ++p) {
    const int car = race.RunOrder[p];
    if (race.CarRise[car] == before.rise[car] + kRisePerFrame) draw(car, before.rise[car]);
  }
  return expected;
}

// At most the frames of a race in a window `height` pixels high: the start,
// then every leader's lap at the base lap's length unseen and its climb
// through the window.
constexpr int MostFramesOfARace(int height) {
  constexpr int kUnseenFrames = kBaseLapTime / kRefreshMs;
  const int seen_frames = (height + kCarSpriteHeightPixels) / kRisePerFrame + 1;
  return kLightsOutMs / kRefreshMs + 1 + (kRaceLaps + 2) * (kUnseenFrames + seen_frames);
}

TEST(RaceSimulation, ThreeWholeRacesOnARefreshClock) {
  FullScreenRace run(640, 480, 123456);
  RaceRig& rig = run.rig;
  rig.toolkit.SetFrameLimit(3 * MostFramesOfARace(480) + MostFramesOfARace(480) / 10);
  Snapshot before;
  bool have_before = false;
  long race_frames = 0;
  int surface_checks = 0;
  rig.toolkit.SetFrameHook([&] {
    // A broken invariant ends the run instead of repeating in every frame.
    if (::testing::Test::HasFatalFailure()) rig.toolkit.Kill();
    ASSERT_EQ(rig.toolkit.ListCount(kList1), kCarCount);
    ASSERT_TRUE(IsPermutation(rig.race));
    const auto starts = std::count(run.log.banners.begin(), run.log.banners.end(), "Starting Grid");
    if (starts == 4) rig.toolkit.Kill();
    if (!run.Racing()) {
      have_before = false;
      return;
    }
    const Snapshot now = Take(rig.race);
    if (have_before) {
      ++race_frames;
      for (int car = 0; car < kCarCount; ++car) {
        // Exactly one step per car and frame: wait, rise, or pass.
        const bool waited = now.rise[car] == before.rise[car] && now.laps[car] == before.laps[car];
        const bool rose =
            now.rise[car] == before.rise[car] + kRisePerFrame && now.laps[car] == before.laps[car];
        const bool passed = now.rise[car] == 0 && before.rise[car] > rig.height() &&
                            now.laps[car] == before.laps[car] + 1;
        ASSERT_TRUE(waited || rose || passed) << "car " << car << " frame " << race_frames;
      }
      if (race_frames % 499 == 0) {
        ++surface_checks;
        ASSERT_EQ(rig.toolkit.surface().pixels, CarsInView(rig, before).pixels)
            << "frame " << race_frames;
      }
    }
    before = now;
    have_before = true;
  });
  run.Run();

  std::vector<std::string> expected;
  for (int race = 0; race < 3; ++race) {
    const std::vector<std::string> one = BannersOfOneRace();
    expected.insert(expected.end(), one.begin(), one.end());
  }
  expected.push_back("Starting Grid");
  EXPECT_EQ(run.log.banners, expected);
  EXPECT_GT(surface_checks, 100);
}

// ---- The tick counter's sign change and wrap --------------------------------

class TickBoundary : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(TickBoundary, TheRaceClockKeepsCountingAcrossIt) {
  // The start takes 6016 ms; the race then runs about a second before the
  // counter crosses the boundary.
  constexpr std::size_t kRaceFrames = 200;
  const int start_passes_wanted = race_testing::StartPasses(kRefreshMs);
  const std::uint32_t boundary = GetParam();
  FullScreenRace run(1024, 768, boundary - 7000u);
  RaceRig& rig = run.rig;
  rig.toolkit.SetFrameLimit(2 * (start_passes_wanted + static_cast<int>(kRaceFrames)));
  std::vector<std::int64_t> clock;
  int start_passes = 0;
  int pole = -1;
  std::vector<int> pole_rises;
  rig.toolkit.SetFrameHook([&] {
    if (!run.Racing()) {
      ++start_passes;
      return;
    }
    // The first race frame's wait still sees the start's zero clock.
    clock.push_back(ClockMilliseconds(rig.toolkit.Text(kLabel1)));
    if (pole < 0) pole = rig.race.RunOrder[0];
    pole_rises.push_back(rig.race.CarRise[pole]);
    if (clock.size() == kRaceFrames) rig.race.Running = false;
  });
  run.Run();

  EXPECT_EQ(start_passes, start_passes_wanted);
  ASSERT_EQ(clock.size(), kRaceFrames);
  for (std::size_t frame = 0; frame < clock.size(); ++frame) {
    ASSERT_EQ(clock[frame], static_cast<std::int64_t>(kRefreshMs * frame)) << frame;
  }
  // The pole (768 pixels high window: rise 368) pulls away after 276 ms and
  // then rises a frame's rise each frame, boundary or not.
  constexpr int kPoleRise = 768 - kPoleTopPixels;
  constexpr int kPoleStart = kPoleRise * kStartStepMs / kSlotPitchPixels;
  for (std::size_t frame = 1; frame < pole_rises.size(); ++frame) {
    const int expected =
        clock[frame] > kPoleStart ? pole_rises[frame - 1] + kRisePerFrame : kPoleRise;
    ASSERT_EQ(pole_rises[frame], expected) << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(SignChangeAndWrap, TickBoundary,
                         ::testing::Values(0x80000000u, 0x00000000u), [](const auto& info) {
                           return std::string(info.param == 0 ? "wrap" : "sign_change");
                         });

}  // namespace
}  // namespace korvix
