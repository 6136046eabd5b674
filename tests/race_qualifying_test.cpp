/*
 * Checks how lap times are drawn, how qualifying sorts the field by them and how the grid is laid
 * out from the result. Where an exact result matters the random numbers are scripted, in the order
 * qualifying takes them, which is the entry order; other tests let the toolkit draw its own.
 * RunQualifying works on a RunOrder and a base lap that the caller has set, while SetUpRace sets
 * both, qualifies the field and then gives each slot its rise, column, lap time and start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iomanip>
#include <ostream>
#include <vector>

#include "case_names.h"
#include "race/qualifying.h"
#include "race/roster.h"
#include "race_test_support.h"

namespace korvix {
namespace {

using race_testing::ScreenOptions;

// Just below 1: the largest value the generator can give.
const float kAlmostOne = std::nextafter(1.0f, 0.0f);
// For pace 41 the slowest draw, 32 points, needs r below 0.2 / 9.2.
const float kPace41Threshold = static_cast<float>(0.2 / 9.2);
// The float threshold may itself be rounded to either side of 0.2 / 9.2, so the cases use its two
// neighbours.
const float kBelowPace41Threshold = std::nextafter(kPace41Threshold, 0.0f);
const float kAbovePace41Threshold = std::nextafter(kPace41Threshold, 1.0f);

// The points run from 0.8 of the pace, cut to a whole number, up to the pace itself. Pace 50 gives
// 40 at r = 0 and 50 just below r = 1; for pace 41 the low end is 32.8, hence 32.
struct LapDrawCase {
  int pace;
  float r;
  int points;  // pace points taken off the 70000 ms base lap
};

void PrintTo(const LapDrawCase& c, std::ostream* out) {
  *out << "pace " << c.pace << ", r " << std::setprecision(9) << c.r;
}

class DrawLapTimeRange : public ::testing::TestWithParam<LapDrawCase> {};

// Two numbers are scripted but one may be taken; a second draw would shift the numbers of the cars
// that follow in qualifying.
TEST_P(DrawLapTimeRange, TakesOneRandomNumberAndGivesTheLapOfItsPoints) {
  const LapDrawCase& c = GetParam();
  MemoryToolkit toolkit(ScreenOptions(1024, 768));
  RaceState race;
  race.BaseLapTime = 70000;
  race.Cars[5].Pace = static_cast<std::int16_t>(c.pace);
  toolkit.ScriptRandom({c.r, 0.5f});
  EXPECT_EQ(DrawLapTime(toolkit, race, 5), 70000 - 100 * c.points);
  EXPECT_EQ(toolkit.random_draws(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Paces, DrawLapTimeRange,
    ::testing::Values(LapDrawCase{30, 0.0f, 24}, LapDrawCase{30, kAlmostOne, 30},
                      LapDrawCase{35, 0.0f, 28}, LapDrawCase{35, kAlmostOne, 35},
                      LapDrawCase{41, 0.0f, 32}, LapDrawCase{41, kBelowPace41Threshold, 32},
                      LapDrawCase{41, kAbovePace41Threshold, 33}, LapDrawCase{41, kAlmostOne, 41},
                      LapDrawCase{50, 0.0f, 40}, LapDrawCase{50, 0.5f, 45},
                      LapDrawCase{50, kAlmostOne, 50}),
    testing::PrintedCaseName());

TEST(DrawLapTime, FollowsTheBaseLapTime) {
  MemoryToolkit toolkit(ScreenOptions(1024, 768));
  RaceState race;
  race.BaseLapTime = 50000;
  race.Cars[0].Pace = 30;
  toolkit.ScriptRandom({0.0f});
  EXPECT_EQ(DrawLapTime(toolkit, race, 0), 50000 - 2400);
}

TEST(DrawLapTime, EveryPointOfThePaceRangeComesUp) {
  MemoryToolkit toolkit(ScreenOptions(1024, 768));
  RaceState race;
  race.BaseLapTime = 70000;
  race.Cars[3].Pace = 41;
  std::array<int, 42> seen{};
  for (int draw = 0; draw < 4000; ++draw) {
    const std::int32_t lap = DrawLapTime(toolkit, race, 3);
    // A lap is the base less whole points of 100 ms, so the division below loses nothing.
    ASSERT_EQ(lap % 100, 0);
    const int points = (70000 - lap) / 100;
    // The two range checks end the test before a bad value could index past seen, whose last index
    // is 41.
    ASSERT_GE(points, 32);
    ASSERT_LE(points, 41);
    ++seen[points];
  }
  for (int points = 32; points <= 41; ++points) EXPECT_GT(seen[points], 0) << points;
  // 32 is reached only by r below 0.2 / 9.2: far rarer than each other point.
  EXPECT_LT(seen[32] * 3, seen[33]);
}

// Position in the fixed entry order of every entry number.
std::array<int, kCarCount> EntryOrderRanks() {
  RaceState order;
  SetEntryOrder(order);
  std::array<int, kCarCount> rank{};
  // Inverts RunOrder: entry 6 stands first in the entry order, so rank[6] is 0, and rank[2] is 1.
  for (int position = 0; position < kCarCount; ++position)
    rank[order.RunOrder[position]] = position;
  return rank;
}

class Qualifying : public ::testing::Test {
 protected:
  // RunQualifying needs all three: the paces, the base lap the points come off, and a RunOrder
  // that sets both the order of the draws and the order kept on ties.
  void SetUp() override {
    LoadRoster(race);
    race.BaseLapTime = 70000;
    SetEntryOrder(race);
  }
  MemoryToolkit toolkit{ScreenOptions(1024, 768)};
  RaceState race;
};

struct TieCase {
  float r6;  // entry 6, pace 50, first in the entry order
  float r2;  // entry 2, pace 49, second
  int first;
  int second;
};

void PrintTo(const TieCase& c, std::ostream* out) {
  *out << "entry 6 draws " << c.r6 << ", entry 2 draws " << c.r2;
}

class QualifyingTie : public Qualifying, public ::testing::WithParamInterface<TieCase> {};

// The first two draws go to entries 6 and 2. At 0.5 and 0.58 both earn 45 points, 70000 - 4500 =
// 65500, and 6 stays ahead. At 0.7 entry 2 earns 46 points, 65400, and goes in front. The rest
// draw 0, their slowest lap, and stay out of the first two places.
TEST_P(QualifyingTie, EqualTimesKeepTheEntryOrder) {
  const TieCase& c = GetParam();
  std::vector<float> draws(kCarCount, 0.0f);
  draws[0] = c.r6;
  draws[1] = c.r2;
  toolkit.ScriptRandom(draws);
  RunQualifying(toolkit, race);
  EXPECT_EQ(race.RunOrder[0], c.first);
  EXPECT_EQ(race.RunOrder[1], c.second);
}

INSTANTIATE_TEST_SUITE_P(Entries6And2, QualifyingTie,
                         ::testing::Values(TieCase{0.5f, 0.58f, 6, 2},  // both 45 points: 65500 ms
                                           TieCase{0.5f, 0.7f, 2, 6},   // entry 2 draws 46 points
                                           TieCase{0.6f, 0.58f, 6, 2}),
                         testing::PrintedCaseName());

// Without this check the first tie case would also pass if entry 6 were simply faster.
TEST_F(Qualifying, TheTiedPairDrawsTheSameTime) {
  std::vector<float> draws(kCarCount, 0.0f);
  draws[0] = 0.5f;
  draws[1] = 0.58f;
  toolkit.ScriptRandom(draws);
  RunQualifying(toolkit, race);
  EXPECT_EQ(race.Cars[6].LapTime, 65500);
  EXPECT_EQ(race.Cars[2].LapTime, 65500);
}

TEST_F(Qualifying, SortsByTimeAndBreaksTiesByEntryOrder) {
  const std::array<int, kCarCount> rank = EntryOrderRanks();
  for (int run = 0; run < 50; ++run) {
    // Qualifying reorders RunOrder itself, so without this reset a tie would keep the order left
    // by the previous run.
    SetEntryOrder(race);
    RunQualifying(toolkit, race);
    std::array<bool, kCarCount> seen{};
    for (int p = 0; p < kCarCount; ++p) seen[race.RunOrder[p]] = true;
    ASSERT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool s) { return s; }));
    for (int p = 1; p < kCarCount; ++p) {
      const CarEntry& ahead = race.Cars[race.RunOrder[p - 1]];
      const CarEntry& behind = race.Cars[race.RunOrder[p]];
      ASSERT_LE(ahead.LapTime, behind.LapTime) << "run " << run << " position " << p;
      if (ahead.LapTime == behind.LapTime) {
        ASSERT_LT(rank[race.RunOrder[p - 1]], rank[race.RunOrder[p]]) << "run " << run;
      }
    }
  }
  EXPECT_EQ(toolkit.random_draws(), 50 * kCarCount);
}

// With no roster the paces are 0, no points come off and the whole field ties at 70000. It must
// come out in the order it went in, through SetUpRace as well.
TEST(QualifyingEmptyRoster, GivesTheEntryOrder) {
  MemoryToolkit toolkit(ScreenOptions(1024, 768));
  RaceState race;
  race.BaseLapTime = 70000;
  SetEntryOrder(race);
  const auto entry_order = race.RunOrder;
  RunQualifying(toolkit, race);
  EXPECT_EQ(race.RunOrder, entry_order);
  for (int e = 0; e < kCarCount; ++e) EXPECT_EQ(race.Cars[e].LapTime, 70000) << e;

  SetUpRace(race_testing::RacePortsOn(toolkit), race);
  EXPECT_EQ(race.RunOrder, entry_order);
}

// ---- The grid --------------------------------------------------------------

struct GridCase {
  int height;              // window height, pixels
  float twips;             // twips per pixel
  std::vector<int> rises;  // CarRise of the slots in view; every later slot 0
  int visible_start;       // race time at which the cars in view pull away
};

void PrintTo(const GridCase& c, std::ostream* out) {
  *out << c.height << " px high at " << c.twips << " twips a pixel";
}

class Grid : public ::testing::TestWithParam<GridCase> {
 protected:
  // The screen stays 768 px high while the window's height varies, so the rises have to follow the
  // window. Placements are in twips, hence the factor.
  void Place() {
    const GridCase& c = GetParam();
    toolkit.SetPlacement({0, 0, 1024 * c.twips, c.height * c.twips});
    LoadRoster(race);
    SetUpRace(race_testing::RacePortsOn(toolkit), race);
  }
  // GoogleTest sets the parameter before it builds the fixture, so a member initializer may read
  // it.
  MemoryToolkit toolkit{ScreenOptions(1024, 768, GetParam().twips)};
  RaceState race;
};

// Slot n rises to the height less 400 less 200 * n, or 0 once that is not positive: 768 gives 368,
// 168, 0. The cars in view share one start, 0.75 ms per pixel of the first slot's rise, so 368
// gives 276; the others start at 150 ms a slot. LapStart therefore lies before the race: for slot
// 2, 300 - 71000 = -70700.
TEST_P(Grid, RisesAndStartTimes) {
  const GridCase& c = GetParam();
  Place();
  for (int slot = 0; slot < kCarCount; ++slot) {
    const int car = race.RunOrder[slot];
    const bool in_view = slot < static_cast<int>(c.rises.size());
    EXPECT_EQ(race.CarRise[car], in_view ? c.rises[slot] : 0) << "slot " << slot;
    EXPECT_EQ(race.Cars[car].LapTime, 70000 + 500 * slot) << "slot " << slot;
    const int start = race.Cars[car].LapStart + race.Cars[car].LapTime;
    EXPECT_EQ(start, in_view ? c.visible_start : 150 * slot) << "slot " << slot;
  }
}

// Equal starts are allowed. The cars in view share one, and in a 600 px window slot 1, out of
// view, starts at 150 together with slot 0.
TEST_P(Grid, NoSlotStartsBeforeTheSlotAhead) {
  Place();
  for (int slot = 1; slot < kCarCount; ++slot) {
    const CarEntry& ahead = race.Cars[race.RunOrder[slot - 1]];
    const CarEntry& car = race.Cars[race.RunOrder[slot]];
    EXPECT_GE(car.LapStart + car.LapTime, ahead.LapStart + ahead.LapTime) << slot;
  }
}

INSTANTIATE_TEST_SUITE_P(WindowHeights, Grid,
                         ::testing::Values(GridCase{768, 15.0f, {368, 168}, 276},
                                           GridCase{768, 12.0f, {368, 168}, 276},
                                           GridCase{1024, 15.0f, {624, 424, 224, 24}, 468},
                                           GridCase{1050, 15.0f, {650, 450, 250, 50}, 488},
                                           GridCase{600, 15.0f, {200}, 150},
                                           GridCase{400, 15.0f, {}, 0}),
                         testing::PrintedCaseName());

struct ColumnCase {
  int screen_width;
  float twips;
  int window_width;  // the window's own width must not matter
  int right;         // even slots
  int left;          // odd slots
};

void PrintTo(const ColumnCase& c, std::ostream* out) {
  *out << "screen " << c.screen_width << " px at " << c.twips << " twips a pixel, window "
       << c.window_width << " px";
}

class GridColumns : public ::testing::TestWithParam<ColumnCase> {};

// The columns are the two ends of the racing lane, 0.8 and 0.6 of the screen width in pixels: 1280
// gives 1024 and 768, even with a 200 px window or at 12 twips a pixel.
TEST_P(GridColumns, EvenSlotsRightOddSlotsLeft) {
  const ColumnCase& c = GetParam();
  MemoryToolkit toolkit(ScreenOptions(c.screen_width, 768, c.twips));
  toolkit.SetPlacement({0, 0, c.window_width * c.twips, 768 * c.twips});
  RaceState race;
  LoadRoster(race);
  SetUpRace(race_testing::RacePortsOn(toolkit), race);
  for (int slot = 0; slot < kCarCount; ++slot) {
    EXPECT_EQ(race.Cars[race.RunOrder[slot]].ScreenX, slot % 2 == 0 ? c.right : c.left) << slot;
  }
}

INSTANTIATE_TEST_SUITE_P(ScreenWidths, GridColumns,
                         ::testing::Values(ColumnCase{1024, 15.0f, 1024, 819, 614},
                                           ColumnCase{1280, 15.0f, 1280, 1024, 768},
                                           ColumnCase{1280, 15.0f, 200, 1024, 768},
                                           ColumnCase{1280, 12.0f, 1280, 1024, 768}),
                         testing::PrintedCaseName());

TEST(SetUpRace, ResetsTheRaceAndLeavesTheRestAlone) {
  MemoryToolkit toolkit(ScreenOptions(1024, 768));
  toolkit.SetPlacement({0, 0, 1024 * 15.0f, 768 * 15.0f});
  RaceState race;
  LoadRoster(race);
  for (int e = 0; e < kCarCount; ++e) race.Cars[e].LapsDone = 17;
  race.Tower.LappedRow.fill(3);
  race.RaceLap = 52;
  race.BaseLapTime = 1;
  race.LeaderTime = 123456;
  race.RaceStartTick = 0xFFFFFF00u;
  race.Running = true;
  race.TotalLaps = 50;
  // Index kCarCount lies one past the last car. The arrays have an element there, and set-up must
  // not write to it.
  race.Cars[kCarCount].LapTime = 42;
  race.RunOrder[kCarCount] = 42;
  race.CarRise[kCarCount] = 42;

  SetUpRace(race_testing::RacePortsOn(toolkit), race);

  EXPECT_EQ(race.RaceLap, -1);
  EXPECT_EQ(race.BaseLapTime, 70000);
  // Row 21 is the tower's last, so the first blanking by the leader clears everything below row 0.
  for (int k = 0; k < kCarCount; ++k) EXPECT_EQ(race.Tower.LappedRow[k], 21) << k;
  for (int e = 0; e < kCarCount; ++e) EXPECT_EQ(race.Cars[e].LapsDone, -1) << e;
  EXPECT_EQ(race.LeaderTime, 123456);
  EXPECT_EQ(race.RaceStartTick, 0xFFFFFF00u);
  EXPECT_TRUE(race.Running);
  EXPECT_EQ(race.TotalLaps, 50);
  EXPECT_EQ(race.Tower.LappedRow[kCarCount], 3);
  EXPECT_EQ(race.Cars[kCarCount].LapTime, 42);
  EXPECT_EQ(race.RunOrder[kCarCount], 42);
  EXPECT_EQ(race.CarRise[kCarCount], 42);
  EXPECT_EQ(toolkit.random_draws(), kCarCount);
}

// Only the roster is loaded beforehand; set-up puts the field into entry order itself, and the
// scripted numbers are dealt out in that order.
TEST(SetUpRace, QualifyingDecidesTheGrid) {
  MemoryToolkit toolkit(ScreenOptions(1024, 768));
  toolkit.SetPlacement({0, 0, 1024 * 15.0f, 768 * 15.0f});
  RaceState race;
  LoadRoster(race);
  // At their slowest draws entries 21 and 20 tie for the last slot, and 20,
  // later in the entry order, takes it. A fast lap for entry 20, the last
  // one drawn, must move it up.
  std::vector<float> draws(kCarCount, 0.0f);
  draws[kCarCount - 1] = std::nextafter(1.0f, 0.0f);
  toolkit.ScriptRandom(draws);
  SetUpRace(race_testing::RacePortsOn(toolkit), race);
  EXPECT_NE(race.RunOrder[kCarCount - 1], 20);
  EXPECT_EQ(race.RunOrder[kCarCount - 1], 21);
}

}  // namespace
}  // namespace korvix
