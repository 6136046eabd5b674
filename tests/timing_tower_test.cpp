/*
 * Checks the texts of the race clock and the timing tower, and which tower rows a passing car
 * writes or blanks. The fixture fills the list with recognisable rows; a test sets the race lap
 * and a car's laps, posts that car's pass and compares the rows. The difference of the two laps
 * chooses between a time and a laps-down text. LappedRow[n] holds the topmost row of the cars n
 * laps down and moves up as such cars pass higher, so the order of the posts matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "race/roster.h"
#include "race_test_support.h"
#include "window/race_clock.h"
#include "window/race_window.h"
#include "window/timing_tower.h"

namespace korvix {
namespace {

// A toolkit with the race window's controls and a tower of a row per car.
class Tower : public ::testing::Test {
 protected:
  // Run creates the window's controls, so it must precede ShowGrid. Each group's top starts at 21,
  // the last row, and the spare entry after the groups is set to 0.
  void SetUp() override {
    toolkit.Run(RaceWindowDesign(), idle);
    LoadRoster(race);
    race.TotalLaps = kRaceLaps;
    std::vector<std::string> grid;
    for (int row = 0; row < kCarCount; ++row) grid.push_back("grid " + std::to_string(row));
    toolkit.ShowGrid(kList1, grid);
    race.Tower.LappedRow.fill(21);
    race.Tower.LappedRow[kTowerRows] = 0;
  }

  // One pass of car CarIndex, as the race loop posts it.
  void PostTimingRow(RaceView& tk, RaceState& state, std::int32_t RowTime, std::int16_t Position,
                     std::int16_t CarIndex) {
    const CarEntry& car = state.Cars[CarIndex];
    // The qualified name is needed because this helper hides the free function of the same name.
    // The braces fill the fields by position, so their order must follow the struct.
    korvix::PostTimingRow(tk, state.Tower,
                          {state.RaceLap, state.TotalLaps, car.LapsDone, car.EntryLabel}, RowTime,
                          Position);
  }

  std::string Row(int row) const { return toolkit.rows(kList1).at(row); }
  std::string Label(int car) const { return race.Cars[car].EntryLabel; }

  // Declared before the toolkit that is given it in SetUp, so it is destroyed after the toolkit.
  race_testing::CountingEvents idle;
  MemoryToolkit toolkit{race_testing::ScreenOptions(1024, 768)};
  RaceState race;
};

TEST(TimeText, Formats) {
  struct Case {
    std::int32_t ms;
    const char* text;
  };
  // Minutes wrap at the hour: 3725004 ms is 62 minutes, 5 seconds and 4 ms, and shows as 2:05:004.
  for (const Case& c :
       {Case{0, "0:00:000"}, Case{59999, "0:59:999"}, Case{60000, "1:00:000"},
        Case{3725004, "2:05:004"}, Case{845120, "14:05:120"}, Case{2345, "0:02:345"}}) {
    EXPECT_EQ(TimeText(c.ms), c.text) << c.ms;
  }
  EXPECT_EQ(LapsDownText(1), "1LAP");
  EXPECT_EQ(LapsDownText(2), "2LAP");
}

TEST(RaceClock, Formats) {
  struct Case {
    std::int16_t h, m, s, ms;
    const char* text;
  };
  // Each field is printed as given, with no carry: 100 minutes stay 100. Padding sets a minimum
  // width and leaves the sign in front, so -5 seconds become -05.
  for (const Case& c : {Case{0, 0, 0, 0, "0:00:00:000"}, Case{0, 7, 5, 9, "0:07:05:009"},
                        Case{0, 59, 59, 999, "0:59:59:999"}, Case{1, 2, 3, 4, "1:02:03:004"},
                        Case{12, 0, 0, 0, "12:00:00:000"}, Case{0, 100, 0, 0, "0:100:00:000"},
                        Case{-1, 0, -5, -32768, "-1:00:-05:-32768"}}) {
    EXPECT_EQ(RaceClockText(c.h, c.m, c.s, c.ms), c.text);
  }
  EXPECT_STREQ(kClockZeroText, "0:00:00:000");
}

TEST_F(Tower, ShowRaceClockWritesOnlyTheClock) {
  toolkit.ShowText(kLabel2, "Starting Grid");
  ShowRaceClock(toolkit, 1, 2, 3, 4);
  EXPECT_EQ(toolkit.Text(kLabel1), "1:02:03:004");
  EXPECT_EQ(toolkit.Text(kLabel2), "Starting Grid");
}

TEST_F(Tower, BannerByRaceLap) {
  struct Case {
    std::int16_t race_lap;
    const char* banner;
  };
  // Only laps 50 and 51 have texts of their own; 52 goes back to the numbered form. The banner is
  // reset before each case, so text left by the case before cannot pass.
  for (const Case& c :
       {Case{-1, "Starting Grid"}, Case{0, "Starting Grid"}, Case{7, "LAP : 07"},
        Case{49, "LAP : 49"}, Case{50, "Final Lap"}, Case{51, "Finish!"}, Case{52, "LAP : 52"}}) {
    toolkit.ShowText(kLabel2, "Starting Grid");
    race.RaceLap = c.race_lap;
    // Equal to the race lap, so the car counts as zero laps down.
    race.Cars[6].LapsDone = c.race_lap;
    PostTimingRow(toolkit, race, 1000, 0, 6);
    EXPECT_EQ(toolkit.Text(kLabel2), c.banner) << c.race_lap;
    EXPECT_EQ(toolkit.ListCount(kList1), kTowerRows);
  }
}

TEST_F(Tower, NoRowBeforeTheFirstTimedLapAndNoBannerFromOthers) {
  for (std::int16_t race_lap : {-1, 0}) {
    race.RaceLap = race_lap;
    PostTimingRow(toolkit, race, 5000, 0, 6);
    EXPECT_EQ(Row(0), "grid 0");
  }
  toolkit.ShowText(kLabel2, "LAP : 03");
  race.RaceLap = 50;
  race.Cars[2].LapsDone = 50;
  // Position 1 on lap 50: the row is written, but only a pass at position 0 may change the banner
  // to "Final Lap".
  PostTimingRow(toolkit, race, 100, 1, 2);
  EXPECT_EQ(toolkit.Text(kLabel2), "LAP : 03");
  EXPECT_EQ(Row(1), "02-0:00:100    " + Label(2));
}

TEST_F(Tower, LastRowIsNumbered22) {
  race.RaceLap = 3;
  race.Cars[20].LapsDone = 3;
  // Positions count from 0 and the printed numbers from 1, so position 21 prints as 22.
  PostTimingRow(toolkit, race, 61000, 21, 20);
  EXPECT_EQ(Row(21), "22-1:01:000    " + Label(20));
}

// Leader on lap 11 to 12, positions 0..17 on the lead lap, 18..21 one down.
TEST_F(Tower, WorkedExampleStepByStep) {
  race.RaceLap = 11;
  // One-lap-down cars begin at row 18 and two-down cars at row 21.
  race.Tower.LappedRow[1] = 18;
  race.Tower.LappedRow[2] = 21;
  toolkit.ShowGrid(kList1, std::vector<std::string>(kCarCount, "old"));
  const int leader = 6;
  // What the race loop does at the leader's pass, then the post.
  BlankRows(toolkit, 0, race.Tower.LappedRow[1]);
  race.RaceLap = 12;
  race.LeaderTime = 845120;
  // Both laps must be 12 before the post; a car still on 11 would be shown as 1LAP instead of its
  // time.
  race.Cars[leader].LapsDone = 12;
  PostTimingRow(toolkit, race, race.LeaderTime, 0, leader);
  EXPECT_EQ(toolkit.Text(kLabel2), "LAP : 12");
  EXPECT_EQ(Row(0), "01-14:05:120    " + Label(leader));
  // Blanking includes both ends, so row 18 is cleared too. Row 0 was cleared as well, then
  // rewritten by the leader's post.
  for (int row = 1; row <= 18; ++row) EXPECT_EQ(Row(row), "") << row;
  for (int row = 19; row <= 21; ++row) EXPECT_EQ(Row(row), "old") << row;

  race.Cars[2].LapsDone = 12;
  PostTimingRow(toolkit, race, 2345, 1, 2);
  EXPECT_EQ(Row(1), "02-0:02:345    " + Label(2));

  race.Cars[9].LapsDone = 11;
  // One lap down, 12 - 11, so the 40000 ms are not shown. The car is at its group's top, so the
  // old rows below it are cleared down to row 21, the top of the next group.
  PostTimingRow(toolkit, race, 40000, 18, 9);
  EXPECT_EQ(Row(18), "19-1LAP    " + Label(9));
  EXPECT_EQ(race.Tower.LappedRow[1], 18);
  for (int row = 19; row <= 21; ++row) EXPECT_EQ(Row(row), "") << row;

  race.Cars[10].LapsDone = 11;
  PostTimingRow(toolkit, race, 41000, 19, 10);
  EXPECT_EQ(Row(19), "20-1LAP    " + Label(10));
  EXPECT_EQ(Row(18), "19-1LAP    " + Label(9));  // no blanking
  EXPECT_EQ(race.Tower.LappedRow[1], 18);

  // Later: position 17 passes one lap down and becomes the group's top.
  race.Cars[11].LapsDone = 11;
  // Row 17 lies above the group's top of 18, so the top moves up and rows 18 to 21 are cleared
  // again, removing cars 9 and 10 until they pass.
  PostTimingRow(toolkit, race, 39000, 17, 11);
  EXPECT_EQ(Row(17), "18-1LAP    " + Label(11));
  EXPECT_EQ(race.Tower.LappedRow[1], 17);
  for (int row = 18; row <= 21; ++row) EXPECT_EQ(Row(row), "") << row;
  EXPECT_EQ(toolkit.ListCount(kList1), kTowerRows);
}

TEST_F(Tower, GroupAboveTheNextGroupOnlyLowersItsTop) {
  race.RaceLap = 20;
  race.Tower.LappedRow[2] = 15;
  race.Tower.LappedRow[3] = 10;  // above its own group's top: nothing to blank
  race.Cars[4].LapsDone = 18;
  // Two laps down at row 12: the top moves from 15 to 12. Blanking would end at the next group's
  // top, 10, which is above its start, so row 13 stays.
  PostTimingRow(toolkit, race, 1, 12, 4);
  EXPECT_EQ(race.Tower.LappedRow[2], 12);
  EXPECT_EQ(Row(13), "grid 13");
  EXPECT_EQ(Row(12), "13-2LAP    " + Label(4));

  // Three down with the group's top at 10: rows 10 to 21 are stale.
  race.Cars[5].LapsDone = 17;
  // Clearing starts at the old top, 10, not just below the new row 5, so row 9 keeps its text.
  PostTimingRow(toolkit, race, 1, 5, 5);
  EXPECT_EQ(race.Tower.LappedRow[3], 5);
  EXPECT_EQ(Row(5), "06-3LAP    " + Label(5));
  EXPECT_EQ(Row(9), "grid 9");
  for (int row = 10; row <= 21; ++row) EXPECT_EQ(Row(row), "") << row;
}

TEST_F(Tower, LapsDownOutsideTheGroupsStillWritesItsRow) {
  struct Case {
    std::int16_t laps_done;
    const char* body;
  };
  race.RaceLap = 30;
  // Differences of -1, -2, 22 and 30 have no group, so LappedRow must stay as it was while the row
  // is still written. A negative one keeps its sign, giving "05--1LAP".
  for (const Case& c : {Case{31, "-1LAP"}, Case{32, "-2LAP"}, Case{8, "22LAP"}, Case{0, "30LAP"}}) {
    const auto before = race.Tower.LappedRow;
    race.Cars[3].LapsDone = c.laps_done;
    PostTimingRow(toolkit, race, 500, 4, 3);
    EXPECT_EQ(Row(4), std::string("05-") + c.body + "    " + Label(3));
    EXPECT_EQ(race.Tower.LappedRow, before);
    EXPECT_EQ(toolkit.ListCount(kList1), kTowerRows);
  }
}

TEST_F(Tower, TwentyOneLapsDownUsesTheSpareEntry) {
  race.RaceLap = 30;
  race.Tower.LappedRow[21] = 21;
  // 30 - 9 is 21 laps down, the last group; its next entry is the spare one.
  race.Cars[3].LapsDone = 9;
  PostTimingRow(toolkit, race, 500, 20, 3);
  EXPECT_EQ(race.Tower.LappedRow[21], 20);
  EXPECT_EQ(Row(21), "grid 21");  // end row 0 from the spare entry: nothing blanked
  EXPECT_EQ(Row(20), "21-21LAP    " + Label(3));
}

TEST_F(Tower, BlankingBounds) {
  // The range includes both ends: 5 to 4 is empty, 3 to 3 is one row. Blanking empties the texts
  // but keeps the rows, so the count does not change.
  BlankRows(toolkit, 5, 4);
  for (int row = 0; row < kCarCount; ++row) EXPECT_NE(Row(row), "");
  BlankRows(toolkit, 3, 3);
  EXPECT_EQ(Row(3), "");
  EXPECT_EQ(Row(4), "grid 4");
  BlankRows(toolkit, 0, 21);
  for (int row = 0; row < kCarCount; ++row) EXPECT_EQ(Row(row), "");
  EXPECT_EQ(toolkit.ListCount(kList1), kTowerRows);
}

}  // namespace
}  // namespace korvix
