/*
 * Supplies the fixed field of cars from constant tables. LoadRoster joins each driver to a team
 * and fills the car entries, while SetEntryOrder touches only RunOrder and so can run at every
 * race set-up without disturbing them. Entry numbers tie the tables together: moving a driver's
 * row changes both team and starting place.
 */
#include "race/roster.h"

#include <string>
#include <string_view>

namespace korvix {
namespace {

struct RosterLine {
  std::string_view driver;
  std::int16_t pace;
};

struct TeamLine {
  std::string_view name;
  std::int16_t sprite;
};

// Entries 2k and 2k+1 drive for team k.
constexpr TeamLine kTeams[kTeamCount] = {
    {"Kestrel/Ardent", 2},   {"Fiamma Corse", 0},      {"Celeste GP", 3},
    {"Argent/Volkmar", 1},   {"Brightwell/Oryx", 4},   {"Norrland Racing", 8},
    {"Azuria/Tessaro", 10},  {"Ember Motorsport", 9},  {"Polaris/Ardent", 5},
    {"Union GP/Halcyon", 6}, {"Dune Racing/Sable", 7},
};

constexpr RosterLine kDrivers[kCarCount] = {
    {"T.Marlowe", 41},     {"R.Okafor", 43},   {"L.Verrazzo", 49}, {"D.Halloran", 45},
    {"K.Saarinen", 40},    {"P.Duvall", 39},   {"M.Strand", 50},   {"E.Castell", 48},
    {"J-P.Lindqvist", 46}, {"H.Brandt", 42},   {"S.Oyelaran", 36}, {"F.Ruiz", 37},
    {"A.van Dorn", 35},    {"N.Petrakis", 34}, {"C.Moreau", 38},   {"Y.Harada", 32},
    {"G.Albrecht", 47},    {"I.Novak", 38},    {"B.Whitlock", 44}, {"O.Lindahl", 38},
    {"V.Kowal", 30},       {"Z.Amari", 30},
};

// The driver column is padded to a fixed width so the team names line up in
// the fixed-pitch tower.
constexpr std::size_t kDriverColumn = 14;

// resize pads a short name but would cut one longer than 14 characters; "J-P.Lindqvist" has 13.
// "T.Marlowe" gets five spaces, so its team starts at offset 16.
std::string MakeEntryLabel(std::string_view driver, std::string_view team) {
  std::string label(driver);
  label.resize(kDriverColumn, ' ');
  label += ": ";
  label += team;
  return label;
}

// Indexed by running position. Must stay a permutation of 0..21: a repeated entry would list one
// car twice and drop another.
constexpr std::int32_t kEntryOrder[kCarCount] = {6, 2, 7,  16, 3,  8,  18, 9,  17, 4,  1,
                                                 5, 0, 11, 19, 12, 14, 15, 10, 13, 21, 20};

}  // namespace

void LoadRoster(RaceState& race) {
  for (int entry = 0; entry < kCarCount; ++entry) {
    // Integer division pairs the entries: 6 and 7 both give team 3.
    const TeamLine& team = kTeams[entry / 2];
    CarEntry& car = race.Cars[entry];
    car.EntryLabel = MakeEntryLabel(kDrivers[entry].driver, team.name);
    car.Sprite = team.sprite;
    car.Pace = kDrivers[entry].pace;
  }
}

void SetEntryOrder(RaceState& race) {
  for (int position = 0; position < kCarCount; ++position) {
    race.RunOrder[position] = kEntryOrder[position];
  }
}

}  // namespace korvix
