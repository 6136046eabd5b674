// The ports over a Wayland compositor: the race drawn in software onto one
// output's surface, every other output black, paced by the compositor's
// frame callbacks. Each entry point's caller and timing are told in
// toolkit/ports.h; the comments in the .cpp add the platform's facts only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/scene/freetype_text.h"
#include "platform/common/scene/race_scene.h"
#include "platform/common/scene/scene_view.h"
#include "platform/wayland/callback_clock.h"
#include "platform/wayland/launch_options.h"
#include "platform/wayland/output_surface.h"
#include "platform/wayland/termination_signals.h"
#include "platform/wayland/wayland_connection.h"
#include "toolkit/clock_random.h"
#include "toolkit/end_at_once.h"
#include "toolkit/frame_loop.h"
#include "toolkit/input.h"
#include "toolkit/ports.h"

namespace korvix::wayland {

// The period of the frames made while nothing changed (no frame callback to
// wait for): a 60 Hz refresh.
inline constexpr std::int64_t kIdleFramePeriodNanoseconds = 16'667'000;

class WaylandToolkit final : public Platform,
                             public Clock,
                             public Screen,
                             public scene::SceneView,
                             public Dialogs,
                             public Host,
                             public Pointer,
                             private LoopPlatform,
                             private ConnectionEvents {
 public:
  // `connection` is open; Start() has not run yet.
  WaylandToolkit(WaylandConnection& connection, LaunchOptions options);
  ~WaylandToolkit() override;

  // Binds the globals and finds the race's output. Empty when the saver can
  // run; otherwise the sentence to print.
  std::string Start();

  Ports ports() { return PortsOf(*this, random_); }

  // Platform, its loop, the clock, the screen and the dialogs
  void Run(const WindowDesign& design, SaverCore& core) override;
  std::string ArgumentText() const override;
  std::uint32_t TickCount() const override;
  std::uint64_t FineTicks() const override;
  TwipScale TwipsPerPixel() const override;
  TwipSize Size() const override;
  std::vector<MonitorArea> Monitors() const override;
  void CoverMonitors(const std::vector<PixelRect>& covers) override;
  Verdict RunModalDialog(const WindowDesign& design, DialogEvents& events) override;

  // The race view, the host and the pointer
  void SetCaption(std::string_view caption) override;
  void SetPlacement(const TwipRect& place) override;
  TwipRect Placement() const override;
  void Show(bool on_top) override;
  bool FullScreenSaverRunning(std::string_view caption) const override;
  bool ClaimFullScreen() override;
  bool HostWindowExists(std::string_view title) const override;
  void RaiseHostWindow(std::string_view title) override;
  WindowFacts DescribePane(WindowHandle pane) const override;
  bool ParentInto(WindowHandle pane) override;
  void ShowPointer(bool shown) override;

 private:
  // LoopPlatform, in nanoseconds of the monotonic clock.
  std::int64_t Now() override;
  std::int64_t Ticks(int milliseconds) const override;
  Wake WaitUntil(std::optional<std::int64_t> deadline) override;
  Verdict DispatchEvents() override;

  // ConnectionEvents
  void OnOutputReady(Output& output) override;
  void OnOutputRemoved(Output& output) override;
  void OnOutputChanged(Output& output) override;
  void OnKeyDown(std::uint32_t evdev_key) override;
  void OnButton(std::uint32_t button, bool pressed) override;
  void OnPointerEnter(wl_surface* surface, std::uint32_t serial, double x, double y) override;
  void OnPointerMotion(double x, double y) override;
  void OnTouchDown(wl_surface* surface) override;

  // The requests that take our surfaces away go out, then the process ends.
  [[noreturn]] void EndProgram();
  [[noreturn]] void Fail(const std::string& message);
  // The race's buffer scale, read once: the fractional one of its output
  // where wp_fractional_scale_v1 is offered, else the output's whole scale.
  BufferScale StartScale();
  void AddSurface(Output& output);
  OutputSurface* RaceSurface() const;
  OutputSurface* SurfaceOf(wl_surface* surface) const;
  void OnPointerAt(wl_surface* surface, double x, double y);
  void PresentFrame();
  void ResizeRaceIfConfigured();
  // Dispatches once; ends the program when the connection failed, a
  // signal came or the race's surface was closed.
  ConnectionWake DispatchOrEnd(int timeout_ms);
  // Sleeps until `due`, woken early by a signal only; false when it did not
  // sleep (no time given, or that time has passed).
  bool SleepUntil(std::optional<std::int64_t> due);
  void EndOnSignal();
  void DeliverInput();
  // The open dialog's input: a click on its button, or Enter or Space for
  // its one (default) button.
  void OnDialogButton(bool pressed);
  void OnDialogKey(std::uint32_t evdev_key);

  WaylandConnection& connection_;
  LaunchOptions options_;
  TerminationSignals signals_;
  ClockSeededRandom random_{*this};
  FrameDeadlines deadlines_{kIdleFramePeriodNanoseconds};
  CallbackClock callback_clock_;
  scene::FreeTypeText text_;
  // The scale the race starts at, and its twips per pixel for the whole run.
  BufferScale start_scale_;
  bool scale_is_preferred_ = false;
  float twips_per_pixel_ = scene::kTwipsPerPixel;
  std::map<const Output*, std::unique_ptr<OutputSurface>> surfaces_;
  const Output* race_output_ = nullptr;
  std::unique_ptr<EndAtOnce<std::function<void()>>> events_;
  // Input is queued where the compositor tells it and handed to the core
  // by DispatchEvents, the one place its handlers run from.
  std::vector<InputEvent> input_;
  std::optional<InputNormaliser> normaliser_;
  std::string caption_;
  TwipRect placement_;
  bool shown_ = false;
  // The wait read the connection and the signals last.
  bool just_read_ = false;
  bool pointer_hidden_ = false;
  std::uint32_t enter_serial_ = 0;
  int exit_status_ = 0;
  int mark_fd_ = -1;
  // While RunModalDialog runs: its surface and scene, where the pointer is
  // over it, and what its input asked for.
  OutputSurface* dialog_ = nullptr;
  scene::RaceScene* dialog_scene_ = nullptr;
  double dialog_x_ = -1;
  double dialog_y_ = -1;
  std::optional<ControlId> dialog_pressed_;
  bool dialog_clicked_ = false;
};

}  // namespace korvix::wayland
