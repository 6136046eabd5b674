// The ports over user32, gdi32 and kernel32: the layer that ships. Each
// entry point's caller and timing are told in toolkit/ports.h; the comments
// in the .cpp files add the platform's facts only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/cover_windows.h"
#include "platform/win32/frame_pacer.h"
#include "platform/win32/modal_dialog.h"
#include "platform/win32/race_form.h"
#include "platform/win32/screen_metrics.h"
#include "toolkit/clock_random.h"
#include "toolkit/end_at_once.h"
#include "toolkit/ports.h"

namespace korvix::win32 {

class Win32Toolkit final : public Platform,
                           public Clock,
                           public Screen,
                           public RaceView,
                           public Dialogs,
                           public Host,
                           public Pointer {
 public:
  explicit Win32Toolkit(HINSTANCE instance);
  ~Win32Toolkit() override;

  Ports ports() { return PortsOf(*this, random_); }

  // Platform, clock and screen (win32_toolkit.cpp)
  void Run(const WindowDesign& design, SaverCore& core) override;
  std::string ArgumentText() const override;
  std::uint32_t TickCount() const override;
  std::uint64_t FineTicks() const override;
  TwipScale TwipsPerPixel() const override;
  TwipSize Size() const override;
  std::vector<MonitorArea> Monitors() const override;
  void CoverMonitors(const std::vector<PixelRect>& covers) override;

  // The race view (win32_toolkit_window.cpp)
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

  // Dialogs (win32_toolkit_dialog.cpp)
  Verdict RunModalDialog(const WindowDesign& design, DialogEvents& events) override;

  // Host, instance and pointer (win32_toolkit_system.cpp)
  bool FullScreenSaverRunning(std::string_view caption) const override;
  bool ClaimFullScreen() override;
  bool HostWindowExists(std::string_view title) const override;
  void RaiseHostWindow(std::string_view title) override;
  WindowFacts DescribePane(WindowHandle pane) const override;
  bool ParentInto(WindowHandle pane) override;
  void ShowPointer(bool shown) override;

 private:
  // Off the screen, then ExitProcess: no handler runs after this, no window
  // procedure returns.
  [[noreturn]] static void EndProcess();
  HWND FormWindow() const;
  HWND ControlWindow(ControlId control) const;
  void DrawQueuedBlits();

  HINSTANCE instance_;
  ScreenMetrics screen_;
  ClockSeededRandom random_{*this};
  FramePacer pacer_;
  std::unique_ptr<EndAtOnce<void (*)()>> events_;
  std::unique_ptr<RaceForm> form_;
  std::unique_ptr<CoverWindows> covers_;
  ModalDialog* open_dialog_ = nullptr;
  // The full-screen mark, held until the process ends.
  HANDLE full_screen_mark_ = nullptr;
};

}  // namespace korvix::win32
