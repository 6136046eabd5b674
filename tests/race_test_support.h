// Rigs for the race tests: a race window on the in-memory toolkit, a toolkit
// wrapper that records what the race writes on the way, and a reference
// render of the cars that should be on the window.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory/memory_toolkit.h"
#include "quiet_core.h"
#include "race/race_loop.h"
#include "race/race_state.h"
#include "race/roster.h"
#include "toolkit/race_constants.h"
#include "window/race_window.h"

namespace korvix::race_testing {

inline MemoryOptions ScreenOptions(int width, int height, float twips_per_pixel = 15.0f) {
  MemoryOptions options;
  options.screen_width = width;
  options.screen_height = height;
  options.twips_per_pixel = twips_per_pixel;
  options.assets_dir = ASSETS_DIR;
  return options;
}

// Passes of the start sequence on a clock that moves `frame_ms` a frame: the
// last is the first past lights out.
constexpr int StartPasses(int frame_ms) { return kLightsOutMs / frame_ms + 1; }

// Called as a rig goes: a run that the frame limit cut off never met the
// rule that should have ended it (a frame cap, a key, the race's end).
inline void ExpectNotCutOff(const MemoryToolkit& toolkit) {
  EXPECT_FALSE(toolkit.cut_off()) << "the run was cut off after " << toolkit.frames_waited()
                                  << " frames: what should have ended it never came";
}

// The race routines are driven directly, through the memory toolkit's loop:
// the window's handlers only count the keys that reach them, and frames go
// to `frame` while `wants_frames` says so.
class CountingEvents final : public testing::QuietCore {
 public:
  Verdict OnFrame() override { return frame ? frame() : Verdict::kGoOn; }
  bool WantsFrames() const override { return wants_frames && wants_frames(); }
  Verdict OnKeyDown(Key key) override {
    keys.push_back(static_cast<int>(key));
    return Verdict::kGoOn;
  }
  std::vector<int> keys;
  std::function<Verdict()> frame;
  std::function<bool()> wants_frames;
};

// Forwards to a MemoryToolkit's race view and keeps every lap banner the
// race writes, including those that are overwritten before any frame could
// see them.
class BannerLog final : public RaceView {
 public:
  explicit BannerLog(MemoryToolkit& inner) : inner_(inner) {}
  std::vector<std::string> banners;

  void SetCaption(std::string_view c) override { inner_.SetCaption(c); }
  void SetPlacement(const TwipRect& p) override { inner_.SetPlacement(p); }
  TwipRect Placement() const override { return inner_.Placement(); }
  void Show(bool on_top) override { inner_.Show(on_top); }
  void Blank() override { inner_.Blank(); }
  void Arrange(const std::vector<ControlLayout>& c) override { inner_.Arrange(c); }
  void ShowText(ControlId label, std::string_view text) override {
    if (label == kLabel2 && (banners.empty() || banners.back() != text)) {
      banners.emplace_back(text);
    }
    inner_.ShowText(label, text);
  }
  void ShowTowerRow(ControlId l, int row, std::string_view t) override {
    inner_.ShowTowerRow(l, row, t);
  }
  void ShowGrid(ControlId l, const std::vector<std::string>& rows) override {
    inner_.ShowGrid(l, rows);
  }
  void DrawPicture(ControlId p, std::int32_t x, std::int32_t y) override {
    inner_.DrawPicture(p, x, y);
  }

 private:
  MemoryToolkit& inner_;
};

// The race's ports on the memory toolkit, its view through `view`.
inline RacePorts RacePortsOn(MemoryToolkit& toolkit, RaceView& view) {
  return {view, toolkit, toolkit, toolkit, toolkit};
}
inline RacePorts RacePortsOn(MemoryToolkit& toolkit) { return RacePortsOn(toolkit, toolkit); }

// The race window from its real design, covering the whole screen, and the
// race state the routines under test work on.
struct RaceRig {
  explicit RaceRig(int width = 1024, int height = 768, float twips_per_pixel = 15.0f)
      : toolkit(ScreenOptions(width, height, twips_per_pixel)) {
    toolkit.Run(RaceWindowDesign(), events);
    const TwipSize screen = toolkit.Size();
    toolkit.SetPlacement({0, 0, screen.width, screen.height});
    LoadRoster(race);
  }
  ~RaceRig() { ExpectNotCutOff(toolkit); }
  RaceRig(const RaceRig&) = delete;
  RaceRig& operator=(const RaceRig&) = delete;
  MemoryToolkit toolkit;
  CountingEvents events;
  RaceState race;

  int height() const { return toolkit.surface().height; }

  // Runs frames through the toolkit's loop while `wants_frames` says so.
  Verdict RunFrames(std::function<Verdict()> frame, std::function<bool()> wants_frames) {
    events.frame = std::move(frame);
    events.wants_frames = std::move(wants_frames);
    const Verdict verdict = toolkit.RunLoop(events);
    events.frame = nullptr;
    events.wants_frames = nullptr;
    return verdict;
  }
  Verdict RunFrames(RaceLoop& loop) {
    return RunFrames([&loop] { return loop.Frame(); }, [&loop] { return loop.WantsFrames(); });
  }
  // The start sequence, one pass a frame, until its last pass.
  void RunStartSequence() {
    StartSequence start;
    const RacePorts ports = RacePortsOn(toolkit);
    start.Begin(ports, race);
    bool over = false;
    RunFrames(
        [&] {
          over = start.Pass(ports, race);
          return Verdict::kGoOn;
        },
        [&] { return !over; });
  }
};

// Black, with `sprite` copied to (x, y) the way a clipped blit does it.
inline void DrawSprite(PixelImage& onto, const PixelImage& sprite, int x, int y) {
  for (int row = 0; row < sprite.height; ++row) {
    for (int column = 0; column < sprite.width; ++column) {
      const int to_x = x + column;
      const int to_y = y + row;
      if (to_x < 0 || to_y < 0 || to_x >= onto.width || to_y >= onto.height) continue;
      onto.pixels[static_cast<std::size_t>(to_y) * onto.width + to_x] = sprite.At(column, row);
    }
  }
}

inline PixelImage BlankLike(const PixelImage& image) {
  PixelImage blank;
  blank.width = image.width;
  blank.height = image.height;
  blank.pixels.assign(image.pixels.size(), 0);
  return blank;
}

// Is the sprite shown whole (as far as the window shows it) with its top-left
// at (x, y)?
inline bool ShowsSprite(const PixelImage& surface, const PixelImage& sprite, int x, int y) {
  for (int row = 0; row < sprite.height; ++row) {
    for (int column = 0; column < sprite.width; ++column) {
      const int at_x = x + column;
      const int at_y = y + row;
      if (at_x < 0 || at_y < 0 || at_x >= surface.width || at_y >= surface.height) continue;
      if (surface.At(at_x, at_y) != sprite.At(column, row)) return false;
    }
  }
  return true;
}

inline int NonBlackPixels(const PixelImage& image) {
  int count = 0;
  for (Pixel pixel : image.pixels) count += pixel != 0 ? 1 : 0;
  return count;
}

// Milliseconds shown by a clock text H:MM:SS:mmm.
inline std::int64_t ClockMilliseconds(const std::string& text) {
  std::int64_t fields[4] = {};
  int field = 0;
  for (char c : text) {
    if (c == ':') {
      ++field;
    } else if (field < 4) {
      fields[field] = fields[field] * 10 + (c - '0');
    }
  }
  return ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * 1000 + fields[3];
}

}  // namespace korvix::race_testing
