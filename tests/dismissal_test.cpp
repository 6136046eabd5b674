/*
 * Checks which input ends the saver in each way it can be started, and what state the ending
 * leaves behind. A full-screen run has to receive its input from a frame hook while Run is still
 * going; in the other modes Run returns first and the queued events are dispatched afterwards.
 * Further tests call the pointer rule and EndSaver directly, or drive whole runs to their end.
 * They judge by the Running flag, the remembered pointer position and the toolkit's counts of
 * hiding and showing the pointer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "saver_test_support.h"
#include "shell/dismissal.h"
#include "window/race_window.h"

namespace korvix {
namespace {

using testing::OptionsFor;
using testing::SaverRun;

// Must match the number in the /p 1234 arguments below, which refer to this window by its handle.
constexpr WindowHandle kPane = 1234;
constexpr WindowHandle kHost = 555;

enum class Input { kKey, kButton, kHeldButton, kRealMove, kMoveXOnly, kClick, kListClick };
enum class Mode { kFullScreen, kUnprepared, kAfterDialog, kPreview };

const char* ArgumentsOf(Mode mode) {
  switch (mode) {
    case Mode::kFullScreen:
      return "/s";
    case Mode::kUnprepared:
      return "/x";
    case Mode::kAfterDialog:
      return "/c";
    case Mode::kPreview:
      return "/p 1234";
  }
  // Reached only for a value outside the enumerators; it gives every path a return.
  return "";
}

void Post(MemoryToolkit& toolkit, Input input) {
  switch (input) {
    case Input::kKey:
      return toolkit.PostKey('Q');
    case Input::kButton:
      return toolkit.PostMouseButton();
    // A press without its release, so no click is completed. The preview ends on kButton but not
    // on this.
    case Input::kHeldButton:
      return toolkit.PostMouseDownOnly();
    // The first move only gives the rule a point to compare with. The second is 15 twips, one
    // pixel, further on both axes, so both coordinates change.
    case Input::kRealMove:
      toolkit.PostMouseMove(150, 300);
      return toolkit.PostMouseMove(165, 315);
    case Input::kMoveXOnly:
      toolkit.PostMouseMove(150, 300);
      return toolkit.PostMouseMove(165, 300);
    case Input::kClick:
      return toolkit.PostClick();
    case Input::kListClick:
      return toolkit.PostListClick();
  }
}

struct InputResult {
  bool ended_by_input = false;
  bool running_after = true;
  bool pointer_hidden = true;
};

// Runs a saver in `mode`, delivers `input` the way the mode receives events,
// and reports whether the input ended the program.
InputResult Deliver(Mode mode, Input input) {
  SaverRun run(OptionsFor(ArgumentsOf(mode)));
  run.toolkit.AddTopLevelWindow(kPane, "pane", {0, 0, 152, 112});
  run.toolkit.AddTopLevelWindow(kHost, "画面のﾌﾟﾛﾊﾟﾃｨ");
  bool bailed_out = false;
  // Run goes on in this mode until something ends the program, so the input is posted from inside
  // it at frame 5. If the run is still going at frame 50, Kill stops it, and bailed_out keeps that
  // stop from counting as an ending by the input.
  if (mode == Mode::kFullScreen) {
    run.toolkit.SetFrameStep(16);
    run.toolkit.SetFrameHook([&] {
      if (run.toolkit.frames_waited() == 5) Post(run.toolkit, input);
      if (run.toolkit.frames_waited() == 50) {
        bailed_out = true;
        run.toolkit.Kill();
      }
    });
  }
  run.saver.Run();
  // Run has already returned with the program alive, so the input goes to the idle window and is
  // handled by DispatchPending.
  if (mode != Mode::kFullScreen) {
    EXPECT_FALSE(run.toolkit.ended());
    Post(run.toolkit, input);
    run.toolkit.DispatchPending();
  }
  return {run.toolkit.ended() && !bailed_out, run.saver.race().Running,
          run.toolkit.pointer_hidden()};
}

struct InputCase {
  Mode mode;
  Input input;
  bool ends;
};

class InputByMode : public ::testing::TestWithParam<InputCase> {};

TEST_P(InputByMode, EndsOnlyWhereItShould) {
  const InputCase& c = GetParam();
  const InputResult result = Deliver(c.mode, c.input);
  EXPECT_EQ(result.ended_by_input, c.ends);
  if (c.ends && c.mode != Mode::kPreview) {
    EXPECT_FALSE(result.pointer_hidden);
  }
  // Running must be false in a preview after each of the inputs, even those that do not end the
  // program.
  if (c.mode == Mode::kPreview) {
    EXPECT_FALSE(result.running_after);
  }
}

// Three modes with seven inputs each and seven more for the preview make 28 cases. A plain click
// ends only the preview, while a key, a real move or a click on the list ends only the other
// modes.
std::vector<InputCase> AllCases() {
  std::vector<InputCase> cases;
  for (Mode mode : {Mode::kFullScreen, Mode::kUnprepared, Mode::kAfterDialog}) {
    cases.push_back({mode, Input::kKey, true});
    cases.push_back({mode, Input::kButton, true});
    cases.push_back({mode, Input::kHeldButton, true});
    cases.push_back({mode, Input::kRealMove, true});
    cases.push_back({mode, Input::kMoveXOnly, false});
    cases.push_back({mode, Input::kClick, false});
    cases.push_back({mode, Input::kListClick, true});
  }
  cases.push_back({Mode::kPreview, Input::kKey, false});
  cases.push_back({Mode::kPreview, Input::kHeldButton, false});
  cases.push_back({Mode::kPreview, Input::kRealMove, false});
  cases.push_back({Mode::kPreview, Input::kMoveXOnly, false});
  cases.push_back({Mode::kPreview, Input::kListClick, false});
  cases.push_back({Mode::kPreview, Input::kButton, true});  // its release completes a click
  cases.push_back({Mode::kPreview, Input::kClick, true});
  return cases;
}

// Both arrays are indexed by enumerator value, so their order must follow Mode and Input. kPreview
// is 3 and kClick is 5, which gives Preview_Click.
std::string CaseName(const InputCase& c) {
  constexpr const char* kModes[] = {"FullScreen", "Unprepared", "AfterDialog", "Preview"};
  constexpr const char* kInputs[] = {"Key",       "Button", "HeldButton", "RealMove",
                                     "MoveXOnly", "Click",  "ListClick"};
  return std::string(kModes[static_cast<int>(c.mode)]) + "_" + kInputs[static_cast<int>(c.input)];
}

void PrintTo(const InputCase& c, std::ostream* out) { *out << CaseName(c); }

INSTANTIATE_TEST_SUITE_P(Table, InputByMode, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return CaseName(info.param); });

// The pointer rule on its own, as sequences of moves over the race window
// in twips (15 a pixel); the saver keeps them as screen pixels.
TEST(PointerRule, EndsOnlyWhenBothCoordinatesChangeAfterTheFirstEvent) {
  struct Case {
    const char* name;
    std::vector<std::pair<float, float>> moves;
    bool ends;
  };
  // In "X then Y" each event differs from the one before it in one coordinate only, so nothing
  // ends, although the last point differs from the first in both. In the last case the third move
  // is compared with {375, 300} and differs from it in both.
  const std::vector<Case> cases = {
      {"first event", {{150, 300}}, false},
      {"same point", {{150, 300}, {150, 300}}, false},
      {"only X changed", {{150, 300}, {375, 300}}, false},
      {"only Y changed", {{150, 300}, {150, 525}}, false},
      {"both changed", {{150, 300}, {375, 525}}, true},
      {"X then Y", {{150, 300}, {375, 300}, {375, 525}}, false},
      {"compares with the last event", {{150, 300}, {375, 300}, {600, 525}}, true},
  };
  for (const Case& c : cases) {
    // With /x, Run returns and leaves a window that takes input, so the moves can be posted
    // afterwards.
    SaverRun run(OptionsFor("/x"));
    run.saver.Run();
    for (auto [x, y] : c.moves) run.toolkit.PostMouseMove(x, y);
    run.toolkit.DispatchPending();
    EXPECT_EQ(run.toolkit.ended(), c.ends) << c.name;
    // The last point is remembered even when it does not end the program: {375, 525} is kept as
    // 375 / 15 = 25 and 525 / 15 = 35.
    if (!c.ends) {
      EXPECT_TRUE(run.saver.pointer().PointerSeen) << c.name;
      EXPECT_EQ(run.saver.pointer().LastPointerX, c.moves.back().first / 15) << c.name;
      EXPECT_EQ(run.saver.pointer().LastPointerY, c.moves.back().second / 15) << c.name;
    }
  }
}

// The window's own place counts: the same client point of a window moved
// elsewhere is another point of the screen.
TEST(PointerRule, RaceWindowPointsAreScreenPixels) {
  struct Case {
    TwipRect window;
    float x_twips, y_twips;
    std::int32_t x, y;
  };
  // The expected point is the window's offset plus the client point, over 15: (1500 + 150) / 15 =
  // 110 and (3000 + 300) / 15 = 220. In the second case 15345 / 15 = 1023 is the last column of a
  // window 1024 pixels wide.
  for (const Case& c :
       {Case{{0, 0, 15360, 11520}, 0, 0, 0, 0}, Case{{0, 0, 15360, 11520}, 15345, 11505, 1023, 767},
        Case{{1500, 3000, 5916, 4968}, 150, 300, 110, 220}}) {
    MemoryToolkit toolkit(OptionsFor("/x"));
    toolkit.SetPlacement(c.window);
    const ScreenPoint point = RaceWindowPointOnScreen(toolkit, toolkit, c.x_twips, c.y_twips);
    EXPECT_EQ(point.x, c.x) << c.window.left << "," << c.x_twips;
    EXPECT_EQ(point.y, c.y) << c.window.top << "," << c.y_twips;
  }
}

TEST(PointerRule, PreviewRemembersTheMoveThatWouldEnd) {
  MemoryToolkit toolkit(OptionsFor("/p 1"));
  RaceState race;
  StartupValues startup("/p");
  PointerState pointer;
  EXPECT_EQ(ApplyPointerRule(toolkit.ports(), race, startup, pointer, {1, 2}), Verdict::kGoOn);
  // Both coordinates change here, which would end the program in another mode. The preview goes
  // on, but must still store the new point.
  EXPECT_EQ(ApplyPointerRule(toolkit.ports(), race, startup, pointer, {3, 4}), Verdict::kGoOn);
  EXPECT_EQ(pointer.LastPointerX, 3);
  EXPECT_EQ(pointer.LastPointerY, 4);
}

// Whatever hid the pointer before, one ending shows it again.
TEST(EndSaver, ShowsThePointerAndEndsTheProgram) {
  MemoryToolkit toolkit(OptionsFor("/s"));
  // The hidden pointer and the cover window are set up by hand, without a run, so the checks below
  // see what EndSaver alone undoes.
  toolkit.ShowPointer(false);
  toolkit.CoverMonitors({{1024, 0, 2048, 768}});
  RaceState race;
  race.Running = true;
  StartupValues startup("/s");
  EXPECT_EQ(EndSaver(toolkit.ports(), race, startup), Verdict::kEndNow);
  EXPECT_FALSE(race.Running);
  EXPECT_FALSE(toolkit.pointer_hidden());
  EXPECT_EQ(toolkit.pointer_shows(), 1);
  EXPECT_TRUE(toolkit.cover_windows().empty());
}

TEST(EndSaver, InPreviewOnlyClearsRunning) {
  MemoryToolkit toolkit(OptionsFor("/p 1"));
  RaceState race;
  race.Running = true;
  // A capital letter must count as a preview too.
  StartupValues startup("/P");
  EXPECT_EQ(EndSaver(toolkit.ports(), race, startup), Verdict::kGoOn);
  EXPECT_FALSE(race.Running);
  EXPECT_EQ(toolkit.pointer_shows(), 0);
}

TEST(Dismissal, KeyDownEndsBeforeItsKeyPressAndNothingRunsAfterwards) {
  SaverRun run(OptionsFor("/x"));
  run.saver.Run();
  run.toolkit.PostKey('K');
  // Queued behind the key, so PointerSeen staying false shows that events left in the queue are
  // not handled after the end.
  run.toolkit.PostMouseMove(1, 1);
  run.toolkit.DispatchPending();
  ASSERT_TRUE(run.toolkit.ended());
  // One call by the key-down's EndSaver; its key-press never ran.
  EXPECT_EQ(run.toolkit.pointer_shows(), 1);
  EXPECT_FALSE(run.saver.pointer().PointerSeen);
  // Input posted after the end must have no effect either, so the count of shows stays at one.
  run.toolkit.PostKey('L');
  run.toolkit.DispatchPending();
  EXPECT_EQ(run.toolkit.pointer_shows(), 1);
}

// Endings that come from a frame of a running saver, or to its idle window.
struct EndingCase {
  const char* name;
  const char* arguments;
  std::uint32_t frame_step;
  int at_frame;  // 0: once Run has returned, to the idle window
  std::function<void(MemoryToolkit&)> post;
  // Sets the exact number of hides and of shows expected, 1 or 0, so a pointer shown twice fails
  // as well.
  bool hides_pointer;
  const char* banner;  // what the lap banner shows at the end; nullptr: not asked
};

void PrintTo(const EndingCase& c, std::ostream* out) { *out << c.name; }

class Endings : public ::testing::TestWithParam<EndingCase> {};

TEST_P(Endings, EndTheProgramAndShowThePointerAgain) {
  const EndingCase& c = GetParam();
  SaverRun run(OptionsFor(c.arguments));
  run.toolkit.AddTopLevelWindow(kPane, "pane", {0, 0, 152, 112});
  run.toolkit.SetFrameStep(c.frame_step);
  run.toolkit.SetFrameHook([&run, &c] {
    if (run.toolkit.frames_waited() == c.at_frame) c.post(run.toolkit);
  });
  run.saver.Run();
  // The program is still alive and its window idle, so the event is posted and dispatched here and
  // not from the frame hook.
  if (c.at_frame == 0) {
    ASSERT_FALSE(run.toolkit.ended());
    c.post(run.toolkit);
    run.toolkit.DispatchPending();
  }
  EXPECT_TRUE(run.toolkit.ended());
  EXPECT_FALSE(run.saver.race().Running);
  EXPECT_FALSE(run.toolkit.pointer_hidden());
  // A preview never hid the pointer, so it never shows it.
  EXPECT_EQ(run.toolkit.pointer_hides(), c.hides_pointer ? 1 : 0);
  EXPECT_EQ(run.toolkit.pointer_shows(), c.hides_pointer ? 1 : 0);
  if (c.banner != nullptr) {
    EXPECT_EQ(run.toolkit.Text(kLabel2), c.banner);
  }
}

// The first key arrives while the banner still reads "Starting Grid", so input must end the
// program before the race has started too. The preview case uses frame 0 because its Run returns
// at once with the window idle.
INSTANTIATE_TEST_SUITE_P(
    Table, Endings,
    ::testing::Values(
        EndingCase{"KeyDuringTheStartLights", "/s", 100, 30,
                   [](MemoryToolkit& toolkit) { toolkit.PostKey(' '); }, true, "Starting Grid"},
        EndingCase{"FullScreenWindowClosedFromOutside", "/s", 16, 10,
                   [](MemoryToolkit& toolkit) { toolkit.PostWindowDestroyed(); }, true, nullptr},
        EndingCase{"DestroyedPreviewWindow", "/p 1234", 0, 0,
                   [](MemoryToolkit& toolkit) { toolkit.PostWindowDestroyed(); }, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace korvix
