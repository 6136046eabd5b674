// korvix::Toolkit over a Wayland compositor: the race drawn in software
// onto one output's surface, every other output black, paced by the
// compositor's frame callbacks. Each entry point's caller and timing are
// told in toolkit/toolkit.h; the comments in the .cpp add the platform's
// facts only.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wayland/launch_options.h"
#include "platform/wayland/output_surface.h"
#include "platform/wayland/race_scene.h"
#include "platform/wayland/termination_signals.h"
#include "platform/wayland/text_painter.h"
#include "platform/wayland/wayland_connection.h"
#include "toolkit/toolkit.h"

namespace korvix::wayland {

class WaylandToolkit final : public Toolkit, private ConnectionEvents {
 public:
  // `connection` is open; Start() has not run yet.
  WaylandToolkit(WaylandConnection& connection, LaunchOptions options);
  ~WaylandToolkit() override;

  // Binds the globals, finds the race's output and gives every output its
  // surface. Empty when the saver can run; otherwise the sentence to print.
  std::string Start();

  // Program and screen
  void RunStartupWindow(const WindowDesign& design, RaceWindowEvents& events) override;
  [[noreturn]] void EndProgram() override;
  void ProcessEvents() override;
  void WaitForNextFrame() override;
  std::string ArgumentText() const override;
  void SeedRandomFromClock() override;
  float NextRandom() override;
  TwipScale ScreenTwipScale() const override;
  TwipSize ScreenSize() const override;
  std::vector<MonitorArea> Monitors() const override;
  void SetCoverWindows(const std::vector<PixelRect>& covers) override;
  void ShowModalDialog(const WindowDesign& design, DialogEvents& events) override;
  void UnloadDialog() override;

  // The race window and its controls
  void SetCaption(std::string_view caption) override;
  void SetPlacement(const TwipRect& place) override;
  TwipRect Placement() const override;
  void SetWindowVisible(bool visible) override;
  void ShowWindow() override;
  WindowHandle Handle() const override;
  SurfaceHandle Surface() const override;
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

  // System calls
  WindowHandle FindTopLevelWindow(std::string_view title) const override;
  bool IsWindow(WindowHandle window) const override;
  int ShowCursor(bool show) override;
  void SetTopmost(WindowHandle window) override;
  void GetWindowRect(WindowHandle window, PixelRect& rect) const override;
  bool SetParent(WindowHandle child, WindowHandle parent) override;
  void BringWindowToTop(WindowHandle window) override;
  void BitBlt(SurfaceHandle destination, std::int32_t x, std::int32_t y, std::int32_t width,
              std::int32_t height, SurfaceHandle source) override;
  std::uint32_t TickCount() const override;
  WindowFacts DescribeWindow(WindowHandle window) const override;
  bool ClaimFullScreenMark() override;
  bool FullScreenMarkHeld() const override;
  void StartWatchTimer(int interval_ms) override;

  const RaceScene& scene() const { return scene_; }

 private:
  // Input is queued where the compositor tells it and handed to the saver
  // by ProcessEvents, the one place its handlers run from.
  struct Input {
    enum class Kind { kKey, kButton, kMove, kCoverMove, kClick } kind;
    int value = 0;
    float x = 0;
    float y = 0;
  };

  // ConnectionEvents
  void OnOutputReady(Output& output) override;
  void OnOutputRemoved(Output& output) override;
  void OnKeyDown(std::uint32_t evdev_key) override;
  void OnButton(std::uint32_t button, bool pressed) override;
  void OnPointerEnter(wl_surface* surface, std::uint32_t serial, double x, double y) override;
  void OnPointerMotion(double x, double y) override;

  void AddSurface(Output& output);
  OutputSurface* RaceSurface() const;
  OutputSurface* SurfaceOf(wl_surface* surface) const;
  void OnPointerAt(wl_surface* surface, double x, double y);
  void ShowBlackOutputs();
  void ResizeRaceIfConfigured();
  // Dispatches once; ends the program when the connection failed, a
  // signal came or the race's output went.
  void DispatchOrEnd(int timeout_ms);
  void EndOnSignal();
  [[noreturn]] void Fail(const std::string& message);
  void DeliverInput();

  WaylandConnection& connection_;
  LaunchOptions options_;
  TerminationSignals signals_;
  TextPainter text_;
  RaceScene scene_;
  std::map<const Output*, std::unique_ptr<OutputSurface>> surfaces_;
  const Output* race_output_ = nullptr;
  RaceWindowEvents* events_ = nullptr;
  std::vector<Input> input_;
  std::string caption_;
  TwipRect placement_;
  bool shown_ = false;
  int cursor_count_ = 0;
  bool left_pressed_ = false;
  std::mt19937 random_;
  int exit_status_ = 0;
  int mark_fd_ = -1;
  int watch_interval_ms_ = 0;
  std::chrono::steady_clock::time_point next_watch_;
};

}  // namespace korvix::wayland
