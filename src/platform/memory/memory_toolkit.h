// The in-memory toolkit: the toolkit the tests construct explicitly. It keeps
// labels, list rows, a real pixel surface for blits, a scripted tick counter,
// scripted random numbers, a table of top-level windows, the cursor's display
// counter and an event queue that event processing drains through the
// handlers. Ending the program is an outcome a test observes; it never waits.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/bitmap.h"
#include "toolkit/frame_wait.h"
#include "toolkit/toolkit.h"

namespace korvix {

// Thrown by EndProgram so that nothing after it runs; caught by
// RunStartupWindow and DispatchPending, or by a test that calls routines
// directly.
class ProgramEnded : public std::exception {
 public:
  const char* what() const noexcept override { return "program ended"; }
};

struct MemoryOptions {
  int screen_width = 1024;  // pixels
  int screen_height = 768;
  float twips_per_pixel = 15.0f;  // 96 dpi
  std::string arguments;
  // The desktop's monitors; empty: one primary monitor of the screen's size.
  std::vector<MonitorArea> monitors;
  // Folder of car00.bmp .. car10.bmp and startlight.bmp.
  std::string assets_dir;
};

// 0x00RRGGBB.
using Pixel = std::uint32_t;
using PixelImage = RgbImage;

// Reads a 24-bit uncompressed BMP; throws std::runtime_error otherwise.
PixelImage ReadBmp(const std::string& path);

struct MemoryControl {
  ControlDesign design;
  TwipRect place;
  bool visible = true;
  std::string text;
  float font_points = 0.0f;
  std::vector<std::string> rows;
};

enum class DialogAction { kPressButton, kClose };

struct DialogRecord {
  WindowDesign design;
  WindowHandle handle = 0;
  bool topmost = false;
  bool unloaded = false;
};

class MemoryToolkit final : public Toolkit, private FrameWaitPlatform {
 public:
  static constexpr WindowHandle kRaceWindow = 0x1000;
  static constexpr WindowHandle kDialogWindow = 0x2000;

  explicit MemoryToolkit(MemoryOptions options);

  // ---- Scripting -----------------------------------------------------------
  void PostKey(int key_code);  // key-down, then its key-press
  void PostKeyDownOnly(int key_code);
  void PostMouseButton();    // press, then the click of its release
  void PostMouseDownOnly();  // a button held down
  void PostMouseMove(float x_twips, float y_twips);
  void PostClick();
  void PostListClick();
  void PostWindowDestroyed();
  // One tick of the watch timer, if one was started.
  void PostWatchTimer();
  // Input over cover window `cover` (an index into cover_windows()); lost
  // when no such cover window exists as it is dispatched.
  void PostCoverKey(std::size_t cover, int key_code);
  void PostCoverButton(std::size_t cover);
  void PostCoverMouseMove(std::size_t cover, std::int32_t screen_x, std::int32_t screen_y);
  // The desktop changes to `monitors`: the screen takes the primary one's
  // size, then the race window hears of the change.
  void PostDisplayChange(std::vector<MonitorArea> monitors);
  // Runs queued events as the idle program's event loop would.
  void DispatchPending();

  void SetTick(std::uint32_t tick) { tick_ = tick; }
  void AdvanceTick(std::uint32_t ms) { tick_ += ms; }
  // How far the tick counter moves at each display refresh.
  void SetFrameStep(std::uint32_t ms) { frame_step_ = ms; }
  // Called at every WaitForNextFrame, after the tick has advanced.
  void SetFrameHook(std::function<void()> hook) { frame_hook_ = std::move(hook); }
  // From now on a frame waits as on a real display: for deadlines `period`
  // ms apart, and a control change asks for a repaint that wakes the wait
  // early, as a system's paint message would; queued events end it. Off, a
  // wait just moves the tick on by the frame step.
  void ModelDisplayRefresh(std::uint32_t period_ms);
  // Values returned by NextRandom before the built-in generator takes over.
  void ScriptRandom(std::vector<float> values);

  // A window of another process, shown, unless SetWindowFacts says otherwise.
  void AddTopLevelWindow(WindowHandle handle, std::string title, PixelRect rect = {});
  void SetWindowFacts(WindowHandle handle, WindowFacts facts);
  void RemoveWindow(WindowHandle handle);
  // Another instance holds the full-screen mark.
  void HoldFullScreenMarkElsewhere() { mark_held_elsewhere_ = true; }
  // The next SetParent calls are refused.
  void RefuseSetParent() { refuse_set_parent_ = true; }
  // Called once the race window has been made a child: what happens on the
  // desktop while the preview starts up.
  void SetParentedHook(std::function<void()> hook) { parented_hook_ = std::move(hook); }
  void SetCursorCounter(int counter) { cursor_counter_ = counter; }
  void SetDialogAction(DialogAction action) { dialog_action_ = action; }

  // ---- Observation ---------------------------------------------------------
  bool ended() const { return ended_; }
  int cursor_counter() const { return cursor_counter_; }
  int show_cursor_calls() const { return show_cursor_calls_; }
  int frames_waited() const { return frames_waited_; }
  int random_draws() const { return random_draws_; }
  int repaints() const { return repaints_; }
  // Repaint requests that woke a modelled frame wait and were handled in it.
  int wakes_handled() const { return wakes_handled_; }
  // Blits onto any surface so far.
  long long blits() const { return blits_; }
  bool window_visible() const { return window_visible_; }
  bool window_shown() const { return window_shown_; }
  bool window_topmost() const { return topmost_.count(kRaceWindow) > 0; }
  WindowHandle window_parent() const { return window_parent_; }
  WindowHandle brought_to_top() const { return brought_to_top_; }
  int brought_to_top_calls() const { return brought_to_top_calls_; }
  bool claimed_full_screen_mark() const { return mark_claimed_; }
  // 0 until StartWatchTimer.
  int watch_interval_ms() const { return watch_interval_ms_; }
  const std::vector<DialogRecord>& dialogs() const { return dialogs_; }
  const MemoryControl& control(ControlId id) const { return controls_.at(id); }
  const std::vector<std::string>& rows(ControlId list) const { return controls_.at(list).rows; }
  const PixelImage& surface() const { return surface_; }
  const PixelImage& picture(ControlId id) const { return pictures_.at(id); }
  // Pixel sizes of the window from its twips placement.
  int window_width_pixels() const;
  int window_height_pixels() const;
  // The cover windows open now, in the order they were asked for.
  const std::vector<PixelRect>& cover_windows() const { return cover_rects_; }
  int covers_created() const { return covers_created_; }
  int covers_destroyed() const { return covers_destroyed_; }
  // Frames waited and whether the race window was shown when cover windows
  // first opened; -1 frames while none has.
  int frames_when_first_covered() const { return frames_when_first_covered_; }
  bool shown_when_first_covered() const { return shown_when_first_covered_; }
  const std::string& Caption() const { return caption_; }
  std::string Text(ControlId control) const { return controls_.at(control).text; }
  TwipRect ControlPlacement(ControlId control) const { return controls_.at(control).place; }
  bool ControlVisible(ControlId control) const { return controls_.at(control).visible; }
  int ListCount(ControlId list) const { return static_cast<int>(controls_.at(list).rows.size()); }

  // ---- Toolkit -------------------------------------------------------------
  void RunStartupWindow(const WindowDesign& design, RaceWindowEvents& events) override;
  [[noreturn]] void EndProgram() override;
  void ProcessEvents() override;
  void WaitForNextFrame() override;
  std::string ArgumentText() const override { return options_.arguments; }
  void SeedRandomFromClock() override;
  float NextRandom() override;

  TwipScale ScreenTwipScale() const override;
  TwipSize ScreenSize() const override;
  std::vector<MonitorArea> Monitors() const override { return monitors_; }
  void SetCoverWindows(const std::vector<PixelRect>& covers) override;

  void SetCaption(std::string_view caption) override { caption_ = caption; }
  void SetPlacement(const TwipRect& place) override;
  TwipRect Placement() const override { return placement_; }
  void SetWindowVisible(bool visible) override { window_visible_ = visible; }
  void ShowWindow() override;
  WindowHandle Handle() const override { return kRaceWindow; }
  SurfaceHandle Surface() const override { return kWindowSurface; }
  void Repaint() override;

  void SetText(ControlId control, std::string_view text) override;
  void SetFontSize(ControlId control, float points) override;
  void SetControlPlacement(ControlId control, const TwipRect& place) override;
  void SetControlVisible(ControlId control, bool visible) override;

  void ListClear(ControlId list) override;
  void ListAppend(ControlId list, std::string_view row) override;
  void ListInsert(ControlId list, int index, std::string_view row) override;
  void ListRemove(ControlId list, int index) override;

  SurfaceHandle PictureSurface(ControlId picture) const override;
  PixelSize PicturePixelSize(ControlId picture) const override;

  void ShowModalDialog(const WindowDesign& design, DialogEvents& events) override;
  void UnloadDialog() override;

  WindowHandle FindTopLevelWindow(std::string_view title) const override;
  bool IsWindow(WindowHandle window) const override;
  int ShowCursor(bool show) override;
  void SetTopmost(WindowHandle window) override { topmost_[window] = true; }
  void GetWindowRect(WindowHandle window, PixelRect& rect) const override;
  bool SetParent(WindowHandle child, WindowHandle parent) override;
  void BringWindowToTop(WindowHandle window) override;
  void BitBlt(SurfaceHandle destination, std::int32_t x, std::int32_t y, std::int32_t width,
              std::int32_t height, SurfaceHandle source) override;
  std::uint32_t TickCount() const override { return tick_; }

  WindowFacts DescribeWindow(WindowHandle window) const override;
  bool ClaimFullScreenMark() override;
  bool FullScreenMarkHeld() const override { return mark_held_elsewhere_ || mark_claimed_; }
  void StartWatchTimer(int interval_ms) override { watch_interval_ms_ = interval_ms; }

 private:
  static constexpr SurfaceHandle kWindowSurface = 1;
  static constexpr SurfaceHandle kFirstPictureSurface = 100;

  struct TopLevelWindow {
    std::string title;
    PixelRect rect;
    WindowFacts facts;
  };

  void CreateControls(const WindowDesign& design);
  void LoadPicture(const ControlDesign& design);
  MemoryControl& ListControl(ControlId list);
  PixelImage& SurfaceImage(SurfaceHandle surface);
  void ResizeSurface();
  void PostToCover(std::size_t cover, std::function<void(RaceWindowEvents&)> handler);
  template <typename Body>
  void UntilEnded(Body body);

  // FrameWaitPlatform, in ticks, for the modelled display.
  std::int64_t Now() override { return tick_; }
  FrameWake SleepUntil(std::int64_t deadline) override;
  void HandleOtherMessages() override;

  MemoryOptions options_;
  RaceWindowEvents* events_ = nullptr;
  std::deque<std::function<void(RaceWindowEvents&)>> queue_;
  bool ended_ = false;

  std::string caption_;
  TwipRect placement_;
  bool window_visible_ = false;
  bool window_shown_ = false;
  WindowHandle window_parent_ = 0;
  std::map<ControlId, MemoryControl> controls_;
  std::map<ControlId, PixelImage> pictures_;
  PixelImage surface_;
  int repaints_ = 0;

  std::vector<MonitorArea> monitors_;
  std::vector<PixelRect> cover_rects_;
  int covers_created_ = 0;
  int covers_destroyed_ = 0;
  int frames_when_first_covered_ = -1;
  bool shown_when_first_covered_ = false;

  std::map<WindowHandle, TopLevelWindow> windows_;
  std::map<WindowHandle, bool> topmost_;
  WindowHandle brought_to_top_ = 0;
  int brought_to_top_calls_ = 0;
  bool mark_held_elsewhere_ = false;
  bool mark_claimed_ = false;
  bool refuse_set_parent_ = false;
  std::function<void()> parented_hook_;
  int watch_interval_ms_ = 0;
  int cursor_counter_ = 0;
  int show_cursor_calls_ = 0;
  std::vector<DialogRecord> dialogs_;
  DialogAction dialog_action_ = DialogAction::kClose;

  std::uint32_t tick_ = 0;
  std::uint32_t frame_step_ = 0;
  int frames_waited_ = 0;
  std::function<void()> frame_hook_;
  bool model_display_ = false;
  FrameDeadlines deadlines_{0};
  bool repaint_asked_ = false;
  int wakes_handled_ = 0;
  long long blits_ = 0;
  std::deque<float> scripted_random_;
  std::mt19937 generator_{20261222u};
  int random_draws_ = 0;
};

}  // namespace korvix
