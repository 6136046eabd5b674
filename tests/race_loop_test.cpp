/*
 * Drives the race loop frame by frame on an in-memory toolkit and checks what a frame does to
 * cars, tower, clock and surface. Tests built on RaceFrames hand Run a callback that arranges the
 * state as a frame falls due; the loop then works on it and the expectations read it back. Two
 * sums decide most cases: a car is due at LapStart + LapTime, and its top row is the window height
 * less CarRise. The last tests enter the loop for the preview and the blank window, where it makes
 * a single pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

#include "case_names.h"
#include "race/race_loop.h"
#include "race_test_support.h"
#include "shell/startup_values.h"
#include "toolkit/number_text.h"
#include "window/race_window.h"

namespace korvix {
namespace {

using race_testing::BannerLog;
using race_testing::NonBlackPixels;
using race_testing::RacePortsOn;
using race_testing::RaceRig;
using race_testing::ShowsSprite;

// Race time counts from this tick. It lies well above zero, so a race time of -1 gives tick 499999
// without wrapping.
constexpr std::uint32_t kBaseTick = 500000;
// About 27.8 hours. Cars parked with it come due only if the race time goes beyond that, as it
// does in the 32-bit test, where they start to rise behind the two cars under test.
constexpr std::int32_t kNever = 100000000;

// Race frames without the start sequence: the loop is entered as for the
// blank window, so it skips the start, and then races at once.
// `before_frame(n)` runs as frame n (from 1) falls due and may shape the
// race; after frame `frames` the loop stops, unless that frame began a start
// sequence, whose frames reach `before_frame` too.
class RaceFrames : public ::testing::Test {
 protected:
  // The tick is set before StartRacing so that the race clock counts from kBaseTick, which
  // SetRaceTime relies on. The hook clears Running while the last frame is still to be worked, so
  // that frame runs to its end before the loop stops. Later frames of a start sequence reach
  // before_frame but leave Running alone.
  void Run(int frames, std::function<void(int)> before_frame) {
    rig.toolkit.SetTick(kBaseTick);
    rig.race.Running = true;
    rig.toolkit.SetFrameHook([this, frames, before_frame] {
      const int frame = rig.toolkit.frames_waited();
      before_frame(frame);
      if (frame == frames) rig.race.Running = false;
    });
    RaceLoop loop(RacePortsOn(rig.toolkit, log), rig.race);
    loop.Enter(LoopMode::kBlank, 0);
    loop.StartRacing();
    rig.RunFrames(loop);
  }
  // A negative t wraps in the unsigned sum to a tick below kBaseTick, which is how a clock set
  // back is made.
  void SetRaceTime(std::int32_t t) {
    rig.toolkit.SetTick(kBaseTick + static_cast<std::uint32_t>(t));
  }
  // Every car out of sight and far from due.
  void ParkAll() {
    for (int car = 0; car < kCarCount; ++car) {
      rig.race.Cars[car].LapStart = 0;
      rig.race.Cars[car].LapTime = kNever;
      rig.race.CarRise[car] = 0;
    }
  }
  // Puts `car` at the top edge, due, so that it passes in the next frame.
  void AboutToPass(int car, int rise_above_height = kCarSpriteHeightPixels) {
    // Due at 1000, so the caller must set a race time above 1000; at exactly 1000 the car would
    // not move yet.
    rig.race.Cars[car].LapStart = 0;
    rig.race.Cars[car].LapTime = 1000;
    rig.race.CarRise[car] = static_cast<std::int16_t>(rig.height() + rise_above_height);
  }
  // Gives each row a known text, so a row the frame leaves alone can be told from one it writes or
  // blanks.
  void FillTower() {
    std::vector<std::string> rows;
    for (int row = 0; row < kCarCount; ++row) rows.push_back(Marker(row));
    rig.toolkit.ShowGrid(kList1, rows);
  }
  static std::string Marker(int row) { return "row " + std::to_string(row); }
  int Car(int position) const { return rig.race.RunOrder[position]; }

  RaceRig rig;
  BannerLog log{rig.toolkit};
};

// ---- Due test and top edge ------------------------------------------------

struct DueCase {
  int rise;
  int past_due;  // t - LapStart - LapTime
  int rise_after;
};

void PrintTo(const DueCase& c, std::ostream* out) {
  *out << "rise " << c.rise << ", " << c.past_due << " ms past due";
}

class DueTest : public RaceFrames, public ::testing::WithParamInterface<DueCase> {};

// A car moves when the race time is strictly later than its due time, here 1000 + 5000 = 6000. At
// 6000 a rise of 50 stays 50, at 6001 it becomes 52. Being 7000 ms late adds no extra steps: 300
// becomes 302.
TEST_P(DueTest, ACarComesIntoViewOnlyOnceItsTimeIsPast) {
  const DueCase& c = GetParam();
  int car = -1;
  Run(1, [&](int) {
    ParkAll();
    car = Car(0);
    rig.race.Cars[car].LapStart = 1000;
    rig.race.Cars[car].LapTime = 5000;
    rig.race.CarRise[car] = static_cast<std::int16_t>(c.rise);
    SetRaceTime(6000 + c.past_due);
  });
  EXPECT_EQ(rig.race.CarRise[car], c.rise_after);
  const bool drawn = c.rise_after != c.rise;
  const PixelImage& sprite = rig.toolkit.picture(Picture1(rig.race.Cars[car].Sprite));
  // A car that leaves rise 0 makes its step but shows nothing yet, since its top row is still just
  // below the window.
  EXPECT_EQ(NonBlackPixels(rig.toolkit.surface()) > 0, drawn && c.rise > 1);
  // The sprite is drawn at the rise held before the step, so the picture is one step behind
  // CarRise.
  if (drawn) {
    EXPECT_TRUE(ShowsSprite(rig.toolkit.surface(), sprite, rig.race.Cars[car].ScreenX,
                            rig.height() - c.rise));
  }
}

// Inside korvix a plain testing:: means korvix::testing, where PrintedCaseName comes from, so
// GoogleTest has to be written ::testing.
INSTANTIATE_TEST_SUITE_P(Boundary, DueTest,
                         ::testing::Values(DueCase{0, 0, 0}, DueCase{0, 1, 2}, DueCase{50, 0, 50},
                                           DueCase{50, 1, 52}, DueCase{50, -1, 50},
                                           DueCase{300, 7000, 302}),
                         testing::PrintedCaseName());

struct TopEdgeCase {
  int rise_above_height;  // CarRise - window height; the top row is minus this
  bool passes;
};

void PrintTo(const TopEdgeCase& c, std::ostream* out) {
  *out << "top row " << -c.rise_above_height << (c.passes ? " passes" : " stays");
}

class TopEdge : public RaceFrames, public ::testing::WithParamInterface<TopEdgeCase> {};

// The top row is judged before the step: at -99 the car still rises, to the height plus 101; at
// -100 it passes. A pass puts the rise back to 0, adds a lap and starts the new lap at the race
// time, 9000, not at the due time, 1000.
TEST_P(TopEdge, ACarAtMinus100HasLeftTheWindow) {
  const TopEdgeCase& c = GetParam();
  int car = -1;
  std::int16_t laps_before = 0;
  Run(1, [&](int) {
    ParkAll();
    car = Car(4);
    AboutToPass(car, c.rise_above_height);
    laps_before = rig.race.Cars[car].LapsDone;
    SetRaceTime(9000);
  });
  const CarEntry& entry = rig.race.Cars[car];
  if (c.passes) {
    EXPECT_EQ(rig.race.CarRise[car], 0);
    EXPECT_EQ(entry.LapsDone, laps_before + 1);
    EXPECT_EQ(entry.LapStart, 9000);
  } else {
    EXPECT_EQ(rig.race.CarRise[car], rig.height() + c.rise_above_height + kRisePerFrame);
    EXPECT_EQ(entry.LapsDone, laps_before);
    EXPECT_EQ(entry.LapStart, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, TopEdge,
                         ::testing::Values(TopEdgeCase{100, true}, TopEdgeCase{99, false},
                                           TopEdgeCase{101, true}, TopEdgeCase{0, false}),
                         testing::PrintedCaseName());

// ---- A pass: new lap, new lane ----------------------------------------------

struct LaneCase {
  int screen_width;
  float r;
  int column;
};

void PrintTo(const LaneCase& c, std::ostream* out) {
  *out << c.screen_width << " px wide, r " << std::setprecision(9) << c.r;
}

class Lane : public ::testing::TestWithParam<LaneCase> {};

// The lane runs from 0.6 to 0.8 of the screen width: 1280 px gives 768 at r = 0 and 896 at r =
// 0.5. Taken from the 500 px window it would lie between 300 and 400. The test builds its own rig
// because the screen size changes with the case.
TEST_P(Lane, DrawnAcrossTheMiddleFifthOfTheScreen) {
  const LaneCase& c = GetParam();
  RaceRig rig(c.screen_width, 768);
  // A narrower window: the lane still follows the screen.
  rig.toolkit.SetPlacement({0, 0, 500 * 15.0f, 768 * 15.0f});
  BannerLog log(rig.toolkit);
  int car = -1;
  rig.race.Running = true;
  rig.toolkit.SetFrameHook([&] {
    // Keeps the other cars from passing and using up the scripted numbers.
    for (int other = 0; other < kCarCount; ++other) rig.race.Cars[other].LapTime = kNever;
    car = rig.race.RunOrder[2];
    rig.race.Cars[car].LapStart = 0;
    rig.race.Cars[car].LapTime = 1000;
    rig.race.Cars[car].Pace = 30;
    rig.race.CarRise[car] = static_cast<std::int16_t>(rig.height() + kCarSpriteHeightPixels);
    // Scripted inside the hook because setting up the race has already drawn a number for each
    // car. A pass draws the lap time first and the lane second, so 0 goes to the lap and c.r to
    // the column.
    rig.toolkit.ScriptRandom({0.0f, c.r});
    rig.toolkit.SetTick(rig.race.RaceStartTick + 5000);
    rig.race.Running = false;
  });
  RaceLoop loop(RacePortsOn(rig.toolkit, log), rig.race);
  loop.Enter(LoopMode::kBlank, 0);
  loop.StartRacing();
  rig.RunFrames(loop);
  EXPECT_EQ(rig.race.Cars[car].ScreenX, c.column);
  // Pace 30 at r = 0: 24 points off the base lap.
  EXPECT_EQ(rig.race.Cars[car].LapTime, kBaseLapTime - 24 * kMsPerPacePoint);
}

const float kAlmostOne = std::nextafter(1.0f, 0.0f);

INSTANTIATE_TEST_SUITE_P(Screens, Lane,
                         ::testing::Values(LaneCase{1024, 0.0f, 614},
                                           LaneCase{1024, kAlmostOne, 819},
                                           LaneCase{1280, 0.0f, 768},
                                           LaneCase{1280, kAlmostOne, 1024},
                                           LaneCase{1280, 0.5f, 896}),
                         testing::PrintedCaseName());

// ---- Timing at a pass ------------------------------------------------------

struct LeaderCase {
  int race_lap;
  int lapped_row1;
  int last_blanked;  // -1: nothing blanked
  bool row_written;
};

void PrintTo(const LeaderCase& c, std::ostream* out) {
  *out << "lap " << c.race_lap << ", lapped row " << c.lapped_row1;
}

class LeaderPass : public RaceFrames, public ::testing::WithParamInterface<LeaderCase> {};

// When the leader begins a lap, rows 1 to LappedRow[1] are blanked and row 0 gets the full race
// time, 845120 ms as 14:05:120. With LappedRow[1] at 18, rows 19 to 21 keep their markers. The
// first crossing after the grid, from lap -1 to 0, sets LeaderTime but leaves the tower as it was.
TEST_P(LeaderPass, BlanksTheLeadersGroupAndTimesTheRaceTime) {
  const LeaderCase& c = GetParam();
  int leader = -1;
  Run(1, [&](int) {
    ParkAll();
    FillTower();
    leader = Car(0);
    AboutToPass(leader);
    rig.race.RaceLap = static_cast<std::int16_t>(c.race_lap);
    rig.race.Cars[leader].LapsDone = static_cast<std::int16_t>(c.race_lap);
    rig.race.Tower.LappedRow[1] = static_cast<std::int16_t>(c.lapped_row1);
    rig.race.LeaderTime = 1;
    SetRaceTime(845120);
  });
  EXPECT_EQ(rig.race.RaceLap, c.race_lap + 1);
  EXPECT_EQ(rig.race.LeaderTime, 845120);
  EXPECT_EQ(rig.race.Cars[leader].LapStart, 845120);
  const std::vector<std::string>& rows = rig.toolkit.rows(kList1);
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kTowerRows));
  const std::string label = rig.race.Cars[leader].EntryLabel;
  EXPECT_EQ(rows[0], c.row_written ? "01-14:05:120    " + label : Marker(0));
  for (int row = 1; row < kCarCount; ++row) {
    EXPECT_EQ(rows[row], row <= c.last_blanked ? "" : Marker(row)) << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Laps, LeaderPass,
                         ::testing::Values(LeaderCase{-1, 21, -1, false},
                                           LeaderCase{0, 21, 21, true},
                                           LeaderCase{11, 18, 18, true},
                                           LeaderCase{11, 5, 5, true}),
                         testing::PrintedCaseName());

// Behind the leader a row holds the time since LeaderTime: 847465 - 845120 = 2345 ms, shown as
// 0:02:345. The car's laps go from 11 to 12, level with RaceLap. RaceLap and LeaderTime change
// with the leader's pass and must stay put here.
TEST_F(RaceFrames, APassBehindTheLeaderShowsTheGap) {
  int car = -1;
  Run(1, [&](int) {
    ParkAll();
    FillTower();
    car = Car(1);
    AboutToPass(car);
    rig.race.RaceLap = 12;
    rig.race.Cars[car].LapsDone = 11;
    rig.race.LeaderTime = 845120;
    SetRaceTime(847465);
  });
  EXPECT_EQ(rig.toolkit.rows(kList1)[1], "02-0:02:345    " + rig.race.Cars[car].EntryLabel);
  EXPECT_EQ(rig.race.LeaderTime, 845120);
  EXPECT_EQ(rig.race.RaceLap, 12);
  EXPECT_EQ(rig.race.Cars[car].LapStart, 847465);
}

// ---- Overtaking -------------------------------------------------------------

struct OvertakeCase {
  const char* name;
  // Due times of the cars ahead, leader first, relative to the new due time
  // of the car that passes behind them.
  std::vector<int> ahead;
  int new_position;
};

void PrintTo(const OvertakeCase& c, std::ostream* out) { *out << c.name; }

class Overtake : public RaceFrames, public ::testing::WithParamInterface<OvertakeCase> {};

// The car's new due time, 200000 + 70000 = 270000, is compared with the cars ahead, nearest first.
// It moves past each one due strictly later and stops at the first that is not. With {5, -1, 1} it
// passes the +1 car, stops at -1 and ends in position 2, although the leader at +5 is later too.
TEST_P(Overtake, PastTheUnbrokenRunThatComesIntoViewLater) {
  const OvertakeCase& c = GetParam();
  const int from = static_cast<int>(c.ahead.size());
  constexpr std::int32_t t = 200000;
  std::vector<std::int32_t> order_before;
  Run(1, [&](int) {
    ParkAll();
    FillTower();
    for (int p = 0; p < from; ++p) {
      rig.race.Cars[Car(p)].LapTime = 100000;
      // Chosen so that LapStart + LapTime is the passing car's new due time plus ahead[p]. That is
      // far after t, so these cars stand still during the frame.
      rig.race.Cars[Car(p)].LapStart = t + kBaseLapTime + c.ahead[p] - 100000;
    }
    const int car = Car(from);
    AboutToPass(car);
    // No pace points: the new lap is exactly the 70000 ms base.
    rig.race.Cars[car].Pace = 0;
    rig.race.RaceLap = 3;
    rig.race.Cars[car].LapsDone = 2;
    rig.race.LeaderTime = t - 1000;
    order_before.assign(rig.race.RunOrder.begin(), rig.race.RunOrder.begin() + kCarCount);
    SetRaceTime(t);
  });
  std::vector<std::int32_t> expected = order_before;
  // One car is lifted out and put in at its new place; the others must keep their order among
  // themselves.
  expected.erase(expected.begin() + from);
  expected.insert(expected.begin() + c.new_position, order_before[from]);
  EXPECT_EQ(
      std::vector<std::int32_t>(rig.race.RunOrder.begin(), rig.race.RunOrder.begin() + kCarCount),
      expected);
  // The row just written stays where the car passed.
  EXPECT_EQ(rig.toolkit.rows(kList1)[from], PadNumber(from + 1, 2) + "-0:01:000    " +
                                                rig.race.Cars[order_before[from]].EntryLabel);
}

const OvertakeCase kOvertakeCases[] = {
    {"EqualDueTimeStaysBehind", {0}, 1},
    {"EarlierDueTimeStaysBehind", {5, 5, -1}, 3},
    {"LaterLeaderIsPassed", {1}, 0},
    {"UnbrokenRunOfTwo", {-1, 5, 1}, 1},
    {"CountingStopsAtTheFirstCarKept", {5, -1, 1}, 2},
    {"EqualInsideTheRunStopsIt", {5, 0, 1}, 2},
    {"WholeFieldFromLast", std::vector<int>(kCarCount - 1, 1), 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, Overtake, ::testing::ValuesIn(kOvertakeCases),
                         testing::PrintedCaseName());

// In frame 1 the car passes in second place and is next due at 10000 + 70000 = 80000, earlier than
// the parked leader, so it moves to position 0. Frame 2 must treat it as the leader: RaceLap goes
// from 3 to 4 and row 0 shows the full 90000 ms, not a gap.
TEST_F(RaceFrames, ACarThatTakesTheLeadPassesAsTheLeaderNextTime) {
  int car = -1;
  Run(2, [&](int frame) {
    if (frame == 1) {
      ParkAll();
      FillTower();
      car = Car(1);
      AboutToPass(car);
      rig.race.Cars[car].Pace = 0;
      rig.race.RaceLap = 3;
      rig.race.Cars[car].LapsDone = 2;
      rig.race.LeaderTime = 1000;
      SetRaceTime(10000);
    } else {
      EXPECT_EQ(Car(0), car);
      AboutToPass(car);
      SetRaceTime(90000);
    }
  });
  EXPECT_EQ(Car(0), car);
  EXPECT_EQ(rig.race.RaceLap, 4);
  EXPECT_EQ(rig.race.LeaderTime, 90000);
  EXPECT_EQ(rig.toolkit.Text(kLabel2), "LAP : 04");
  EXPECT_EQ(rig.toolkit.rows(kList1)[0], "01-1:30:000    " + rig.race.Cars[car].EntryLabel);
}

// Two cars pass in one frame, and the first pass must be complete before the next is judged. The
// leader is due at 119000; the second car becomes due at 120000 and stays behind it; the third
// becomes due at 116000 and goes past both. Against the second car's old due time, 1000, it would
// have stayed third.
TEST_F(RaceFrames, TheCarBehindComparesWithTheNewDueTimeOfTheCarAhead) {
  int leader = -1, second = -1, third = -1;
  Run(1, [&](int) {
    ParkAll();
    leader = Car(0);
    second = Car(1);
    third = Car(2);
    constexpr std::int32_t t = 50000;
    rig.race.Cars[leader].LapStart = t;
    rig.race.Cars[leader].LapTime = 69000;
    AboutToPass(second);
    rig.race.Cars[second].Pace = 0;  // next due t + 70000
    AboutToPass(third);
    rig.race.Cars[third].Pace = 50;  // at r = 0 next due t + 66000
    // Two numbers, lap time and lane, for each of the two passes.
    rig.toolkit.ScriptRandom({0.0f, 0.0f, 0.0f, 0.0f});
    SetRaceTime(t);
  });
  EXPECT_EQ(Car(0), third);
  EXPECT_EQ(Car(1), leader);
  EXPECT_EQ(Car(2), second);
  EXPECT_EQ(rig.race.Cars[third].LapTime, 66000);
}

TEST_F(RaceFrames, CarsAreDrawnInRunningOrderSoTheCarBehindCoversTheOneAhead) {
  int ahead = -1, behind = -1;
  Run(1, [&](int) {
    ParkAll();
    ahead = Car(0);
    behind = Car(1);
    for (int car : {ahead, behind}) rig.race.Cars[car].LapTime = 1000;
    // Two liveries, so the overlap shows which car was drawn last.
    rig.race.Cars[ahead].Sprite = 0;
    rig.race.Cars[behind].Sprite = 1;
    // The sprites lie 20 px apart across and 30 px in height, so the second car's sprite is whole
    // only if it is drawn last.
    rig.race.Cars[ahead].ScreenX = 600;
    rig.race.Cars[behind].ScreenX = 620;
    rig.race.CarRise[ahead] = 300;
    rig.race.CarRise[behind] = 330;
    SetRaceTime(5000);
  });
  const PixelImage& surface = rig.toolkit.surface();
  const CarEntry& car = rig.race.Cars[behind];
  EXPECT_TRUE(
      ShowsSprite(surface, rig.toolkit.picture(Picture1(car.Sprite)), 620, rig.height() - 330));
}

// ---- End of a race ----------------------------------------------------------

struct RaceEndCase {
  int race_lap_before;
  bool next_race;
};

void PrintTo(const RaceEndCase& c, std::ostream* out) { *out << "from lap " << c.race_lap_before; }

class RaceEnd : public RaceFrames, public ::testing::WithParamInterface<RaceEndCase> {};

// Going from lap 51 to 52 leads into a new race, going from 50 to 51 does not. The leader passes
// first in the walk, yet the cars behind it must still be drawn before the next race is set up.
// Running is false by then, so the loop ends once the start sequence is over.
TEST_P(RaceEnd, TheLeadersPassPastTheFinishStartsTheNextRaceAfterTheFrame) {
  const RaceEndCase& c = GetParam();
  // The start sequence depends on the clock, so the tick has to advance by itself; StartPasses(16)
  // below counts on the same step.
  rig.toolkit.SetFrameStep(16);
  int in_view = -1;
  int in_view_x = 0;
  bool in_view_drawn = false;
  std::int16_t race_lap_at_start = 0;
  Run(1, [&](int frame) {
    if (frame == 1) {
      ParkAll();
      FillTower();
      AboutToPass(Car(0));
      rig.race.RaceLap = static_cast<std::int16_t>(c.race_lap_before);
      rig.race.Cars[Car(0)].LapsDone = static_cast<std::int16_t>(c.race_lap_before);
      // Walked after the leader's pass in the same frame.
      in_view = Car(10);
      rig.race.Cars[in_view].LapTime = 1000;
      rig.race.CarRise[in_view] = 300;
      // Kept now, because setting up the next race gives the cars new columns.
      in_view_x = rig.race.Cars[in_view].ScreenX;
      SetRaceTime(3000000);
    } else if (frame == 2) {
      // The next race is set up by now, but its start has drawn nothing yet.
      const PixelImage& sprite = rig.toolkit.picture(Picture1(rig.race.Cars[in_view].Sprite));
      in_view_drawn = ShowsSprite(rig.toolkit.surface(), sprite, in_view_x, rig.height() - 300);
      race_lap_at_start = rig.race.RaceLap;
    }
  });
  // No start sequence followed, so the loop stopped after one frame, with the car in view one step
  // higher.
  if (!c.next_race) {
    EXPECT_EQ(rig.toolkit.frames_waited(), 1);
    EXPECT_EQ(rig.race.RaceLap, c.race_lap_before + 1);
    EXPECT_EQ(rig.race.CarRise[in_view], 302);
    return;
  }
  EXPECT_TRUE(in_view_drawn);
  EXPECT_EQ(race_lap_at_start, -1);
  ASSERT_GE(log.banners.size(), 2u);
  EXPECT_EQ(log.banners[log.banners.size() - 2], "LAP : " + PadNumber(kRaceLaps + 2, 2));
  EXPECT_EQ(log.banners.back(), "Starting Grid");
  // A whole start sequence ran, and the new race clock starts where it ended.
  EXPECT_EQ(rig.toolkit.frames_waited(), 1 + race_testing::StartPasses(16));
  EXPECT_EQ(rig.race.RaceStartTick, rig.toolkit.TickCount());
  EXPECT_EQ(rig.race.RaceLap, -1);
  for (int car = 0; car < kCarCount; ++car) EXPECT_EQ(rig.race.Cars[car].LapsDone, -1);
  EXPECT_EQ(rig.toolkit.rows(kList1).front().substr(0, 3), "01-");
}

INSTANTIATE_TEST_SUITE_P(Laps, RaceEnd,
                         ::testing::Values(RaceEndCase{50, false}, RaceEndCase{51, true}),
                         testing::PrintedCaseName());

// ---- Race clock and its limit -----------------------------------------------

struct ClockCase {
  std::int32_t t;
  const char* text;
  bool stops;
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << "race time " << c.t << " ms"; }

class ClockLimit : public RaceFrames, public ::testing::WithParamInterface<ClockCase> {};

// Hour 60 begins at 60 * 3600000 = 216000000 ms. One millisecond less goes on to a second frame;
// the limit itself ends the loop after its frame. Race times below zero show the start and do not
// stop the loop.
TEST_P(ClockLimit, StopsAfterTheFrameThatReachesHour60) {
  const ClockCase& c = GetParam();
  std::string shown;
  int pole = -1;
  std::int16_t pole_rise = 0;
  Run(2, [&](int frame) {
    if (frame == 1) {
      pole = Car(0);
      pole_rise = rig.race.CarRise[pole];
      SetRaceTime(c.t);
    } else {
      // This hook runs before frame 2 is worked, so the label still holds what frame 1 wrote. When
      // the limit stops the loop, frame 2 does not come and the label is read after the run
      // instead.
      shown = rig.toolkit.Text(kLabel1);
    }
  });
  if (c.stops) {
    EXPECT_EQ(rig.toolkit.frames_waited(), 1);
    EXPECT_FALSE(rig.race.Running);
    shown = rig.toolkit.Text(kLabel1);
    // The frame still ran to its end.
    EXPECT_EQ(rig.race.CarRise[pole], pole_rise + kRisePerFrame);
  } else {
    EXPECT_EQ(rig.toolkit.frames_waited(), 2);
  }
  EXPECT_EQ(shown, c.text);
}

INSTANTIATE_TEST_SUITE_P(Times, ClockLimit,
                         ::testing::Values(ClockCase{3599999, "0:59:59:999", false},
                                           ClockCase{215999999, "59:59:59:999", false},
                                           ClockCase{216000000, "60:00:00:000", true},
                                           ClockCase{216003723, "60:00:03:723", true},
                                           ClockCase{2147483647, "596:31:23:647", true},
                                           // A tick counter set back: the start, not "-0:-01".
                                           ClockCase{-1, "0:00:00:000", false},
                                           ClockCase{-3723004, "0:00:00:000", false},
                                           ClockCase{-2147483647 - 1, "0:00:00:000", false}),
                         testing::PrintedCaseName());

// At the top of the race time's range a due time no longer fits 32 bits; it
// must still compare as later than a car ahead that is already in view.
TEST_F(RaceFrames, DueTimesBeyond32BitsStillCompareInOrder) {
  // The car's new due time is kLatest plus a lap. Wrapped to 32 bits it would be negative, earlier
  // than the leader's kLatest - 500, and the car would take the lead.
  constexpr std::int32_t kLatest = 2147483647;
  int leader = -1;
  int car = -1;
  Run(1, [&](int) {
    ParkAll();
    FillTower();
    leader = Car(0);
    car = Car(1);
    rig.race.Cars[leader].LapStart = kLatest - 1000;
    rig.race.Cars[leader].LapTime = 500;
    AboutToPass(car);
    rig.race.Cars[car].LapStart = kLatest - 5000;
    rig.race.RaceLap = 3;
    rig.race.Cars[car].LapsDone = 2;
    // The gap would be twice 2147483647 and is held at 2147483647 ms, which is 596:31:23:647.
    // Tower rows carry no hours, so 31:23:647 appears.
    rig.race.LeaderTime = -2147483647;
    SetRaceTime(kLatest);
  });
  EXPECT_EQ(Car(0), leader);
  EXPECT_EQ(Car(1), car);
  EXPECT_EQ(rig.race.Cars[car].LapStart, kLatest);
  // The gap to a leader's pass a whole range away is shown at the range's end.
  EXPECT_EQ(rig.toolkit.rows(kList1)[1], "02-31:23:647    " + rig.race.Cars[car].EntryLabel);
}

// ---- Preview and the blank window --------------------------------------------------

constexpr WindowHandle kPane = 0x3000;
// Listed under kSaverCaption, the caption that tells the preview a full-screen saver is running.
constexpr WindowHandle kFullScreenInstance = 0x4000;

struct PreviewCase {
  const char* name;
  const char* saver_switch;
  bool pane_alive;
  bool full_screen_running;
  bool ends;
};

void PrintTo(const PreviewCase& c, std::ostream* out) { *out << c.name; }

class Preview : public ::testing::TestWithParam<PreviewCase> {};

// The host is checked before the card is shown: with the pane gone, or a window under the saver's
// caption present, the pass ends with kEndNow and the controls stay as they were. The card
// consists of controls alone, so the surface stays black in every case. The switch /x leads to the
// blank window, where neither the missing pane nor the other instance ends the loop.
TEST_P(Preview, OnePassWatchesTheHostAndShowsTheTitleCard) {
  const PreviewCase& c = GetParam();
  RaceRig rig(1024, 768);
  rig.race = RaceState{};  // the preview never loads the roster
  const LoopMode mode =
      StartupValues(c.saver_switch).IsPreview() ? LoopMode::kPreviewCard : LoopMode::kBlank;
  rig.toolkit.SetPlacement({0, 0, 152 * 15.0f, 112 * 15.0f});
  if (c.pane_alive) rig.toolkit.AddTopLevelWindow(kPane, "pane");
  if (c.full_screen_running) rig.toolkit.AddTopLevelWindow(kFullScreenInstance, kSaverCaption);
  RaceLoop loop(RacePortsOn(rig.toolkit), rig.race);
  loop.Enter(mode, kPane);
  const bool ended = rig.RunFrames(loop) == Verdict::kEndNow;
  EXPECT_EQ(ended, c.ends);
  EXPECT_EQ(rig.toolkit.frames_waited(), 1);
  EXPECT_EQ(NonBlackPixels(rig.toolkit.surface()), 0);
  const bool card = !c.ends && mode == LoopMode::kPreviewCard;
  EXPECT_EQ(rig.toolkit.ControlVisible(kList1), !card);
  EXPECT_EQ(rig.toolkit.ControlVisible(Picture1(0)), card);
  EXPECT_EQ(rig.toolkit.Text(kLabel1), card ? kSaverCaption : "");
  EXPECT_EQ(rig.toolkit.Text(kLabel2), card ? "Ver0.20" : "");
  EXPECT_EQ(rig.toolkit.control(kLabel1).font_points, card ? 10.0f : 18.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, Preview,
    ::testing::Values(PreviewCase{"PaneAlive", "/p", true, false, false},
                      PreviewCase{"PaneAliveUpperCaseSwitch", "/P", true, false, false},
                      PreviewCase{"PaneGone", "/p", false, false, true},
                      PreviewCase{"PaneGoneUpperCaseSwitch", "/P", false, false, true},
                      PreviewCase{"FullScreenInstanceRuns", "/p", true, true, true},
                      PreviewCase{"NotAPreviewSwitchIsNotWatched", "/x", false, true, false}),
    testing::PrintedCaseName());

// Running is not set here, and the loop returns after one pass. The posted key must reach the
// event handler within that pass.
TEST(BlankWindow, OnePassOnlyLetsEventsThrough) {
  RaceRig rig(1024, 768);
  rig.race = RaceState{};
  rig.toolkit.PostKeyDownOnly('K');
  RaceLoop loop(RacePortsOn(rig.toolkit), rig.race);
  loop.Enter(LoopMode::kBlank, 0);
  rig.RunFrames(loop);
  EXPECT_EQ(rig.toolkit.frames_waited(), 1);
  EXPECT_EQ(rig.events.keys, std::vector<int>{'K'});
  EXPECT_EQ(rig.toolkit.Text(kLabel1), "");
  EXPECT_EQ(rig.toolkit.Text(kLabel2), "");
  EXPECT_TRUE(rig.toolkit.rows(kList1).empty());
  EXPECT_TRUE(rig.toolkit.ControlVisible(kList1));
  EXPECT_FALSE(rig.toolkit.ControlVisible(Picture1(0)));
  EXPECT_EQ(NonBlackPixels(rig.toolkit.surface()), 0);
  // The race is still set up, in every mode: the empty roster's grid.
  EXPECT_EQ(rig.race.RaceLap, -1);
  EXPECT_EQ(rig.race.TotalLaps, kRaceLaps);
  // One draw per car, from qualifying; the pass itself takes none.
  EXPECT_EQ(rig.toolkit.random_draws(), kCarCount);
}

}  // namespace
}  // namespace korvix
