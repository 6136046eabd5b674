/*
 * Checks the start sequence pass by pass on the in-memory toolkit: which lights stand in the
 * window, when they go out, and what the grid, the list, the labels and key events do meanwhile.
 * The race is set up first; then the toolkit's clock is moved between passes, either to chosen
 * times by a frame hook or by a fixed step per frame. The hook runs in the wait before a pass, so
 * it sees the picture left by the pass before, and the last picture is read once the run is over.
 * Expected pictures are composed from the race state and compared pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "case_names.h"
#include "race/qualifying.h"
#include "race/start_sequence.h"
#include "race_test_support.h"
#include "toolkit/number_text.h"
#include "window/race_window.h"

namespace korvix {
namespace {

using race_testing::BlankLike;
using race_testing::DrawSprite;
using race_testing::RacePortsOn;
using race_testing::RaceRig;
using race_testing::ShowsSprite;

using Lights = std::vector<int>;  // 1 = the first light, on the right

// Left edges of the lights, first light first. They equal 80, 75, 70, 65 and 60 percent of a 1024
// pixel width, rounded to the nearest pixel: 70 percent is 716.8, hence 717. Rigs used with this
// table must be 1024 wide.
const std::vector<int> kColumns1024 = {819, 768, 717, 666, 614};

// Runs the start sequence with its passes at the given elapsed times after
// t0 and returns, for each pass, the lights the window shows after it.
// Fails the test if the sequence wants more passes than that.
std::vector<Lights> RunPasses(RaceRig& rig, std::uint32_t t0, const std::vector<int>& elapsed,
                              const std::vector<int>& columns) {
  const PixelImage& light = rig.toolkit.picture(kPicture2);
  auto shown = [&] {
    Lights lights;
    for (int k = 0; k < static_cast<int>(columns.size()); ++k) {
      // A light counts only if all its pixels inside the window match, so a partly overdrawn one
      // is reported as missing.
      if (ShowsSprite(rig.toolkit.surface(), light, columns[k], kLightTopPixels))
        lights.push_back(k + 1);
    }
    return lights;
  };
  std::vector<Lights> after_pass;
  // The start tick has to be in place before RunStartSequence, which calls Begin ahead of the
  // first wait and so before the hook can set a time.
  rig.toolkit.SetTick(t0);
  rig.toolkit.SetFrameHook([&] {
    const int pass = rig.toolkit.frames_waited() - 1;
    // In the first wait no pass has run yet, so there is nothing to record. From then on, wait n
    // records the result of pass n - 1.
    if (pass > 0) after_pass.push_back(shown());
    // Kill ends a sequence that outlasts the list, and returning here keeps elapsed[pass] within
    // bounds. The message reads elapsed.back(), so the list must not be empty.
    if (pass >= static_cast<int>(elapsed.size())) {
      ADD_FAILURE() << "the sequence runs a pass after e = " << elapsed.back();
      rig.toolkit.Kill();
      return;
    }
    // Unsigned addition wraps on purpose: from 0xFFFFF000, 6001 ms later is tick 1905.
    rig.toolkit.SetTick(t0 + static_cast<std::uint32_t>(elapsed[pass]));
  });
  rig.RunStartSequence();
  // The last pass has no later wait to record it. After a Kill the hook has already stored that
  // picture, so it isn't added twice.
  if (!rig.toolkit.ended()) after_pass.push_back(shown());
  return after_pass;
}

// The window as it should look with only the grid cars on it.
PixelImage GridRender(const RaceRig& rig, int slots = kCarCount) {
  // Slots are painted in running order, so a later slot covers an earlier one where they overlap.
  // A smaller `slots` leaves out the cars at the end of that order.
  PixelImage expected = BlankLike(rig.toolkit.surface());
  for (int slot = 0; slot < slots; ++slot) {
    const int car = rig.race.RunOrder[slot];
    DrawSprite(expected, rig.toolkit.picture(Picture1(rig.race.Cars[car].Sprite)),
               rig.race.Cars[car].ScreenX, rig.height() - rig.race.CarRise[car]);
  }
  return expected;
}

// One run of the sequence: lights[i] is what the window must show after the pass at elapsed[i], so
// both lists need the same length.
struct PhaseCase {
  const char* name;
  std::vector<int> elapsed;
  std::vector<Lights> lights;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// PhaseCase.
void PrintTo(const PhaseCase& c, std::ostream* out) { *out << c.name; }

class LightPhases : public ::testing::TestWithParam<std::tuple<PhaseCase, std::uint32_t>> {
 protected:
  void SetUp() override { SetUpRace(RacePortsOn(rig.toolkit), rig.race); }
  RaceRig rig{1024, 1024};
};

TEST_P(LightPhases, EachPassShowsOnlyTheLightOfItsPhase) {
  const auto& [c, t0] = GetParam();
  const std::vector<Lights> lights = RunPasses(rig, t0, c.elapsed, kColumns1024);
  EXPECT_EQ(lights, c.lights);
  // Lights out is the one repaint, and the grid is drawn after it.
  EXPECT_EQ(rig.toolkit.repaints(), 1);
  EXPECT_EQ(rig.toolkit.surface().pixels, GridRender(rig).pixels);
}

// A boundary belongs to the phase before it: 1000 ms shows nothing, 1001 ms the first light, and
// 6000 ms still isn't lights out. A pass adds only the light of its own phase, and lights already
// drawn stay. With passes at 1500 and 3500 ms, none falls in the second light's phase, so {1, 3}
// is expected rather than {1, 2, 3}.
const PhaseCase kPhaseCases[] = {
    {"OnePassPerBoundary",
     {1000, 1001, 2000, 2001, 3001, 4001, 5001, 6000, 6001},
     {{}, {1}, {1}, {1, 2}, {1, 2, 3}, {1, 2, 3, 4}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {}}},
    {"StalledThroughTheSecondLight",
     {500, 1500, 3500, 4500, 5999, 7000},
     {{}, {1}, {1, 3}, {1, 3, 4}, {1, 3, 4, 5}, {}}},
    {"FirstPassAfterSixSeconds", {6500}, {{}}},
    {"SixSecondsExactlyIsNotTheEnd", {6000, 6001}, {{5}, {}}},
};

// A start tick just before the counter's sign change and just before its
// wrap: the six seconds must come out the same.
INSTANTIATE_TEST_SUITE_P(Passes, LightPhases,
                         ::testing::Combine(::testing::ValuesIn(kPhaseCases),
                                            ::testing::Values(1000u, 0x7FFFF000u, 0xFFFFF000u)),
                         [](const auto& info) {
                           std::ostringstream name;
                           // GoogleTest allows only letters, digits and underscores here. The
                           // width applies just to the next item written, so setw comes after the
                           // name: tick 1000 ends in 0x000003E8.
                           name << std::get<0>(info.param).name << "_from_0x" << std::hex
                                << std::uppercase << std::setw(8) << std::setfill('0')
                                << std::get<1>(info.param);
                           return name.str();
                         });

struct ColumnCase {
  int width;
  int height;
  std::vector<int> columns;
};

void PrintTo(const ColumnCase& c, std::ostream* out) { *out << c.width << " x " << c.height; }

class LightColumns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(LightColumns, FiveLightsRightToLeftAbovetheGrid) {
  const ColumnCase& c = GetParam();
  RaceRig rig(c.width, c.height);
  SetUpRace(RacePortsOn(rig.toolkit), rig.race);
  PixelImage before_lights_out;
  std::vector<int> elapsed = {1001, 2001, 3001, 4001, 5001, 6001};
  rig.toolkit.SetTick(0);
  rig.toolkit.SetFrameHook([&] {
    const int pass = rig.toolkit.frames_waited() - 1;
    // In the sixth wait the passes at 1001 to 5001 ms have drawn all five lights, and the pass at
    // 6001 ms, which clears them, is still to come.
    if (pass == 5) before_lights_out = rig.toolkit.surface();
    // at() throws if the sequence asks for a seventh pass, instead of reading beyond the list.
    rig.toolkit.SetTick(static_cast<std::uint32_t>(elapsed.at(pass)));
  });
  rig.RunStartSequence();

  // The lights go on after the grid, so they win wherever a car reaches up to them.
  PixelImage expected = GridRender(rig);
  for (int column : c.columns)
    DrawSprite(expected, rig.toolkit.picture(kPicture2), column, kLightTopPixels);
  EXPECT_EQ(before_lights_out.pixels, expected.pixels);
}

INSTANTIATE_TEST_SUITE_P(ScreenWidths, LightColumns,
                         ::testing::Values(ColumnCase{800, 600, {640, 600, 560, 520, 480}},
                                           ColumnCase{1024, 768, {819, 768, 717, 666, 614}},
                                           ColumnCase{1280, 1024, {1024, 960, 896, 832, 768}}),
                         testing::PrintedCaseName());

class StartSequencePasses : public ::testing::Test {
 protected:
  void SetUp() override { SetUpRace(RacePortsOn(rig.toolkit), rig.race); }
  RaceRig rig{1024, 1024};
};

TEST_F(StartSequencePasses, ListsTheGridAndZeroesTheClock) {
  // Leftovers of an earlier race, in the list and both labels, so that the checks below can pass
  // only if the sequence itself rewrites them.
  rig.toolkit.ShowGrid(kList1, {"a", "b", "c"});
  rig.toolkit.ShowText(kLabel1, "1:23:45:678");
  rig.toolkit.ShowText(kLabel2, "Finish!");
  RunPasses(rig, 5000, {6001}, kColumns1024);

  const std::vector<std::string>& rows = rig.toolkit.rows(kList1);
  // Fatal, because the loop below indexes the rows.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kTowerRows));
  for (int slot = 0; slot < kCarCount; ++slot) {
    EXPECT_EQ(rows[slot],
              PadNumber(slot + 1, 2) + "-" + rig.race.Cars[rig.race.RunOrder[slot]].EntryLabel);
  }
  EXPECT_EQ(rows.front().substr(0, 3), "01-");
  EXPECT_EQ(rows.back().substr(0, 3), "22-");
  EXPECT_EQ(rig.toolkit.Text(kLabel1), "0:00:00:000");
  EXPECT_EQ(rig.toolkit.Text(kLabel2), "Starting Grid");
}

TEST_F(StartSequencePasses, EveryPassWaitsForARefreshThenLetsEventsThrough) {
  rig.toolkit.SetTick(100);
  rig.toolkit.SetFrameStep(16);
  std::vector<int> keys_seen_at_wait;
  rig.toolkit.SetFrameHook([&] {
    // Counted before this wait's key is posted. Seeing exactly `pass` keys therefore means that
    // each key from an earlier wait has been delivered by now.
    keys_seen_at_wait.push_back(static_cast<int>(rig.events.keys.size()));
    // Letters in turn, so that each key tells the wait it was posted in.
    rig.toolkit.PostKeyDownOnly(U'A' + (rig.toolkit.frames_waited() - 1) % 26);
  });
  rig.RunStartSequence();
  // 16 ms a refresh: the first pass past 6000 ms is the 376th, at 6016 ms.
  const int passes = race_testing::StartPasses(16);
  ASSERT_EQ(rig.toolkit.frames_waited(), passes);
  // The key posted in the last wait must arrive too. The count also settles what the letters alone
  // can't, as they repeat after 26 passes.
  ASSERT_EQ(rig.events.keys.size(), static_cast<std::size_t>(passes));
  for (int pass = 0; pass < passes; ++pass) {
    EXPECT_EQ(keys_seen_at_wait[pass], pass);
    EXPECT_EQ(rig.events.keys[pass], 'A' + pass % 26);
  }
}

TEST_F(StartSequencePasses, GridCarsStandStillInEveryPass) {
  // Rendered before the run, so a car whose position changed during the sequence would differ from
  // it.
  const PixelImage grid = GridRender(rig);
  int passes_checked = 0;
  rig.toolkit.SetFrameStep(700);
  rig.toolkit.SetFrameHook([&] {
    if (rig.toolkit.frames_waited() == 1) return;
    // Only the lights may differ from the bare grid before lights out.
    const PixelImage& surface = rig.toolkit.surface();
    // Comparison starts below the band of the lights. A fatal failure leaves only this hook call,
    // not the run, and then passes_checked falls short.
    for (int y = kLightTopPixels + kStartLightSize; y < surface.height; ++y) {
      for (int x = 0; x < surface.width; ++x) ASSERT_EQ(surface.At(x, y), grid.At(x, y));
    }
    ++passes_checked;
  });
  rig.RunStartSequence();
  // At 700 ms a frame the ninth pass, at 6300 ms, is the first past six seconds. Its wait and the
  // seven before it each check the preceding pass; the full comparison below covers the ninth.
  EXPECT_EQ(passes_checked, 8);
  EXPECT_EQ(rig.toolkit.surface().pixels, grid.pixels);
}

struct TopEdgeCase {
  int rise_above_height;  // CarRise of slot 1 minus the window height
  int slots_drawn;
};

void PrintTo(const TopEdgeCase& c, std::ostream* out) {
  *out << "second slot's top row " << -c.rise_above_height;
}

// The base fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class GridTopEdge : public StartSequencePasses,
                    public ::testing::WithParamInterface<TopEdgeCase> {};

// A car at or above the top edge ends the grid drawing of the pass.
TEST_P(GridTopEdge, StopsAtTheFirstCarOutOfViewAbove) {
  const TopEdgeCase& c = GetParam();
  const int slot1_car = rig.race.RunOrder[1];
  // The top row is the height minus the rise, so 100 above the height puts it at -100. This must
  // follow SetUp, which has set up the race, and precede the run that draws it.
  rig.race.CarRise[slot1_car] = static_cast<std::int16_t>(rig.height() + c.rise_above_height);
  RunPasses(rig, 0, {6001}, kColumns1024);
  // Slots behind the moved car are left out as well: a sequence that merely skipped that car and
  // went on drawing would not match.
  PixelImage expected = GridRender(rig, c.slots_drawn);
  EXPECT_EQ(rig.toolkit.surface().pixels, expected.pixels);
}

// The limit lies between the first two cases: with the top row at -99 the whole grid is drawn,
// while at -100 only the pole car remains.
INSTANTIATE_TEST_SUITE_P(Rows, GridTopEdge,
                         ::testing::Values(TopEdgeCase{100, 1}, TopEdgeCase{99, kCarCount},
                                           TopEdgeCase{150, 1}),
                         testing::PrintedCaseName());

}  // namespace
}  // namespace korvix
