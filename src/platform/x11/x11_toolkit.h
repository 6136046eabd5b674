// The ports over Xlib, Xft and fontconfig: the native Linux layer. Each
// entry point's caller and timing are told in toolkit/ports.h; the comments
// in the .cpp files add the platform's facts only.
#pragma once

#include <X11/Xlib.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/x11/cover_windows.h"
#include "platform/x11/desk.h"
#include "platform/x11/dialog_window.h"
#include "platform/x11/display_connection.h"
#include "platform/x11/fonts.h"
#include "platform/x11/frame_rate.h"
#include "platform/x11/launch_options.h"
#include "platform/x11/pixmap_upload.h"
#include "platform/x11/race_screen.h"
#include "platform/x11/signal_watch.h"
#include "toolkit/clock_random.h"
#include "toolkit/end_at_once.h"
#include "toolkit/frame_loop.h"
#include "toolkit/input.h"
#include "toolkit/ports.h"

namespace korvix::x11 {

// One frame per refresh of a 60 Hz display until the monitors are read.
inline constexpr std::int64_t kFramePeriodNanoseconds = 16'667'000;

class X11Toolkit final : public Platform,
                         public Clock,
                         public Screen,
                         public RaceView,
                         public Dialogs,
                         public Host,
                         public Pointer,
                         private LoopPlatform {
 public:
  // `options` must have been checked: a hosted window that exists.
  X11Toolkit(DisplayConnection& connection, LaunchOptions options);
  ~X11Toolkit() override;

  Ports ports() { return PortsOf(*this, random_); }

  // Platform, its loop, the clock, the screen and the dialogs (x11_toolkit.cpp)
  void Run(const WindowDesign& design, SaverCore& core) override;
  std::string ArgumentText() const override;
  std::uint32_t TickCount() const override;
  std::uint64_t FineTicks() const override;
  TwipScale TwipsPerPixel() const override;
  TwipSize Size() const override;
  std::vector<MonitorArea> Monitors() const override;
  void CoverMonitors(const std::vector<PixelRect>& covers) override;
  Verdict RunModalDialog(const WindowDesign& design, DialogEvents& events) override;

  // The race view, the host and the pointer (x11_toolkit_window.cpp)
  void SetCaption(std::string_view caption) override;
  void SetPlacement(const TwipRect& place) override;
  TwipRect Placement() const override;
  void Show(bool on_top) override;
  void Blank() override;
  void Arrange(const std::vector<ControlLayout>& controls) override;
  void ShowText(ControlId label, std::string_view text) override;
  void ShowTowerRow(ControlId list, int row, std::string_view text) override;
  void ShowGrid(ControlId list, const std::vector<std::string>& rows) override;
  void DrawPicture(ControlId picture, std::int32_t x, std::int32_t y) override;
  bool FullScreenSaverRunning(std::string_view caption) const override;
  bool ClaimFullScreen() override;
  bool HostWindowExists(std::string_view title) const override;
  void RaiseHostWindow(std::string_view title) override;
  WindowFacts DescribePane(WindowHandle pane) const override;
  bool ParentInto(WindowHandle pane) override;
  void ShowPointer(bool shown) override;

  // The window the race draws into: ours, or the host's child we made.
  const RaceScreen* race_screen() const { return screen_.get(); }
  // Frames per second: the refresh of the monitor the race is on.
  double frame_rate() const { return 1e9 / static_cast<double>(deadlines_.period()); }

 private:
  // LoopPlatform, in nanoseconds of the monotonic clock (x11_toolkit.cpp).
  std::int64_t Now() override;
  std::int64_t Ticks(int milliseconds) const override;
  Wake WaitUntil(std::optional<std::int64_t> deadline) override;
  Verdict DispatchEvents() override;

  // The connection goes first, then the process: no handler runs after it.
  [[noreturn]] void EndProgram();
  void DrawChangedTexts(bool settle_names = false);
  Wake FrameDue(std::int64_t now);
  bool Poll(const timespec* timeout);
  bool IsOurs(Window window) const;
  // A window's outer rectangle in screen pixels; all zero for none.
  PixelRect OuterRect(WindowHandle window) const;
  Atom FullScreenMarkAtom() const;
  void Dispatch(const XEvent& event);
  void OnRaceWindowMapped();
  void OnWindowGone(Window window);
  void OnHostResized(int width, int height);
  void EndIfGone(Window window);
  void EndIfRefused(Window host);
  void EndOnSignal();
  void EndOnErrorStream();
  void OnDeskChanged();
  // Kept on top: another window mapped or raised over ours, or ours found
  // obscured, raises ours again at the next dispatch, once a frame at most.
  void KeepOnTop();
  bool OnStackingEvent(const XEvent& event);
  void RaiseIfDue();
  std::optional<std::int64_t> RaiseDeadline() const;
  void PaceAtRefresh();
  void ReportPointerPosition();
  void StartFrameRateOverlay(const FontDesign& font);
  // Our own top-level window lives in root pixels; the race's screen pixels
  // count from the primary monitor's corner.
  bool OnRootWindow() const;
  PixelBox PrimaryArea() const;
  void ApplyCursor();
  TextWindow* TextControl(ControlId control) const;

  DisplayConnection& connection_;
  LaunchOptions options_;
  // The fonts first: see FontCache.
  FontCache fonts_;
  SignalWatch signals_;
  ClockSeededRandom random_{*this};
  FrameDeadlines deadlines_{kFramePeriodNanoseconds};
  PixmapUploader uploader_;
  PixelFormat format_;
  bool own_colormap_ = false;
  DeskWatch desk_watch_;
  std::vector<DeskMonitor> desk_;
  Window host_ = None;  // the window hosted mode draws into
  PixelBox host_size_;
  Window pane_ = None;  // the preview's parent, once it has one
  std::unique_ptr<EndAtOnce<std::function<void()>>> events_;
  // The race window's, its covers' and the desk's events reach the core
  // through this one.
  std::optional<InputNormaliser> input_;
  std::unique_ptr<RaceScreen> screen_;
  std::unique_ptr<CoverWindows> covers_;
  std::unique_ptr<FrameRateOverlay> frame_rate_;
  DialogWindow* open_dialog_ = nullptr;
  GC blit_gc_ = nullptr;
  Cursor blank_cursor_ = None;
  bool keep_on_top_ = false;
  bool raise_due_ = false;
  std::int64_t last_raise_ = 0;
  bool pointer_hidden_ = false;
  bool grabbed_ = false;
  bool pointer_reported_ = false;
  bool nothing_arrived_ = false;
  int exit_status_ = 0;
  int ending_signal_ = 0;
  std::string caption_;
  // The selection a full-screen instance owns while it runs, through this
  // window of ours.
  Window mark_owner_ = None;
};

}  // namespace korvix::x11
