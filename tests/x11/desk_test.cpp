// The monitors' refresh and the primary monitor, as tables; the frame-rate
// overlay's counting.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "platform/x11/desk.h"
#include "platform/x11/frame_rate.h"

namespace korvix::x11 {
namespace {

struct ModeCase {
  const char* what;
  unsigned long dot_clock;
  unsigned int h_total;
  unsigned int v_total;
  bool interlaced;
  bool double_scan;
  double refresh_hz;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.what; }

class ModeTable : public ::testing::TestWithParam<ModeCase> {};

// The refresh is the dot clock over the two totals: 148500000 / (2200 * 1125) = 60. Interlacing
// doubles it, since 74250000 gives 30 whole frames but 60 fields; double scan halves it, since
// 12587500 / (400 * 262) = 120.11 becomes 60.05. A zero clock or zero totals give 0.
TEST_P(ModeTable, ReadsTheRefreshFromTheTimings) {
  const ModeCase& mode = GetParam();
  EXPECT_NEAR(RefreshRateOfMode(mode.dot_clock, mode.h_total, mode.v_total, mode.interlaced,
                                mode.double_scan),
              mode.refresh_hz, 0.01)
      << mode.what;
}

// Timings of common modes (CVT and the old VESA ones).
INSTANTIATE_TEST_SUITE_P(
    Modes, ModeTable,
    ::testing::Values(ModeCase{"1920x1080 60 Hz", 148'500'000, 2200, 1125, false, false, 60.0},
                      ModeCase{"1920x1080 144 Hz", 325'080'000, 2080, 1085, false, false, 144.04},
                      ModeCase{"1024x768 75 Hz", 78'750'000, 1312, 800, false, false, 75.03},
                      ModeCase{"1280x1024 50 Hz", 88'750'000, 1688, 1051, false, false, 50.03},
                      ModeCase{"1920x1080i 30 frames", 74'250'000, 2200, 1125, true, false, 60.0},
                      ModeCase{"320x240 double-scanned", 12'587'500, 400, 262, false, true, 60.05},
                      ModeCase{"a virtual server's mode", 0, 1024, 768, false, false, 0.0},
                      ModeCase{"no totals", 148'500'000, 0, 0, false, false, 0.0}),
    korvix::testing::PrintedCaseName());

struct RateCase {
  double refresh_hz;
  double pacing_hz;
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << "refresh " << c.refresh_hz << " Hz"; }

class RateTable : public ::testing::TestWithParam<RateCase> {};

// A plausible refresh is used as it is and an implausible one gives 60. The 0 that
// RefreshRateOfMode returns for a mode without timings therefore paces at 60.
TEST_P(RateTable, PacesAtTheRefreshOrSixty) {
  EXPECT_DOUBLE_EQ(PacingRate(GetParam().refresh_hz), GetParam().pacing_hz)
      << "refresh " << GetParam().refresh_hz;
}

// The rates from 50 to 240 come back unchanged, while 2 and 5000 become 60; where the limits lie
// between them is not pinned down by these rows.
INSTANTIATE_TEST_SUITE_P(Rates, RateTable,
                         ::testing::Values(RateCase{60.0, 60.0}, RateCase{144.0, 144.0},
                                           RateCase{75.03, 75.03}, RateCase{50.0, 50.0},
                                           RateCase{240.0, 240.0}, RateCase{0.0, 60.0},
                                           RateCase{-1.0, 60.0}, RateCase{2.0, 60.0},
                                           RateCase{5000.0, 60.0}),
                         korvix::testing::PrintedCaseName());

struct PrimaryCase {
  const char* what;
  std::vector<DeskMonitor> monitors;
  int primary;  // index, -1 for none
};

void PrintTo(const PrimaryCase& c, std::ostream* out) { *out << c.what; }

class PrimaryTable : public ::testing::TestWithParam<PrimaryCase> {};

TEST_P(PrimaryTable, MarksExactlyOnePrimary) {
  // A copy, since MarkPrimary changes the list in place and the parameter is const.
  std::vector<DeskMonitor> monitors = GetParam().monitors;
  MarkPrimary(monitors);
  // With no monitors the loop does not run, and the row then checks that MarkPrimary copes with an
  // empty list.
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    // The unmarked monitors are checked too, so a second mark fails as much as a missing one.
    EXPECT_EQ(monitors[i].primary, static_cast<int>(i) == GetParam().primary)
        << GetParam().what << ", monitor " << i;
  }
}

// Boxes are x, y, width and height. kLeft and kRight meet at x = 1024, and kAbove lies at negative
// y, so kLeft is the one of the three at the origin.
const PixelBox kLeft{0, 0, 1024, 768};
const PixelBox kRight{1024, 0, 800, 600};
const PixelBox kAbove{0, -1080, 1920, 1080};

// A mark from the server is kept; without one the first in the list gets it, even where a later
// monitor lies at the origin.
INSTANTIATE_TEST_SUITE_P(
    Desks, PrimaryTable,
    ::testing::Values(PrimaryCase{"the server's mark", {{kLeft, false}, {kRight, true}}, 1},
                      PrimaryCase{
                          "no mark: the first, not the one at the origin", {{kAbove}, {kLeft}}, 0},
                      PrimaryCase{"no mark, none at the origin", {{kRight}, {kAbove}}, 0},
                      PrimaryCase{"one monitor", {{kLeft}}, 0}, PrimaryCase{"no monitor", {}, -1}),
    korvix::testing::PrintedCaseName());

struct BelievedCase {
  const char* what;
  std::vector<DeskMonitor> randr;
  std::vector<DeskMonitor> xinerama;
  std::vector<DeskMonitor> believed;
};

void PrintTo(const BelievedCase& c, std::ostream* out) { *out << c.what; }

class BelievedTable : public ::testing::TestWithParam<BelievedCase> {};

// Xinerama's list is taken when it has several screens and RandR has at most one monitor;
// otherwise RandR's stands. Two RandR tiles against one Xinerama screen stay two, and two against
// two stay RandR's, with their order, marks and rates.
TEST_P(BelievedTable, BelievesXineramaOnlyWhereItSeesMoreThanOneRandRMonitor) {
  const BelievedCase& desk = GetParam();
  const std::vector<DeskMonitor> believed = BelievedMonitors(desk.randr, desk.xinerama);
  // Stops here on a wrong count, since the loop indexes both lists with the same i.
  ASSERT_EQ(believed.size(), desk.believed.size()) << desk.what;
  for (std::size_t i = 0; i < believed.size(); ++i) {
    const PixelBox& got = believed[i].area;
    const PixelBox& want = desk.believed[i].area;
    EXPECT_TRUE(got.x == want.x && got.y == want.y && got.width == want.width &&
                got.height == want.height)
        << desk.what << ", monitor " << i << " at " << got.x << "," << got.y << " " << got.width
        << "x" << got.height;
    EXPECT_EQ(believed[i].primary, desk.believed[i].primary) << desk.what << ", monitor " << i;
    EXPECT_DOUBLE_EQ(believed[i].refresh_hz, desk.believed[i].refresh_hz)
        << desk.what << ", monitor " << i;
  }
}

// kLeft and kRight joined: 1024 + 800 = 1824 wide, and 768 high, the taller of the two.
const PixelBox kBoth{0, 0, 1824, 768};
const PixelBox kTileLeft{0, 0, 1920, 2160};
const PixelBox kTileRight{1920, 0, 1920, 2160};

// Where Xinerama's list replaces a single RandR monitor, that monitor's rate goes to both screens,
// 75 in the first row, but its primary mark does not. The list then comes out unmarked, the state
// in which MarkPrimary picks the first.
INSTANTIATE_TEST_SUITE_P(
    Desks, BelievedTable,
    ::testing::Values(BelievedCase{"RandR joins two heads, Xinerama tells them apart",
                                   {{kBoth, true, 75.0}},
                                   {{kLeft, false}, {kRight, false}},
                                   {{kLeft, false, 75.0}, {kRight, false, 75.0}}},
                      BelievedCase{"a nested server's first head only, and Xinerama's two",
                                   {{kLeft, true, 0.0}},
                                   {{kLeft}, {kRight}},
                                   {{kLeft, false, 0.0}, {kRight, false, 0.0}}},
                      BelievedCase{
                          "no RandR: Xinerama", {}, {{kLeft}, {kRight}}, {{kLeft}, {kRight}}},
                      BelievedCase{"RandR's two monitors over Xinerama's two",
                                   {{kRight, true, 144.0}, {kLeft, false, 60.0}},
                                   {{kLeft}, {kRight}},
                                   {{kRight, true, 144.0}, {kLeft, false, 60.0}}},
                      BelievedCase{"a tiled panel: one RandR monitor, one Xinerama screen",
                                   {{{0, 0, 3840, 2160}, true, 60.0}},
                                   {{{0, 0, 3840, 2160}}},
                                   {{{0, 0, 3840, 2160}, true, 60.0}}},
                      BelievedCase{"RandR's two tiles, Xinerama's one screen",
                                   {{kTileLeft, false, 60.0}, {kTileRight, false, 60.0}},
                                   {{{0, 0, 3840, 2160}}},
                                   {{kTileLeft, false, 60.0}, {kTileRight, false, 60.0}}},
                      BelievedCase{"neither", {}, {}, {}}),
    korvix::testing::PrintedCaseName());

// The window's centre decides, and the primary monitor is the fallback: a window at 1500,700 of
// 100 by 100 has its centre at 1550,750, right of kLeft and below kRight, which ends at y = 600.
TEST(MonitorShowing, FindsTheMonitorUnderAWindowsCentre) {
  // Named, because MonitorShowing returns a pointer into the list it was given and the checks
  // compare addresses.
  std::vector<DeskMonitor> monitors = {{kLeft, true, 60.0}, {kRight, false, 144.0}};
  // The centre is 1100 + 200 and 100 + 150, so 1300,250, inside kRight, which spans x from 1024 to
  // 1824 and y from 0 to 600.
  EXPECT_EQ(MonitorShowing(monitors, {1100, 100, 400, 300}), &monitors[1]);
  EXPECT_EQ(MonitorShowing(monitors, {0, 0, 1024, 768}), &monitors[0]);
  // Mostly off every monitor: the primary one.
  EXPECT_EQ(MonitorShowing(monitors, {1500, 700, 100, 100}), &monitors[0]);
  // An empty list has no primary to fall back on either, hence null.
  EXPECT_EQ(MonitorShowing({}, {0, 0, 10, 10}), nullptr);
}

// ---- The frame-rate overlay's figures ---------------------------------------------

using Clock = FrameRateCounter::Clock;

// The times come from the test, so the figures do not depend on how fast it runs.
TEST(FrameRateCounter, GivesEachSecondsFiguresOnce) {
  FrameRateCounter counter;
  const Clock::time_point start{};
  // The first frame ends no interval; it sets the start from which the second is measured.
  EXPECT_FALSE(counter.OnFrame(start));
  std::optional<FrameRateFigures> figures;
  int frames = 0;
  // Frames 20 ms apart, one of them 40 ms: the 49th ends the second.
  for (auto at = start; !figures; ++frames) {
    // 48 steps of 20 ms and one of 40 make 1000 ms, so the figures come with the 49th step. The
    // mean is then 1000 / 49 = 20.41 ms and the longest 40.
    at += std::chrono::milliseconds(frames == 10 ? 40 : 20);
    figures = counter.OnFrame(at);
  }
  EXPECT_EQ(frames, 49);
  EXPECT_NEAR(figures->frames_per_second, 49.0, 0.01);
  EXPECT_NEAR(figures->mean_frame_ms, 1000.0 / 49, 0.01);
  EXPECT_NEAR(figures->longest_frame_ms, 40.0, 0.01);
  // The next second starts afresh.
  EXPECT_FALSE(counter.OnFrame(start + std::chrono::milliseconds(1040)));
}

TEST(FrameRateRows, ShowsRateAndFrameTime) {
  EXPECT_EQ(FrameRateRows({143.96, 6.946, 7.31}),
            (std::vector<std::string>{"FPS: 144.0", "Frame: 6.9 ms (max 7.3)"}));
}

}  // namespace
}  // namespace korvix::x11
