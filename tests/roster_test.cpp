/*
 * Checks the starting field that LoadRoster and SetEntryOrder write into a RaceState. The fixture
 * loads the roster before each test, so the tests read race.Cars directly, and the order test then
 * runs SetEntryOrder on the same state. Cars 2n and 2n + 1 form team n. A label holds the driver
 * padded to 14 characters, then a colon, a space and the team.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "race/roster.h"

namespace korvix {
namespace {

class Roster : public ::testing::Test {
 protected:
  void SetUp() override { LoadRoster(race); }
  RaceState race;
};

TEST_F(Roster, PaceTable) {
  EXPECT_EQ(race.Cars[20].Pace, 30);
  EXPECT_EQ(race.Cars[21].Pace, 30);
  EXPECT_EQ(race.Cars[6].Pace, 50);
  for (int entry : {14, 17, 19}) EXPECT_EQ(race.Cars[entry].Pace, 38) << entry;
  for (int entry = 0; entry < kCarCount; ++entry) {
    EXPECT_GE(race.Cars[entry].Pace, 30);
    EXPECT_LE(race.Cars[entry].Pace, 50);
    EXPECT_GE(race.Cars[entry].Pace, race.Cars[20].Pace);
    EXPECT_LE(race.Cars[entry].Pace, race.Cars[6].Pace);
  }
}

TEST_F(Roster, TeammatesShareSpriteAndTeamAndEverySpriteHasOneTeam) {
  // Indexed by team, not by sprite: team 0, which is cars 0 and 1, uses sprite 2. The numbers all
  // differ, so the set must end with 11 members.
  constexpr std::array<int, kTeamCount> kSpriteOfTeam = {2, 0, 3, 1, 4, 8, 10, 9, 5, 6, 7};
  std::set<int> sprites;
  for (int team = 0; team < kTeamCount; ++team) {
    const CarEntry& first = race.Cars[2 * team];
    const CarEntry& second = race.Cars[2 * team + 1];
    EXPECT_EQ(first.Sprite, kSpriteOfTeam[team]);
    EXPECT_EQ(second.Sprite, first.Sprite);
    EXPECT_EQ(first.EntryLabel.substr(14), second.EntryLabel.substr(14));
    sprites.insert(first.Sprite);
  }
  EXPECT_EQ(sprites.size(), 11u);
}

TEST_F(Roster, LabelsAlignTheTeamColumn) {
  std::size_t longest_label = 0;
  std::size_t longest_driver = 0;
  for (int entry = 0; entry < kCarCount; ++entry) {
    const std::string& label = race.Cars[entry].EntryLabel;
    ASSERT_GT(label.size(), 16u);
    EXPECT_EQ(label.substr(14, 2), ": ") << label;
    EXPECT_NE(label[16], ' ') << label;
    // Searching back from column 13 drops the padding. An all-blank name gives npos + 1, which is
    // 0, so the driver is empty and the dot check fails.
    const std::string driver = label.substr(0, label.find_last_not_of(' ', 13) + 1);
    EXPECT_NE(driver.find('.'), std::string::npos) << label;
    longest_driver = std::max(longest_driver, driver.size());
    longest_label = std::max(longest_label, label.size());
  }
  EXPECT_EQ(longest_driver, 13u);
  EXPECT_EQ(longest_label, 33u);
}

TEST_F(Roster, LoadingTouchesOnlyTheRosterFields) {
  RaceState fresh;
  fresh.Cars[3].LapTime = 1234;
  fresh.Cars[3].LapsDone = 7;
  fresh.RunOrder[5] = 9;
  LoadRoster(fresh);
  EXPECT_EQ(fresh.Cars[3].LapTime, 1234);
  EXPECT_EQ(fresh.Cars[3].LapsDone, 7);
  EXPECT_EQ(fresh.RunOrder[5], 9);
  // The array has an entry past the last car, and loading must leave its label empty.
  EXPECT_TRUE(fresh.Cars[kCarCount].EntryLabel.empty());
}

TEST_F(Roster, EntryOrderIsAFixedPermutation) {
  SetEntryOrder(race);
  EXPECT_EQ(race.RunOrder[0], 6);
  EXPECT_EQ(race.RunOrder[4], 3);
  EXPECT_EQ(race.RunOrder[5], 8);
  EXPECT_EQ(race.RunOrder[21], 20);
  // Once sorted, a permutation reads 0, 1, 2 and so on; a car listed twice would break that run.
  std::array<std::int32_t, kCarCount> order{};
  std::copy_n(race.RunOrder.begin(), kCarCount, order.begin());
  std::sort(order.begin(), order.end());
  for (int i = 0; i < kCarCount; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(race.RunOrder[kCarCount], 0);
}

}  // namespace
}  // namespace korvix
