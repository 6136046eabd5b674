// The in-memory toolkit: the backend the tests construct explicitly. It
// implements every port: labels, list rows, a real pixel surface for blits,
// a scripted tick counter, scripted random numbers, a table of top-level
// windows, the pointer's state, and an event queue that its loop hands to
// the core. It drives frames one by one through the same loop as every
// backend (RunSaverLoop); ending the program is an outcome a test observes.
// It never waits.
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
#include "toolkit/frame_loop.h"
#include "toolkit/input.h"
#include "toolkit/ports.h"

namespace korvix {

struct MemoryOptions {
  int screen_width = 1024;  // pixels
  int screen_height = 768;
  float twips_per_pixel = 15.0f;  // 96 dpi
  std::string arguments;
  // The desktop's monitors; empty: one primary monitor of the screen's size.
  std::vector<MonitorArea> monitors;
  // Folder of car00.bmp .. car10.bmp and startlight.bmp.
  std::string assets_dir;
  // Frames the loop may make before the run is cut off, as by Kill, so that
  // a run whose ending never comes stops instead of running on for ever.
  int frame_limit = 500'000;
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

class MemoryToolkit final : public Platform,
                            public Clock,
                            public Random,
                            public Screen,
                            public RaceView,
                            public Dialogs,
                            public Host,
                            public Pointer,
                            private LoopPlatform {
 public:
  static constexpr WindowHandle kRaceWindow = 0x1000;
  static constexpr WindowHandle kDialogWindow = 0x2000;

  explicit MemoryToolkit(MemoryOptions options);

  Ports ports() { return PortsOf(*this, *this); }

  // ---- Scripting -----------------------------------------------------------
  void PostKey(char32_t character);  // key-down, then its key-press
  void PostKeyDownOnly(char32_t character);
  void PostMouseButton();    // press, then the click of its release
  void PostMouseDownOnly();  // a button held down
  void PostMouseMove(float x_twips, float y_twips);
  // The click handler alone, with no press before it: what no system tells,
  // so that the core's rule for a click is tried on its own.
  void PostClick();
  void PostListClick();
  // The race window closed from outside.
  void PostWindowDestroyed();
  // One tick of the idle watch, if the core asks for one.
  void PostWatchTimer();
  // Input over cover window `cover` (an index into cover_windows()); lost
  // when no such cover window exists as it is dispatched.
  void PostCoverKey(std::size_t cover, char32_t character);
  void PostCoverButton(std::size_t cover);
  void PostCoverMouseMove(std::size_t cover, std::int32_t screen_x, std::int32_t screen_y);
  // The desktop changes to `monitors`: the screen takes the primary one's
  // size, then the race window hears of the change.
  void PostDisplayChange(std::vector<MonitorArea> monitors);
  // Hands queued events to the core, as the idle program's loop would.
  void DispatchPending();
  // Runs the platform's loop for `core` from here on, as Run does after the
  // load: frames while it wants them, then its queued events. Returns when
  // the program ended or nothing is queued.
  Verdict RunLoop(SaverCore& core);

  void SetTick(std::uint32_t tick) { tick_ = tick; }
  void AdvanceTick(std::uint32_t ms) { tick_ += ms; }
  // How far the tick counter moves from one frame to the next.
  void SetFrameStep(std::uint32_t ms) { frame_step_ = ms; }
  // The run is cut off as the frame after `frames` falls due.
  void SetFrameLimit(int frames) { options_.frame_limit = frames; }
  // Called as each frame falls due, after the tick has moved on and before
  // the events that came with it are dispatched.
  void SetFrameHook(std::function<void()> hook) { frame_hook_ = std::move(hook); }
  // Called each time a frame wait begins or resumes, before it looks at the
  // queue: what it posts arrives while the wait is on, as a flood of events
  // from the system would.
  void SetWaitHook(std::function<void()> hook) { wait_hook_ = std::move(hook); }
  // From now on the frame deadlines lie `period` ms apart, as on a real
  // display, and a control change asks for a repaint that wakes the wait as
  // a system's paint message would. Off, each frame moves the tick on by
  // the frame step.
  void ModelDisplayRefresh(std::uint32_t period_ms);
  // Values returned by Next before the built-in generator takes over.
  void ScriptRandom(std::vector<float> values);

  // A window of another process, shown, unless SetWindowFacts says otherwise.
  void AddTopLevelWindow(WindowHandle handle, std::string title, PixelRect rect = {});
  void SetWindowFacts(WindowHandle handle, WindowFacts facts);
  void RemoveWindow(WindowHandle handle);
  // Another instance holds the full-screen mark.
  void HoldFullScreenMarkElsewhere() { mark_held_elsewhere_ = true; }
  // The next ParentInto calls are refused.
  void RefuseSetParent() { refuse_set_parent_ = true; }
  // Called once the race window has been made a child: what happens on the
  // desktop while the preview starts up.
  void SetParentedHook(std::function<void()> hook) { parented_hook_ = std::move(hook); }
  void SetDialogAction(DialogAction action) { dialog_action_ = action; }
  // The program is ended from outside, as by a kill: no further event or
  // frame reaches the core.
  void Kill() { ended_ = true; }

  // ---- Observation ---------------------------------------------------------
  bool ended() const { return ended_; }
  bool pointer_hidden() const { return pointer_hidden_; }
  int pointer_hides() const { return pointer_hides_; }
  int pointer_shows() const { return pointer_shows_; }
  int frames_waited() const { return frames_waited_; }
  // The frame limit ended the run: what should have ended it never came.
  bool cut_off() const { return cut_off_; }
  int random_draws() const { return random_draws_; }
  int repaints() const { return repaints_; }
  // Repaint requests that woke a modelled frame wait and were handled in it.
  int wakes_handled() const { return wakes_handled_; }
  // Event batches that woke a frame wait before its deadline.
  int early_wakes() const { return early_wakes_; }
  // Blits so far.
  long long blits() const { return blits_; }
  bool window_visible() const { return window_visible_; }
  bool window_shown() const { return window_shown_; }
  bool window_topmost() const { return window_topmost_; }
  WindowHandle window_parent() const { return window_parent_; }
  WindowHandle brought_to_top() const { return brought_to_top_; }
  int brought_to_top_calls() const { return brought_to_top_calls_; }
  bool claimed_full_screen_mark() const { return mark_claimed_; }
  // 0 while the core asks for no watch.
  int watch_interval_ms() const { return core_ != nullptr ? core_->WatchIntervalMs() : 0; }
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
  // A top-level window with exactly this title, the race window included
  // while it is one; 0 when there is none.
  WindowHandle FindTopLevelWindow(std::string_view title) const;

  // ---- Platform ------------------------------------------------------------
  void Run(const WindowDesign& design, SaverCore& core) override;
  std::string ArgumentText() const override { return options_.arguments; }

  // ---- Clock and random ------------------------------------------------------
  std::uint32_t TickCount() const override { return tick_; }
  std::uint64_t FineTicks() const override { return tick_; }
  void SeedFromClock() override;
  float Next() override;

  // ---- Screen ----------------------------------------------------------------
  TwipScale TwipsPerPixel() const override;
  TwipSize Size() const override;
  std::vector<MonitorArea> Monitors() const override { return monitors_; }
  void CoverMonitors(const std::vector<PixelRect>& covers) override;

  // ---- Race view --------------------------------------------------------------
  void SetCaption(std::string_view caption) override { caption_ = caption; }
  void SetPlacement(const TwipRect& place) override;
  TwipRect Placement() const override { return placement_; }
  void Show(bool on_top) override;
  void Blank() override;
  void Arrange(const std::vector<ControlLayout>& controls) override;
  void ShowText(ControlId label, std::string_view text) override;
  void ShowTowerRow(ControlId list, int row, std::string_view text) override;
  void ShowGrid(ControlId list, const std::vector<std::string>& rows) override;
  void DrawPicture(ControlId picture, std::int32_t x, std::int32_t y) override;

  // ---- Dialogs ------------------------------------------------------------------
  Verdict RunModalDialog(const WindowDesign& design, DialogEvents& events) override;

  // ---- Host and instance -------------------------------------------------------------
  bool FullScreenSaverRunning(std::string_view caption) const override;
  bool ClaimFullScreen() override;
  bool HostWindowExists(std::string_view title) const override {
    return FindTopLevelWindow(title) != 0;
  }
  void RaiseHostWindow(std::string_view title) override;
  WindowFacts DescribePane(WindowHandle pane) const override;
  bool ParentInto(WindowHandle pane) override;

  // ---- Pointer ----------------------------------------------------------------------
  void ShowPointer(bool shown) override;

 private:
  using Event = std::function<Verdict(SaverCore&)>;

  struct TopLevelWindow {
    std::string title;
    PixelRect rect;
    WindowFacts facts;
  };

  void CreateControls(const WindowDesign& design);
  void LoadPicture(const ControlDesign& design);
  MemoryControl& ListControl(ControlId list);
  void CloseDialog();
  void ResizeSurface();
  void Post(Event event) { queue_.push_back(std::move(event)); }
  void PostToCover(std::size_t cover, const InputEvent& input);
  void PostInput(const InputEvent& input);
  InputNormaliser& Normaliser(SaverCore& core);
  void OnFrameDue();

  // LoopPlatform, in ticks.
  std::int64_t Now() override { return tick_; }
  std::int64_t Ticks(int milliseconds) const override { return milliseconds; }
  Wake WaitUntil(std::optional<std::int64_t> deadline) override;
  Verdict DispatchEvents() override;

  MemoryOptions options_;
  SaverCore* core_ = nullptr;
  std::deque<Event> queue_;
  std::optional<InputNormaliser> input_;
  const SaverCore* input_core_ = nullptr;
  bool ended_ = false;

  std::string caption_;
  TwipRect placement_;
  bool window_visible_ = false;
  bool window_shown_ = false;
  bool window_topmost_ = false;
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
  WindowHandle brought_to_top_ = 0;
  int brought_to_top_calls_ = 0;
  bool mark_held_elsewhere_ = false;
  bool mark_claimed_ = false;
  bool refuse_set_parent_ = false;
  std::function<void()> parented_hook_;
  bool pointer_hidden_ = false;
  int pointer_hides_ = 0;
  int pointer_shows_ = 0;
  std::vector<DialogRecord> dialogs_;
  DialogAction dialog_action_ = DialogAction::kClose;

  std::uint32_t tick_ = 0;
  std::uint32_t frame_step_ = 0;
  int frames_waited_ = 0;
  bool cut_off_ = false;
  std::function<void()> frame_hook_;
  std::function<void()> wait_hook_;
  bool model_display_ = false;
  FrameDeadlines deadlines_{1};
  bool repaint_asked_ = false;
  int wakes_handled_ = 0;
  int early_wakes_ = 0;
  long long blits_ = 0;
  std::deque<float> scripted_random_;
  std::mt19937 generator_{20261222u};
  int random_draws_ = 0;
};

}  // namespace korvix
