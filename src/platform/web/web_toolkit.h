// The ports in a browser page: the race drawn by the shared scene into a
// <canvas> that fills the page, paced by the page's animation frames.
// Each entry point's caller and timing are told in toolkit/ports.h; the
// comments in the .cpp add the page's facts only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/scene/scene_view.h"
#include "platform/web/canvas_text.h"
#include "toolkit/clock_random.h"
#include "toolkit/frame_loop.h"
#include "toolkit/input.h"
#include "toolkit/ports.h"

namespace korvix::web {

class WebToolkit final : public Platform,
                         public Clock,
                         public Screen,
                         public scene::SceneView,
                         public Dialogs,
                         public Host,
                         public Pointer {
 public:
  WebToolkit() : SceneView(text_) {}

  Ports ports() { return PortsOf(*this, random_); }

  // Platform, the clock, the screen and the dialogs
  void Run(const WindowDesign& design, SaverCore& core) override;
  std::string ArgumentText() const override { return "/s"; }
  std::uint32_t TickCount() const override;
  std::uint64_t FineTicks() const override;
  TwipScale TwipsPerPixel() const override;
  TwipSize Size() const override;
  std::vector<MonitorArea> Monitors() const override;
  void CoverMonitors(const std::vector<PixelRect>&) override {}
  Verdict RunModalDialog(const WindowDesign& design, DialogEvents& events) override;

  // The race window, the host and the pointer
  void SetCaption(std::string_view caption) override;
  void SetPlacement(const TwipRect& place) override { placement_ = place; }
  TwipRect Placement() const override { return placement_; }
  void Show(bool on_top) override;
  bool FullScreenSaverRunning(std::string_view) const override { return false; }
  bool ClaimFullScreen() override { return true; }
  bool HostWindowExists(std::string_view) const override { return false; }
  void RaiseHostWindow(std::string_view) override {}
  WindowFacts DescribePane(WindowHandle) const override { return {}; }
  bool ParentInto(WindowHandle) override { return false; }
  void ShowPointer(bool shown) override;

  // Called by the page's listeners and its animation-frame loop, which Run
  // registers: each event goes to the core at once. Nothing reaches the
  // core once the saver has ended; the frame loop then stops (false).
  bool OnAnimationFrame(double now_ms);
  void OnKey(Key key, char32_t typed);
  void OnButton(Button button, bool pressed);
  void OnPointerAt(int x, int y);
  void OnPageResized();

 private:
  // Acts on a handler's verdict: kEndNow ends the saver.
  void Handle(Verdict verdict);
  void EndSaver();
  void Present();

  CanvasText text_;
  ClockSeededRandom random_{*this};
  std::optional<FrameCallbacks> frames_;
  std::optional<InputNormaliser> input_;
  TwipRect placement_;
  bool shown_ = false;
  bool ended_ = false;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace korvix::web
