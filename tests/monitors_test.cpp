/*
 * Checks where the full-screen saver puts a cover window on the monitors beside the primary, and
 * how those covers behave while it runs. One table of layouts feeds both the bare CoverPlaces
 * calculation and whole saver runs on an in-memory toolkit. The runs go through DeskRun, whose
 * frame hook lets a test post display changes or input at a chosen frame and stops a run that
 * nothing else ends. What the covers look like mid-run has to be read inside that hook, while
 * counts of windows opened and closed are compared after the run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "saver_test_support.h"
#include "window/monitor_layout.h"

namespace korvix {

// Stands outside the unnamed namespace so that argument-dependent lookup finds it when std::vector
// compares its elements inside EXPECT_EQ. PrintTo below is placed there for the same reason.
bool operator==(const PixelRect& a, const PixelRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void PrintTo(const PixelRect& rect, std::ostream* out) {
  *out << "(" << rect.left << "," << rect.top << ")-(" << rect.right << "," << rect.bottom << ")";
}

namespace {

using testing::OptionsFor;
using testing::SaverRun;

// The two share the edge at x = 1024: the primary is 1024 by 768 pixels and its right neighbour
// 800 by 600, since right and bottom lie just past the last pixel.
constexpr PixelRect kPrimary{0, 0, 1024, 768};
constexpr PixelRect kRight{1024, 0, 1824, 600};

// ---- Where the cover windows go -----------------------------------------------

struct LayoutCase {
  const char* name;
  std::vector<MonitorArea> monitors;
  std::vector<PixelRect> covers;
};

// Covers are listed in the order the monitors were enumerated, not from left to right: in the row
// of three sizes the one at x = 1920 comes before the one at x = -800. A rectangle equal to the
// primary's gets no cover, a repeated one gets a single cover, and one from 1024 to 1024 has no
// width and is left out. With no monitor marked, the one at the origin counts as the primary.
std::vector<LayoutCase> LayoutCases() {
  return {
      {"one monitor", {{kPrimary, true}}, {}},
      {"two side by side", {{kPrimary, true}, {kRight, false}}, {kRight}},
      {"one left of the primary",
       {{{-1280, 0, 0, 1024}, false}, {kPrimary, true}},
       {{-1280, 0, 0, 1024}}},
      {"one above the primary",
       {{kPrimary, true}, {{0, -1080, 1920, 0}, false}},
       {{0, -1080, 1920, 0}}},
      {"three of mixed sizes",
       {{{0, 0, 1920, 1080}, true}, {{1920, 0, 3200, 1024}, false}, {{-800, 200, 0, 800}, false}},
       {{1920, 0, 3200, 1024}, {-800, 200, 0, 800}}},
      {"primary in the middle, not enumerated first",
       {{{-1024, 0, 0, 768}, false}, {kPrimary, true}, {{1024, -100, 2304, 924}, false}},
       {{-1024, 0, 0, 768}, {1024, -100, 2304, 924}}},
      {"primary enumerated last", {{kRight, false}, {kPrimary, true}}, {kRight}},
      {"a mirror of the primary", {{kPrimary, true}, {kPrimary, false}, {kRight, false}}, {kRight}},
      {"the same monitor twice", {{kPrimary, true}, {kRight, false}, {kRight, false}}, {kRight}},
      {"a monitor without area", {{kPrimary, true}, {{1024, 0, 1024, 600}, false}}, {}},
      {"no primary marked: the one at the origin", {{kRight, false}, {kPrimary, false}}, {kRight}},
      {"no monitor at all", {}, {}},
  };
}

TEST(CoverPlaces, EveryMonitorButThePrimary) {
  for (const LayoutCase& c : LayoutCases()) {
    EXPECT_EQ(CoverPlaces(c.monitors), c.covers) << c.name;
  }
}

// ---- Full-screen start on several monitors ---------------------------------------

MemoryOptions DeskOptions(std::string arguments, std::vector<MonitorArea> monitors) {
  // Stays at kPrimary when no monitor is marked, which suits the table's unmarked row, where
  // kPrimary is the one at the origin.
  PixelRect primary = kPrimary;
  for (const MonitorArea& monitor : monitors) {
    if (monitor.primary) primary = monitor.rect;
  }
  // The screen size given to the toolkit is the primary's own, as the difference of its edges:
  // 1920 by 1080 in the row of three sizes, however far the other monitors reach.
  MemoryOptions options =
      OptionsFor(std::move(arguments), primary.right - primary.left, primary.bottom - primary.top);
  options.monitors = std::move(monitors);
  return options;
}

// A saver whose frame hook runs `at_frame` once per frame; a bail-out ends
// it after `last_frame` frames should nothing else have.
struct DeskRun {
  // The default of 40 frames leaves room for tests that act at frame 5 or 6; those that act at
  // frame 400 pass a higher limit.
  DeskRun(std::string arguments, std::vector<MonitorArea> monitors, int last_frame = 40)
      : run(DeskOptions(std::move(arguments), std::move(monitors))) {
    run.toolkit.SetFrameStep(16);
    // The hook keeps a pointer to this object, so a DeskRun must stay where it was built. It looks
    // at_frame up at each frame, which lets a test assign it after construction but before Start;
    // left empty, it is skipped.
    run.toolkit.SetFrameHook([this, last_frame] {
      if (at_frame) at_frame(run.toolkit.frames_waited());
      if (run.toolkit.frames_waited() >= last_frame) {
        // Tells a run stopped by the limit from one ended by the saver itself, so tests of an
        // ending check this flag beside ended().
        bailed_out = true;
        run.toolkit.Kill();
      }
    });
  }
  void Start() { run.saver.Run(); }
  MemoryToolkit& toolkit() { return run.toolkit; }

  SaverRun run;
  std::function<void(int)> at_frame;
  bool bailed_out = false;
  std::vector<PixelRect> covers_seen;
};

TEST(FullScreenDesk, CoversEveryOtherMonitorOnceTheRaceWindowIsShown) {
  for (const LayoutCase& c : LayoutCases()) {
    // An empty list is a case for CoverPlaces alone; a full-screen run needs a primary monitor.
    if (c.monitors.empty()) continue;
    DeskRun desk("/s", c.monitors);
    desk.at_frame = [&](int frame) {
      // Read while the saver is running, because an ending closes the covers.
      if (frame == 1) desk.covers_seen = desk.toolkit().cover_windows();
    };
    desk.Start();
    EXPECT_EQ(desk.covers_seen, c.covers) << c.name;
    if (!c.covers.empty()) {
      // Together these two place the first cover after the race window is shown and before the
      // first frame is waited for.
      EXPECT_TRUE(desk.toolkit().shown_when_first_covered()) << c.name;
      EXPECT_EQ(desk.toolkit().frames_when_first_covered(), 0) << c.name;
    }
    // The race keeps to the primary monitor.
    const TwipSize screen = desk.toolkit().Size();
    const TwipRect window = desk.toolkit().Placement();
    EXPECT_EQ(window.left, 0) << c.name;
    EXPECT_EQ(window.top, 0) << c.name;
    EXPECT_EQ(window.width, screen.width) << c.name;
    EXPECT_EQ(window.height, screen.height) << c.name;
  }
}

TEST(FullScreenDesk, OtherModesOpenNoCoverWindow) {
  const std::vector<MonitorArea> two = {{kPrimary, true}, {kRight, false}};
  for (const char* arguments : {"/p 1234", "/c", "/a", "/x"}) {
    SaverRun run(DeskOptions(arguments, two));
    // The handle matches the 1234 in the preview arguments and has to exist before Run, which
    // looks for its pane there. The other modes get the same window and have no use for it.
    run.toolkit.AddTopLevelWindow(1234, "pane", {0, 0, 152, 112});
    run.saver.Run();
    // A display change is the other occasion on which covers are laid out, so these modes must
    // ignore it as well. The count of created covers would also show one that was opened and
    // closed again.
    run.toolkit.PostDisplayChange(two);
    run.toolkit.DispatchPending();
    EXPECT_EQ(run.toolkit.covers_created(), 0) << arguments;
    EXPECT_TRUE(run.toolkit.cover_windows().empty()) << arguments;
  }
}

// ---- Display changes ----------------------------------------------------------------

TEST(FullScreenDesk, DisplayChangesLayTheCoversOutAgain) {
  const std::vector<MonitorArea> two = {{kPrimary, true}, {kRight, false}};
  const std::vector<MonitorArea> one = {{kPrimary, true}};
  const std::vector<MonitorArea> three_left = {
      {{-1280, 0, 0, 1024}, false}, {kPrimary, true}, {kRight, false}};
  struct Step {
    int frame;
    std::vector<MonitorArea> monitors;
    std::vector<PixelRect> covers;
  };
  // The desk starts with one cover. Frame 5 closes it, frame 10 opens a second, frame 15 opens a
  // third on the left while the right one stays, and frame 20 closes that third. That makes three
  // created, two destroyed and one left.
  const std::vector<Step> steps = {
      {5, one, {}},
      {10, two, {kRight}},
      {15, three_left, {{-1280, 0, 0, 1024}, kRight}},
      {20, two, {kRight}},
  };
  DeskRun desk("/s", two, 30);
  std::vector<std::vector<PixelRect>> seen;
  desk.at_frame = [&](int frame) {
    for (const Step& step : steps) {
      if (frame == step.frame) desk.toolkit().PostDisplayChange(step.monitors);
      // The change is only posted in its own frame and handled afterwards, so the result is read
      // one frame later. Steps lie five frames apart, which keeps each reading clear of the next
      // change.
      if (frame == step.frame + 1) seen.push_back(desk.toolkit().cover_windows());
    }
  };
  desk.Start();
  // Must stop the test on a mismatch, since the loop below indexes both vectors by the same
  // number.
  ASSERT_EQ(seen.size(), steps.size());
  for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(seen[i], steps[i].covers) << i;
  // Open windows are moved, not opened anew; every other one was closed.
  EXPECT_EQ(desk.toolkit().covers_created(), 3);
  EXPECT_EQ(desk.toolkit().covers_destroyed(), 2);
  EXPECT_EQ(desk.toolkit().cover_windows().size(), 1u);
}

TEST(FullScreenDesk, RaceFollowsThePrimaryMonitorsNewSize) {
  // The primary grows from 1024 by 768 to 1280 by 1024, and its neighbour moves along so that it
  // starts at the new edge, x = 1280.
  const std::vector<MonitorArea> before = {{kPrimary, true}, {kRight, false}};
  const std::vector<MonitorArea> after = {{{0, 0, 1280, 1024}, true},
                                          {{1280, 0, 2080, 600}, false}};
  DeskRun desk("/s", before, 420);
  int width_at_change = 0;
  std::string clock_after;
  desk.at_frame = [&](int frame) {
    if (frame == 400) {
      width_at_change = desk.toolkit().window_width_pixels();
      desk.toolkit().PostDisplayChange(after);
    }
    // Taken one frame before the limit of 420, so one more frame follows and the label must have
    // moved on from this text by the end.
    if (frame == 419) clock_after = desk.toolkit().Text(kLabel1);
  };
  desk.Start();
  EXPECT_EQ(width_at_change, 1024);
  EXPECT_EQ(desk.toolkit().window_width_pixels(), 1280);
  EXPECT_EQ(desk.toolkit().window_height_pixels(), 1024);
  EXPECT_EQ(desk.toolkit().surface().width, 1280);
  EXPECT_EQ(desk.toolkit().cover_windows(), (std::vector<PixelRect>{{1280, 0, 2080, 600}}));
  // The race went on: the clock still counts up after the change.
  EXPECT_TRUE(desk.run.saver.race().Running);
  EXPECT_NE(clock_after, "0:00:00:000");
  EXPECT_NE(desk.toolkit().Text(kLabel1), clock_after);
}

// ---- Input over the cover windows ----------------------------------------------------

// A pointer event over the race window (twips of its client area, 15 a pixel)
// or over the cover window of the second monitor (screen pixels).
struct Move {
  bool on_cover;
  std::int32_t x;
  std::int32_t y;
};

void PostMove(MemoryToolkit& toolkit, const Move& move) {
  // Cover positions go out as screen pixels, while the race window's are turned into twips: pixel
  // 1000 is posted as 15000.
  if (move.on_cover) return toolkit.PostCoverMouseMove(0, move.x, move.y);
  toolkit.PostMouseMove(static_cast<float>(move.x) * 15, static_cast<float>(move.y) * 15);
}

TEST(PointerAcrossMonitors, OneMovementWhereverThePointerIs) {
  struct Case {
    const char* name;
    std::vector<Move> moves;
    bool ends;
  };
  // A run ends when both coordinates differ from those of the event just before, and the first
  // event has nothing to differ from. In the row with X across and then Y, the last point (1100,
  // 320) differs in both from the first (1000, 300), but in Y alone from the one before it, so the
  // run goes on.
  const std::vector<Case> cases = {
      {"first event on a cover only arms", {{true, 1100, 300}}, false},
      {"across to the cover along X", {{false, 1000, 300}, {true, 1100, 300}}, false},
      {"back to the race window along X", {{true, 1100, 300}, {false, 1000, 300}}, false},
      {"along Y on the cover", {{true, 1100, 300}, {true, 1100, 350}}, false},
      {"across with both coordinates", {{false, 1000, 300}, {true, 1100, 350}}, true},
      {"both coordinates on the cover", {{true, 1100, 300}, {true, 1200, 350}}, true},
      {"X across, then Y on the cover",
       {{false, 1000, 300}, {true, 1100, 300}, {true, 1100, 320}},
       false},
      {"armed on the cover, both on the race window", {{true, 1100, 300}, {false, 500, 100}}, true},
  };
  for (const Case& c : cases) {
    DeskRun desk("/s", {{kPrimary, true}, {kRight, false}});
    desk.at_frame = [&](int frame) {
      if (frame != 5) return;
      // All moves of a case are posted in the same frame and rely on being delivered in the order
      // they were posted.
      for (const Move& move : c.moves) PostMove(desk.toolkit(), move);
    };
    desk.Start();
    // The bail-out also stops the run, so an ending counts only when the limit was not what
    // brought it.
    EXPECT_EQ(desk.toolkit().ended() && !desk.bailed_out, c.ends) << c.name;
    if (!c.ends) {
      EXPECT_TRUE(desk.run.saver.pointer().PointerSeen) << c.name;
      // The remembered position is in screen pixels for both windows. A move on the race window
      // posted as 15000 twips must be kept as 1000, or crossing to a cover would look like a
      // change in both coordinates.
      EXPECT_EQ(desk.run.saver.pointer().LastPointerX, c.moves.back().x) << c.name;
      EXPECT_EQ(desk.run.saver.pointer().LastPointerY, c.moves.back().y) << c.name;
    }
  }
}

// ---- Every ending closes the covers and restores the cursor once ---------------------

enum class Ending { kKeyOnRace, kKeyOnCover, kButtonOnCover, kMoveOnCover, kClosedFromOutside };

void Post(MemoryToolkit& toolkit, Ending ending) {
  switch (ending) {
    case Ending::kKeyOnRace:
      return toolkit.PostKey('A');
    case Ending::kKeyOnCover:
      return toolkit.PostCoverKey(0, 'A');
    case Ending::kButtonOnCover:
      return toolkit.PostCoverButton(0);
    case Ending::kMoveOnCover:
      // This first move only arms the pointer check; the second changes both coordinates, 1500 to
      // 1510 and 200 to 210, and so ends the saver.
      toolkit.PostCoverMouseMove(0, 1500, 200);
      return toolkit.PostCoverMouseMove(0, 1510, 210);
    case Ending::kClosedFromOutside:
      return toolkit.PostWindowDestroyed();
  }
}

void ExpectClosedAndRestored(const MemoryToolkit& toolkit, const std::string& what) {
  EXPECT_TRUE(toolkit.ended()) << what;
  EXPECT_TRUE(toolkit.cover_windows().empty()) << what;
  // Equal counts rule out a cover closed twice as well as one left open.
  EXPECT_EQ(toolkit.covers_created(), toolkit.covers_destroyed()) << what;
  EXPECT_FALSE(toolkit.pointer_hidden()) << what;
  // Hidden once, shown once again.
  EXPECT_EQ(toolkit.pointer_hides(), 1) << what;
  EXPECT_EQ(toolkit.pointer_shows(), 1) << what;
}

TEST(EndingOnADesk, ClosesTheCoversAndRestoresTheCursorOnce) {
  for (Ending ending : {Ending::kKeyOnRace, Ending::kKeyOnCover, Ending::kButtonOnCover,
                        Ending::kMoveOnCover, Ending::kClosedFromOutside}) {
    const std::string what = "ending " + std::to_string(static_cast<int>(ending));
    DeskRun desk("/s", {{kPrimary, true}, {kRight, false}});
    desk.at_frame = [&](int frame) {
      if (frame != 5) return;
      // Makes sure there is a cover to close, as the later check for none would otherwise pass
      // without showing anything.
      EXPECT_EQ(desk.toolkit().cover_windows().size(), 1u) << what;
      Post(desk.toolkit(), ending);
    };
    desk.Start();
    EXPECT_FALSE(desk.bailed_out) << what;
    ExpectClosedAndRestored(desk.toolkit(), what);
  }
}

TEST(EndingOnADesk, AfterTheClockLimitTheCoversStayUntilInput) {
  DeskRun desk("/s", {{kPrimary, true}, {kRight, false}}, 1000);
  desk.at_frame = [&](int frame) {
    // 216000000 ms are 60 hours of 3600000 ms, which takes the race clock to its limit in one
    // jump. The loop then stops without ending the saver, so Start returns with the windows still
    // open.
    if (frame == 400) desk.toolkit().AdvanceTick(216000000);
  };
  desk.Start();
  ASSERT_FALSE(desk.toolkit().ended());
  EXPECT_FALSE(desk.run.saver.race().Running);
  EXPECT_EQ(desk.toolkit().cover_windows(), std::vector<PixelRect>{kRight});
  // The desk still follows display changes while the race stands still.
  desk.toolkit().PostDisplayChange({{kPrimary, true}});
  // The frame loop has returned by now, so posted events wait until they are dispatched by hand.
  desk.toolkit().DispatchPending();
  EXPECT_TRUE(desk.toolkit().cover_windows().empty());
  // The change and the key are dispatched together. The cover has to be open again before the
  // key's turn comes, since a key for a closed cover is lost.
  desk.toolkit().PostDisplayChange({{kPrimary, true}, {kRight, false}});
  desk.toolkit().PostCoverKey(0, 'A');
  desk.toolkit().DispatchPending();
  ExpectClosedAndRestored(desk.toolkit(), "a key on the cover after the limit");
}

TEST(EndingOnADesk, InputOnAClosedCoverIsLost) {
  DeskRun desk("/s", {{kPrimary, true}, {kRight, false}});
  desk.at_frame = [&](int frame) {
    // The cover is closed one frame before the key is posted to it. If that key still reached the
    // saver, the run would end at once, so reaching the bail-out shows that it was dropped.
    if (frame == 5) desk.toolkit().PostDisplayChange({{kPrimary, true}});
    if (frame == 6) desk.toolkit().PostCoverKey(0, 'A');
  };
  desk.Start();
  EXPECT_TRUE(desk.bailed_out);
}

}  // namespace
}  // namespace korvix
