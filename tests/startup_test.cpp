/*
 * Runs the whole saver against the in-memory toolkit and checks what each command line leads to: a
 * full-screen race, a preview inside another window, a dialog, or an early end. A test first sets
 * up the toolkit (other windows, the full-screen mark, hooks, a key to end the race), then calls
 * saver.Run(), then reads back what the toolkit recorded. The setup has to come first because
 * Run() makes its decisions from it. The last tests check the number and command-line helpers
 * directly, without a saver.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

#include "case_names.h"
#include "saver_test_support.h"
#include "shell/dialogs.h"
#include "shell/startup_values.h"
#include "toolkit/command_line.h"
#include "toolkit/number_text.h"
#include "window/race_window.h"

namespace korvix {
namespace {

using testing::EndAfterFrames;
using testing::OptionsFor;
using testing::SaverRun;

// The same number as in the "/p 1234" command lines, so that those name this window.
constexpr WindowHandle kPane = 1234;
// The corner is away from 0,0 so that a preview placed at the pane's screen position, rather than
// at its own origin, would fail.
constexpr PixelRect kPaneRect{40, 30, 192, 142};  // 152 x 112

// What a switch leads to. kUnprepared is the result for an unknown switch: the window becomes
// visible, but no mode has renamed it, parented it or filled its list.
enum class Outcome { kFullScreen, kPreview, kSettings, kPassword, kUnprepared };

struct ModeCase {
  const char* arguments;
  Outcome outcome;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModeCase. The quotes keep the empty command line visible in a failure message.
void PrintTo(const ModeCase& c, std::ostream* out) { *out << '"' << c.arguments << '"'; }

class ModeTable : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTable, SwitchSelectsMode) {
  SaverRun run(OptionsFor(GetParam().arguments));
  run.toolkit.AddTopLevelWindow(kPane, "pane", kPaneRect);
  // Set for every case, although only the full-screen race needs the key to return. The preview
  // case still expects ended() to be false.
  EndAfterFrames(run.toolkit, 3);
  run.saver.Run();
  const MemoryToolkit& tk = run.toolkit;
  switch (GetParam().outcome) {
    case Outcome::kFullScreen:
      EXPECT_EQ(tk.Caption(), kSaverCaption);
      // Placement is in twips: at 15 twips per pixel the 1024 x 768 screen is 15360 x 11520.
      EXPECT_EQ(tk.Placement(), (TwipRect{0, 0, 1024 * 15, 768 * 15}));
      EXPECT_TRUE(tk.window_topmost());
      EXPECT_TRUE(tk.window_shown());
      EXPECT_TRUE(tk.ended());  // by the key, cursor shown again
      EXPECT_FALSE(tk.pointer_hidden());
      break;
    case Outcome::kPreview:
      EXPECT_EQ(tk.Caption(), kPreviewCaption);
      EXPECT_EQ(tk.window_parent(), kPane);
      // The pane's 152 x 112 pixels give 2280 x 1680 twips, placed at the parent's origin.
      EXPECT_EQ(tk.Placement(), (TwipRect{0, 0, 152 * 15, 112 * 15}));
      EXPECT_FALSE(tk.window_topmost());
      EXPECT_EQ(run.saver.startup().PreviewParent, kPane);
      EXPECT_FALSE(tk.ended());
      EXPECT_FALSE(tk.pointer_hidden());
      break;
    case Outcome::kSettings:
    case Outcome::kPassword: {
      // An assertion that stops the test, because the first dialog is indexed below.
      ASSERT_EQ(tk.dialogs().size(), 1u);
      const WindowDesign expected = GetParam().outcome == Outcome::kSettings
                                        ? SettingsDialogDesign()
                                        : PasswordDialogDesign();
      EXPECT_EQ(tk.dialogs()[0].design.caption, expected.caption);
      EXPECT_EQ(tk.Caption(), "Form1");
      break;
    }
    case Outcome::kUnprepared:
      EXPECT_EQ(tk.Caption(), "Form1");
      EXPECT_EQ(tk.Placement(), (TwipRect{0, 0, 5916, 4968}));
      EXPECT_TRUE(tk.window_topmost());
      EXPECT_TRUE(tk.window_visible());
      EXPECT_FALSE(tk.ended());
      EXPECT_FALSE(tk.pointer_hidden());
      EXPECT_EQ(tk.ListCount(kList1), 0);
      break;
  }
  // The flag of a full-screen race after its end is checked in TwoSaversShareNothing.
  if (GetParam().outcome != Outcome::kFullScreen) {
    EXPECT_FALSE(run.saver.race().Running);
  }
}

// The letter's case does not matter and the handle may follow a space or a colon, but the slash is
// required: "-s" and "s" select nothing. An empty command line opens the settings, as "/c" does.
INSTANTIATE_TEST_SUITE_P(
    Switches, ModeTable,
    ::testing::Values(ModeCase{"/s", Outcome::kFullScreen}, ModeCase{"/S", Outcome::kFullScreen},
                      ModeCase{"/p 1234", Outcome::kPreview},
                      ModeCase{"/p:1234", Outcome::kPreview},
                      ModeCase{"/P 1234", Outcome::kPreview},
                      ModeCase{"/c:1234", Outcome::kSettings}, ModeCase{"/C", Outcome::kSettings},
                      ModeCase{"", Outcome::kSettings}, ModeCase{"/a 1234", Outcome::kPassword},
                      ModeCase{"/A", Outcome::kPassword}, ModeCase{"-s", Outcome::kUnprepared},
                      ModeCase{"s", Outcome::kUnprepared}, ModeCase{"/x", Outcome::kUnprepared}),
    [](const ::testing::TestParamInfo<ModeCase>& info) {
      // GoogleTest needs test names that are unique and made of letters, digits and underscores,
      // so the raw arguments cannot serve as names.
      return testing::CommandLineName(info.param.arguments);
    });

TEST(Startup, SaverSwitchIsTheFirstTwoCharacters) {
  struct Case {
    const char* arguments;
    const char* saver_switch;
  };
  // Covers text longer than two characters, exactly two, one and none. The last case counts
  // characters, not bytes: each of these kana takes several bytes in UTF-8, so a cut after two
  // bytes would split the first one.
  for (const Case& c : {Case{"/c:1234", "/c"}, Case{"/x", "/x"}, Case{"s", "s"}, Case{"", ""},
                        Case{"ｽｸﾘｰﾝ", "ｽｸ"}}) {
    SaverRun run(OptionsFor(c.arguments));
    // "/c:1234" and the empty command line open the settings dialog, which this action closes.
    run.toolkit.SetDialogAction(DialogAction::kClose);
    run.saver.Run();
    EXPECT_EQ(run.saver.startup().SaverSwitch, c.saver_switch) << c.arguments;
  }
}

TEST(Startup, RunningFullScreenInstanceEndsEveryStart) {
  for (const char* arguments : {"/s", "/p 1234", "/c", "/a", "/x"}) {
    SaverRun run(OptionsFor(arguments));
    run.toolkit.AddTopLevelWindow(kPane, "pane", kPaneRect);
    // Another instance is recognised by its window caption alone; 77 is just a handle that differs
    // from the pane's.
    run.toolkit.AddTopLevelWindow(77, kSaverCaption);
    run.saver.Run();
    EXPECT_TRUE(run.toolkit.ended()) << arguments;
    EXPECT_TRUE(run.toolkit.dialogs().empty()) << arguments;
    EXPECT_FALSE(run.toolkit.window_visible()) << arguments;
    // Neither count can be negative, so a sum of 0 means the pointer was not touched, not that a
    // hide was balanced by a show.
    EXPECT_EQ(run.toolkit.pointer_hides() + run.toolkit.pointer_shows(), 0) << arguments;
  }
}

TEST(Startup, RunningPreviewDoesNotBlockFullScreen) {
  SaverRun run(OptionsFor("/s"));
  // Only kSaverCaption blocks a start. If the two captions were ever made equal, an open preview
  // would keep the full-screen saver from running.
  run.toolkit.AddTopLevelWindow(77, kPreviewCaption);
  EndAfterFrames(run.toolkit, 2);
  run.saver.Run();
  EXPECT_EQ(run.toolkit.Caption(), kSaverCaption);
  EXPECT_TRUE(run.toolkit.window_shown());
}

TEST(Startup, PropsTitleFollowsTheHostWindow) {
  for (bool spaced_host : {true, false}) {
    SaverRun run(OptionsFor("/p 1234"));
    run.toolkit.AddTopLevelWindow(kPane, "pane", kPaneRect);
    const WindowHandle host = 555;
    // Just one of the two titles exists in each round, so the title stored in startup() shows
    // which window was found, and that window is the one raised.
    run.toolkit.AddTopLevelWindow(host, spaced_host ? kPropsTitleSpaced : kPropsTitle);
    run.saver.Run();
    EXPECT_EQ(run.saver.startup().PropsTitle, spaced_host ? kPropsTitleSpaced : kPropsTitle);
    EXPECT_EQ(run.toolkit.brought_to_top(), host);
  }
}

TEST(Startup, PreviewWithoutHostTitleBringsNothingToTop) {
  SaverRun run(OptionsFor("/p 1234"));
  run.toolkit.AddTopLevelWindow(kPane, "pane", kPaneRect);
  run.saver.Run();
  EXPECT_EQ(run.saver.startup().PropsTitle, kPropsTitle);
  // With no host window found, the title falls back to kPropsTitle and the raise is still
  // requested once, with handle 0. A test that counts raises must therefore expect 1 here, not 0.
  EXPECT_EQ(run.toolkit.brought_to_top_calls(), 1);
  EXPECT_EQ(run.toolkit.brought_to_top(), 0);
}

TEST(Startup, PreviewIsSizedFromThePaneAtEveryScale) {
  struct Case {
    float twips_per_pixel;
    PixelRect pane;
  };
  // The size comes from the differences of the edges, so the pane's position must cancel out. At
  // 12 twips per pixel, 100 to 290 is 190 pixels, or 2280 twips; at 15, -20 to 0 is 20 pixels, or
  // 300 twips.
  for (const Case& c : {Case{15.0f, {0, 0, 152, 112}}, Case{12.0f, {100, 50, 290, 190}},
                        Case{15.0f, {-20, -10, 0, 0}}}) {
    SaverRun run(OptionsFor("/p 1234", 1024, 768, c.twips_per_pixel));
    run.toolkit.AddTopLevelWindow(kPane, "pane", c.pane);
    run.saver.Run();
    const TwipRect place = run.toolkit.Placement();
    EXPECT_EQ(place.left, 0.0f);
    EXPECT_EQ(place.top, 0.0f);
    EXPECT_FLOAT_EQ(place.width, c.twips_per_pixel * (c.pane.right - c.pane.left));
    EXPECT_FLOAT_EQ(place.height, c.twips_per_pixel * (c.pane.bottom - c.pane.top));
    EXPECT_EQ(run.toolkit.window_parent(), kPane);
  }
}

// Covers a missing handle, text that reads as 0, an explicit 0, a number no window has, and three
// values outside the 32-bit range, one of them in exponent form. All of them end before the window
// becomes visible or gets a parent.
TEST(Startup, PreviewWithoutAUsablePaneEndsAtOnce) {
  for (const char* arguments :
       {"/p", "/p abc", "/p 0", "/p 4321", "/p 99999999999", "/p -99999999999", "/p 1e12"}) {
    SaverRun run(OptionsFor(arguments));
    run.toolkit.AddTopLevelWindow(kPane, "pane", kPaneRect);
    run.saver.Run();
    EXPECT_TRUE(run.toolkit.ended()) << arguments;
    EXPECT_FALSE(run.toolkit.window_visible()) << arguments;
    EXPECT_EQ(run.toolkit.window_parent(), 0) << arguments;
  }
}

// What a preview pane may be: a shown window of another process, top-level
// or child. Anything else ends the preview before it shows or parents.
struct PaneCase {
  const char* name;
  WindowFacts facts;
  // Whether the preview must run in this window. If not, the test expects it to end with no
  // parent, no raise and the caption unchanged.
  bool accepted;
};

void PrintTo(const PaneCase& c, std::ostream* out) { *out << c.name; }

class PreviewPaneTable : public ::testing::TestWithParam<PaneCase> {};

TEST_P(PreviewPaneTable, OnlyAShownWindowOfAnotherProcessIsAPane) {
  SaverRun run(OptionsFor("/p 1234"));
  run.toolkit.AddTopLevelWindow(kPane, "pane", kPaneRect);
  // Replaces the facts of the window just added, so the handle stays known to the toolkit while
  // its properties vary. The order of the two calls matters.
  run.toolkit.SetWindowFacts(kPane, GetParam().facts);
  run.saver.Run();
  const MemoryToolkit& tk = run.toolkit;
  if (GetParam().accepted) {
    EXPECT_FALSE(tk.ended());
    EXPECT_EQ(tk.window_parent(), kPane);
    EXPECT_EQ(tk.Caption(), kPreviewCaption);
    EXPECT_TRUE(tk.window_shown());
    return;
  }
  EXPECT_TRUE(tk.ended());
  EXPECT_EQ(tk.window_parent(), 0);
  EXPECT_FALSE(tk.window_visible());
  EXPECT_FALSE(tk.window_shown());
  EXPECT_EQ(tk.brought_to_top_calls(), 0);
  // The caption still being "Form1" shows that the pane was refused before the window was renamed
  // for the preview.
  EXPECT_EQ(tk.Caption(), "Form1");
}

// The baseline that the refused cases depart from. Going by the cases below, the second flag marks
// the desktop, the third a message-only window, the fourth a window of the saver's own process,
// and the fifth a shown one. The first is set in every case but no_window.
constexpr WindowFacts kShownWindow{true, false, false, false, true, {}};

// The case message_only_said_visible differs from the accepted facts in the third flag alone, so
// being marked as shown is not enough to make such a window a pane.
INSTANTIATE_TEST_SUITE_P(
    Panes, PreviewPaneTable,
    ::testing::Values(PaneCase{"host_top_level_window", kShownWindow, true},
                      PaneCase{"child_pane", kShownWindow, true},
                      PaneCase{"desktop", {true, true, false, false, true, {}}, false},
                      PaneCase{"message_only", {true, false, true, false, false, {}}, false},
                      PaneCase{
                          "message_only_said_visible", {true, false, true, false, true, {}}, false},
                      PaneCase{"own_process", {true, false, false, true, true, {}}, false},
                      PaneCase{"hidden", {true, false, false, false, false, {}}, false},
                      PaneCase{"no_window", {}, false}),
    [](const ::testing::TestParamInfo<PaneCase>& info) { return std::string(info.param.name); });

TEST(Startup, PreviewNamingTheSaversOwnWindowEndsAtOnce) {
  // Built from the toolkit's constant, so the command line names the saver's own race window even
  // if that handle changes.
  const std::string own = std::to_string(MemoryToolkit::kRaceWindow);
  for (const std::string& arguments : {"/p " + own, "/p:" + own}) {
    SaverRun run(OptionsFor(arguments));
    run.saver.Run();
    EXPECT_TRUE(run.toolkit.ended()) << arguments;
    EXPECT_FALSE(run.toolkit.window_shown()) << arguments;
    EXPECT_EQ(run.toolkit.window_parent(), 0) << arguments;
  }
}

TEST(Startup, RefusedParentingEndsBeforeTheWindowShows) {
  SaverRun run(OptionsFor("/p 1234"));
  run.toolkit.AddTopLevelWindow(kPane, "pane", kPaneRect);
  run.toolkit.RefuseSetParent();
  run.saver.Run();
  EXPECT_TRUE(run.toolkit.ended());
  EXPECT_FALSE(run.toolkit.window_visible());
  EXPECT_FALSE(run.toolkit.window_shown());
  EXPECT_EQ(run.toolkit.window_parent(), 0);
  // The preview caption must not be set before parenting has succeeded. Otherwise a failed start
  // would for a moment look like a running preview.
  EXPECT_NE(run.toolkit.Caption(), kPreviewCaption);
}

// A full-screen saver that comes up while the preview starts keeps the
// keyboard: the preview ends before it would bring its host to the top.
TEST(Startup, PreviewEndsBeforeRaisingItsHostWhenAFullScreenSaverCameUp) {
  struct Case {
    const char* name;
    // Selects how the other saver shows itself: true adds a window with its caption, false only
    // holds the full-screen mark. Either sign has to be enough.
    bool by_caption;
  };
  for (const Case& c : {Case{"caption", true}, Case{"mark", false}}) {
    SaverRun run(OptionsFor("/p 1234"));
    run.toolkit.AddTopLevelWindow(kPane, "pane", kPaneRect);
    run.toolkit.AddTopLevelWindow(555, kPropsTitle);
    // The other saver has to appear in the middle of the start. Were it there before Run(), the
    // start would end at once, as in RunningFullScreenInstanceEndsEveryStart, and the later check
    // would go untested.
    run.toolkit.SetParentedHook([&run, &c] {
      if (c.by_caption) {
        run.toolkit.AddTopLevelWindow(77, kSaverCaption);
      } else {
        run.toolkit.HoldFullScreenMarkElsewhere();
      }
    });
    run.saver.Run();
    EXPECT_TRUE(run.toolkit.ended()) << c.name;
    EXPECT_EQ(run.toolkit.brought_to_top_calls(), 0) << c.name;
    EXPECT_FALSE(run.toolkit.window_shown()) << c.name;
  }
}

// A full-screen start that has not set its caption yet is known by its mark.
TEST(Startup, FullScreenMarkHeldElsewhereEndsEveryStart) {
  for (const char* arguments : {"/s", "/S", "/p 1234", "/c", "/a", "/x", ""}) {
    SaverRun run(OptionsFor(arguments));
    run.toolkit.AddTopLevelWindow(kPane, "pane", kPaneRect);
    run.toolkit.HoldFullScreenMarkElsewhere();
    run.saver.Run();
    EXPECT_TRUE(run.toolkit.ended()) << arguments;
    // A start that finds the mark held must end without claiming it for itself, even with "/s".
    EXPECT_FALSE(run.toolkit.claimed_full_screen_mark()) << arguments;
    EXPECT_TRUE(run.toolkit.dialogs().empty()) << arguments;
    EXPECT_FALSE(run.toolkit.window_visible()) << arguments;
    EXPECT_EQ(run.toolkit.pointer_hides() + run.toolkit.pointer_shows(), 0) << arguments;
  }
}

TEST(Startup, OnlyAFullScreenStartClaimsTheMark) {
  struct Case {
    const char* arguments;
    bool claims;
  };
  // EndAfterFrames below is set for all cases, but it is the two full-screen ones that need it to
  // return.
  for (const Case& c : {Case{"/s", true}, Case{"/S", true}, Case{"/p 1234", false},
                        Case{"/c", false}, Case{"/a", false}, Case{"/x", false}}) {
    SaverRun run(OptionsFor(c.arguments));
    run.toolkit.AddTopLevelWindow(kPane, "pane", kPaneRect);
    EndAfterFrames(run.toolkit, 2);
    run.saver.Run();
    EXPECT_EQ(run.toolkit.claimed_full_screen_mark(), c.claims) << c.arguments;
  }
}

// The idle preview keeps watching its pane: a host killed outright sends
// nothing, so only the watch can notice that the pane is gone.
class PreviewWatch : public ::testing::Test {
 protected:
  // Runs the saver once, before each test body. Run() returns with the preview still open, so the
  // bodies can change the surroundings and then call Tick. The pane must be added first, or the
  // start would end without a pane.
  PreviewWatch() : run(OptionsFor("/p 1234")) {
    run.toolkit.AddTopLevelWindow(kPane, "pane", kPaneRect);
    run.saver.Run();
  }
  // Posts and dispatches one timer message at a time, so each tick is handled before the next is
  // posted.
  void Tick(int times = 1) {
    for (int i = 0; i < times; ++i) {
      run.toolkit.PostWatchTimer();
      run.toolkit.DispatchPending();
    }
  }
  SaverRun run;
};

TEST_F(PreviewWatch, StartsAfterTheSinglePassAtAQuarterSecondAtMost) {
  EXPECT_FALSE(run.toolkit.ended());
  // An interval of 0 stands for no watch at all, as OnlyThePreviewStartsTheWatch expects, so the
  // upper limit alone would prove nothing.
  EXPECT_GT(run.toolkit.watch_interval_ms(), 0);
  EXPECT_LE(run.toolkit.watch_interval_ms(), 250);
}

TEST_F(PreviewWatch, KeepsThePreviewWhileThePaneLives) {
  Tick(20);
  EXPECT_FALSE(run.toolkit.ended());
  EXPECT_EQ(run.toolkit.Caption(), kPreviewCaption);
}

TEST_F(PreviewWatch, EndsOnceThePaneIsGone) {
  // A few ticks with the pane alive come first, so the watch has to notice a change and not merely
  // a pane that was missing from the start.
  Tick(3);
  run.toolkit.RemoveWindow(kPane);
  Tick();
  EXPECT_TRUE(run.toolkit.ended());
}

TEST_F(PreviewWatch, EndsWhenAFullScreenInstanceAppears) {
  run.toolkit.AddTopLevelWindow(77, kSaverCaption);
  Tick();
  EXPECT_TRUE(run.toolkit.ended());
}

// The mark alone must end the preview, with no window carrying the saver's caption.
TEST_F(PreviewWatch, EndsWhenAFullScreenStartHoldsTheMark) {
  run.toolkit.HoldFullScreenMarkElsewhere();
  Tick();
  EXPECT_TRUE(run.toolkit.ended());
}

TEST(Startup, OnlyThePreviewStartsTheWatch) {
  for (const char* arguments : {"/s", "/c", "/a", "/x"}) {
    SaverRun run(OptionsFor(arguments));
    EndAfterFrames(run.toolkit, 2);
    run.saver.Run();
    EXPECT_EQ(run.toolkit.watch_interval_ms(), 0) << arguments;
  }
}

TEST(Startup, FullScreenHidesThePointerBeforeTheFirstFrame) {
  SaverRun run(OptionsFor("/s"));
  // Starts as false, so the test also fails if no frame ever comes.
  bool hidden_at_first_frame = false;
  run.toolkit.SetFrameHook([&run, &hidden_at_first_frame] {
    hidden_at_first_frame = run.toolkit.pointer_hidden();
    // Ends the run at the first frame without a key. Hence one hide and no show are expected
    // below, whereas an end by key shows the pointer again.
    run.toolkit.Kill();
  });
  run.saver.Run();
  EXPECT_TRUE(hidden_at_first_frame);
  EXPECT_EQ(run.toolkit.pointer_hides(), 1);
  EXPECT_EQ(run.toolkit.pointer_shows(), 0);
}

TEST(Startup, FullScreenLaysOutTheTextDisplays) {
  // A scale other than the default 15 tells the two kinds of size apart: the window follows the
  // screen, 1280 * 12 = 15360 twips wide, while the controls sit at fixed twip positions.
  SaverRun run(OptionsFor("/s", 1280, 1024, 12.0f));
  EndAfterFrames(run.toolkit, 1);
  run.saver.Run();
  const MemoryToolkit& tk = run.toolkit;
  EXPECT_EQ(tk.ControlPlacement(kLabel1), (TwipRect{300, 100, 2200, 500}));
  EXPECT_EQ(tk.control(kLabel1).font_points, 18.0f);
  EXPECT_EQ(tk.ControlPlacement(kLabel2), (TwipRect{300, 600, 2000, 500}));
  EXPECT_EQ(tk.ControlPlacement(kList1), (TwipRect{300, 900, 5300, 4400}));
  EXPECT_EQ(tk.Placement(), (TwipRect{0, 0, 1280 * 12, 1024 * 12}));
  for (int sprite = 0; sprite < kCarSpriteCount; ++sprite) {
    EXPECT_FALSE(tk.ControlVisible(Picture1(sprite)));
  }
  EXPECT_FALSE(tk.ControlVisible(kPicture2));
  // A label longer than its 16-character driver column and separator shows that the roster was
  // loaded during the start.
  EXPECT_TRUE(run.saver.race().Cars[6].EntryLabel.size() > 16);
}

TEST(Startup, TwoSaversShareNothing) {
  // Both savers are built before either one runs, so state kept in a global or static would show
  // up as a wrong pace, switch or end flag in the other.
  SaverRun full(OptionsFor("/s"));
  SaverRun preview(OptionsFor("/p 1234"));
  preview.toolkit.AddTopLevelWindow(kPane, "pane", kPaneRect);
  EndAfterFrames(full.toolkit, 5);
  full.saver.Run();
  preview.saver.Run();
  EXPECT_FALSE(full.saver.race().Running);
  EXPECT_EQ(full.saver.race().Cars[0].Pace, 41);
  EXPECT_EQ(preview.saver.race().Cars[0].Pace, 0);  // the preview loads no roster
  EXPECT_EQ(full.saver.startup().SaverSwitch, "/s");
  EXPECT_EQ(preview.saver.startup().SaverSwitch, "/p");
  EXPECT_TRUE(full.toolkit.ended());
  EXPECT_FALSE(preview.toolkit.ended());
}

TEST(NumberText, LenientReading) {
  struct Case {
    const char* text;
    double value;
  };
  // Leading spaces are skipped, then the longest prefix that forms a number counts, and 0 is the
  // result if there is none. So "12 34" stops at the inner space, "1e" drops the exponent that has
  // no digits, and "0x1F" stops at the x.
  for (const Case& c : {Case{"1234", 1234}, Case{"  1234", 1234}, Case{"1234abc", 1234},
                        Case{"12 34", 12}, Case{"abc", 0}, Case{"", 0}, Case{"   ", 0},
                        Case{"-17", -17}, Case{"+5", 5}, Case{"2.5x", 2.5}, Case{"1e3", 1000},
                        Case{"1e", 1}, Case{".5", 0.5}, Case{"-", 0}, Case{"0x1F", 0}}) {
    EXPECT_DOUBLE_EQ(ReadNumberLeniently(c.text), c.value) << '"' << c.text << '"';
  }
}

// A tie goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The range is judged after
// rounding: 2147483647.6 would become 2147483648, one too many, and gives no value.
TEST(NumberText, RoundingToInt32HalvesToEvenAndRefusesWhatDoesNotFit) {
  EXPECT_EQ(ToInt32Rounded(2.5), 2);
  EXPECT_EQ(ToInt32Rounded(3.5), 4);
  EXPECT_EQ(ToInt32Rounded(-2.5), -2);
  EXPECT_EQ(ToInt32Rounded(2147483647.0), 2147483647);
  // Written as a subtraction because 2147483648 does not fit in an int, so the plain negative
  // literal would have a wider type.
  EXPECT_EQ(ToInt32Rounded(-2147483648.0), -2147483647 - 1);
  EXPECT_EQ(ToInt32Rounded(2147483647.6), std::nullopt);
  EXPECT_EQ(ToInt32Rounded(-2147483648.6), std::nullopt);
  EXPECT_EQ(ToInt32Rounded(std::nan("")), std::nullopt);
}

// The width is a minimum: 7 in two places becomes "07", while 100 keeps all three digits.
TEST(NumberText, PaddingNeverCuts) {
  EXPECT_EQ(PadNumber(7, 2), "07");
  EXPECT_EQ(PadNumber(100, 2), "100");
  EXPECT_EQ(PadNumber(9, 3), "009");
  EXPECT_EQ(PadNumber(0, 3), "000");
}

TEST(CommandLine, ArgumentsFollowTheProgramName) {
  struct Case {
    const char* line;
    const char* arguments;
  };
  // A quoted program name ends at its closing quote, so spaces inside it are kept and the
  // arguments may follow with no space. An unquoted name ends at the first space. Spaces before
  // the arguments are dropped, and a name alone gives an empty string.
  for (const Case& c :
       {Case{"korvix.scr /s", "/s"}, Case{"\"C:\\Program Files\\korvix.scr\" /s", "/s"},
        Case{"\"C:\\x y\\korvix.scr\"   /p 1234", "/p 1234"}, Case{"korvix.scr", ""},
        Case{"\"korvix.scr\"", ""}, Case{"C:\\WINDOWS\\korvix.scr /c:3320", "/c:3320"},
        Case{"\"korvix.scr\"/s", "/s"}}) {
    EXPECT_EQ(ArgumentsAfterProgramName(c.line), c.arguments) << c.line;
  }
}

}  // namespace
}  // namespace korvix
