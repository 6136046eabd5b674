// korvix::Toolkit over user32, gdi32 and kernel32: the layer that ships.
// Each entry point's caller and timing are told in toolkit/toolkit.h; the
// comments in the .cpp files add the platform's facts only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/cover_windows.h"
#include "platform/win32/frame_pacer.h"
#include "platform/win32/modal_dialog.h"
#include "platform/win32/race_form.h"
#include "platform/win32/screen_metrics.h"
#include "toolkit/toolkit.h"

namespace korvix::win32 {

class Win32Toolkit final : public Toolkit {
 public:
  explicit Win32Toolkit(HINSTANCE instance);
  ~Win32Toolkit() override;

  // Program (win32_toolkit.cpp)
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

  // The race window and its controls (win32_toolkit_window.cpp)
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

  // Dialogs (win32_toolkit_dialog.cpp)
  void ShowModalDialog(const WindowDesign& design, DialogEvents& events) override;
  void UnloadDialog() override;

  // System calls (win32_toolkit_system.cpp)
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

  // Reliability (win32_toolkit_system.cpp)
  WindowFacts DescribeWindow(WindowHandle window) const override;
  bool ClaimFullScreenMark() override;
  bool FullScreenMarkHeld() const override;
  void StartWatchTimer(int interval_ms) override;

 private:
  HWND FormWindow() const;
  HWND ControlWindow(ControlId control) const;
  void RunEventLoop();
  // True when `message` was the watch timer's tick, handed to the events.
  bool HandleWatchTimer(const MSG& message);

  HINSTANCE instance_;
  ScreenMetrics screen_;
  std::mt19937 random_;
  FramePacer pacer_;
  std::unique_ptr<RaceForm> form_;
  std::unique_ptr<CoverWindows> covers_;
  ModalDialog* open_dialog_ = nullptr;
  RaceWindowEvents* events_ = nullptr;
  // A thread timer: it ticks even when the program's window is gone.
  UINT_PTR watch_timer_ = 0;
  // The full-screen mark, held until the process ends.
  HANDLE full_screen_mark_ = nullptr;
};

}  // namespace korvix::win32
