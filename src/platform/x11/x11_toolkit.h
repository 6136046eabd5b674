// korvix::Toolkit over Xlib, Xft and fontconfig: the native Linux layer.
// Each entry point's caller and timing are told in toolkit/toolkit.h; the
// comments in the .cpp files add the platform's facts only.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/x11/cover_windows.h"
#include "platform/x11/desk.h"
#include "platform/x11/dialog_window.h"
#include "platform/x11/display_connection.h"
#include "platform/x11/fonts.h"
#include "platform/x11/frame_pacer.h"
#include "platform/x11/frame_rate.h"
#include "platform/x11/launch_options.h"
#include "platform/x11/pixmap_upload.h"
#include "platform/x11/race_screen.h"
#include "platform/x11/signal_watch.h"
#include "toolkit/toolkit.h"

namespace korvix::x11 {

class X11Toolkit final : public Toolkit {
 public:
  // `options` must have been checked: a hosted window that exists.
  X11Toolkit(DisplayConnection& connection, LaunchOptions options);
  ~X11Toolkit() override;

  // Program (x11_toolkit.cpp)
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

  // The race window, its controls and the system calls (x11_toolkit_window.cpp)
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

  // The window the race draws into: ours, or the host's child we made.
  const RaceScreen* race_screen() const { return screen_.get(); }
  const CoverWindows* cover_windows() const { return covers_.get(); }
  // The rate frames are paced at: the refresh of the monitor the race is on.
  double frame_rate() const { return pacer_.rate(); }

 private:
  void RunEventLoop();
  void WaitForInput();
  int MillisecondsToWatch() const;
  void WatchIfDue();
  bool IsOurs(Window window) const;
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
  SignalWatch signals_;
  FramePacer pacer_;
  FontCache fonts_;
  PixmapUploader uploader_;
  PixelFormat format_;
  bool own_colormap_ = false;
  DeskWatch desk_watch_;
  std::vector<DeskMonitor> desk_;
  Window host_ = None;  // the window hosted mode draws into
  PixelBox host_size_;
  Window pane_ = None;  // the preview's parent, once it has one
  std::unique_ptr<RaceScreen> screen_;
  std::unique_ptr<CoverWindows> covers_;
  std::unique_ptr<FrameRateOverlay> frame_rate_;
  RaceWindowEvents* events_ = nullptr;
  DialogWindow* open_dialog_ = nullptr;
  GC blit_gc_ = nullptr;
  Cursor blank_cursor_ = None;
  int cursor_count_ = 0;
  bool grabbed_ = false;
  bool pointer_reported_ = false;
  bool nothing_arrived_ = false;
  int exit_status_ = 0;
  int ending_signal_ = 0;
  std::mt19937 random_;
  std::string caption_;
  // The selection a full-screen instance owns while it runs, through this
  // window of ours.
  Window mark_owner_ = None;
  int watch_interval_ms_ = 0;
  std::chrono::steady_clock::time_point next_watch_;
};

}  // namespace korvix::x11
