// Rigs for the race tests: a race window on the in-memory toolkit, a toolkit
// wrapper that records what the race writes on the way, and a reference
// render of the cars that should be on the window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory/memory_toolkit.h"
#include "race/race_state.h"
#include "race/roster.h"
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

// The race routines are called directly; the window's handlers only count
// the keys that reach them.
class CountingEvents final : public RaceWindowEvents {
 public:
  void OnLoad() override {}
  void OnKeyDown(int key_code) override { keys.push_back(key_code); }
  void OnKeyPress(int) override {}
  void OnMouseDown(int) override {}
  void OnMouseMove(float, float) override {}
  void OnClick() override {}
  void OnListClick() override {}
  void OnDestroyed() override {}
  void OnWatchTimer() override {}
  void OnCoverMouseMove(std::int32_t, std::int32_t) override {}
  void OnDisplayChange() override {}
  std::vector<int> keys;
};

// Forwards to a MemoryToolkit and keeps every lap banner the race writes,
// including those that are overwritten before any frame could see them.
class BannerLog final : public Toolkit {
 public:
  explicit BannerLog(MemoryToolkit& inner) : inner_(inner) {}
  std::vector<std::string> banners;

  void RunStartupWindow(const WindowDesign& d, RaceWindowEvents& e) override {
    inner_.RunStartupWindow(d, e);
  }
  [[noreturn]] void EndProgram() override { inner_.EndProgram(); }
  void ProcessEvents() override { inner_.ProcessEvents(); }
  void WaitForNextFrame() override { inner_.WaitForNextFrame(); }
  std::string ArgumentText() const override { return inner_.ArgumentText(); }
  void SeedRandomFromClock() override { inner_.SeedRandomFromClock(); }
  float NextRandom() override { return inner_.NextRandom(); }
  TwipScale ScreenTwipScale() const override { return inner_.ScreenTwipScale(); }
  TwipSize ScreenSize() const override { return inner_.ScreenSize(); }
  std::vector<MonitorArea> Monitors() const override { return inner_.Monitors(); }
  void SetCoverWindows(const std::vector<PixelRect>& c) override { inner_.SetCoverWindows(c); }
  void SetCaption(std::string_view c) override { inner_.SetCaption(c); }
  void SetPlacement(const TwipRect& p) override { inner_.SetPlacement(p); }
  TwipRect Placement() const override { return inner_.Placement(); }
  void SetWindowVisible(bool v) override { inner_.SetWindowVisible(v); }
  void ShowWindow() override { inner_.ShowWindow(); }
  WindowHandle Handle() const override { return inner_.Handle(); }
  SurfaceHandle Surface() const override { return inner_.Surface(); }
  void Repaint() override { inner_.Repaint(); }
  void SetText(ControlId control, std::string_view text) override {
    if (control == kLabel2 && (banners.empty() || banners.back() != text)) {
      banners.emplace_back(text);
    }
    inner_.SetText(control, text);
  }
  void SetFontSize(ControlId c, float p) override { inner_.SetFontSize(c, p); }
  void SetControlPlacement(ControlId c, const TwipRect& p) override {
    inner_.SetControlPlacement(c, p);
  }
  void SetControlVisible(ControlId c, bool v) override { inner_.SetControlVisible(c, v); }
  void ListClear(ControlId l) override { inner_.ListClear(l); }
  void ListAppend(ControlId l, std::string_view r) override { inner_.ListAppend(l, r); }
  void ListInsert(ControlId l, int i, std::string_view r) override { inner_.ListInsert(l, i, r); }
  void ListRemove(ControlId l, int i) override { inner_.ListRemove(l, i); }
  SurfaceHandle PictureSurface(ControlId p) const override { return inner_.PictureSurface(p); }
  PixelSize PicturePixelSize(ControlId p) const override { return inner_.PicturePixelSize(p); }
  void ShowModalDialog(const WindowDesign& d, DialogEvents& e) override {
    inner_.ShowModalDialog(d, e);
  }
  void UnloadDialog() override { inner_.UnloadDialog(); }
  WindowHandle FindTopLevelWindow(std::string_view t) const override {
    return inner_.FindTopLevelWindow(t);
  }
  bool IsWindow(WindowHandle w) const override { return inner_.IsWindow(w); }
  int ShowCursor(bool s) override { return inner_.ShowCursor(s); }
  void SetTopmost(WindowHandle w) override { inner_.SetTopmost(w); }
  void GetWindowRect(WindowHandle w, PixelRect& r) const override { inner_.GetWindowRect(w, r); }
  bool SetParent(WindowHandle c, WindowHandle p) override { return inner_.SetParent(c, p); }
  void BringWindowToTop(WindowHandle w) override { inner_.BringWindowToTop(w); }
  void BitBlt(SurfaceHandle d, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
              SurfaceHandle s) override {
    inner_.BitBlt(d, x, y, w, h, s);
  }
  std::uint32_t TickCount() const override { return inner_.TickCount(); }
  WindowFacts DescribeWindow(WindowHandle w) const override { return inner_.DescribeWindow(w); }
  bool ClaimFullScreenMark() override { return inner_.ClaimFullScreenMark(); }
  bool FullScreenMarkHeld() const override { return inner_.FullScreenMarkHeld(); }
  void StartWatchTimer(int interval_ms) override { inner_.StartWatchTimer(interval_ms); }

 private:
  MemoryToolkit& inner_;
};

// The race window from its real design, covering the whole screen, and the
// race state the routines under test work on.
struct RaceRig {
  explicit RaceRig(int width = 1024, int height = 768, float twips_per_pixel = 15.0f)
      : toolkit(ScreenOptions(width, height, twips_per_pixel)) {
    toolkit.RunStartupWindow(RaceWindowDesign(), events);
    const TwipSize screen = toolkit.ScreenSize();
    toolkit.SetPlacement({0, 0, screen.width, screen.height});
    LoadRoster(race);
  }
  MemoryToolkit toolkit;
  CountingEvents events;
  RaceState race;

  int height() const { return toolkit.surface().height; }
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
