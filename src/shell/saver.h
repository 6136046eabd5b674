// One screen-saver run: owns every piece of state the saver keeps and
// answers the platform's calls. Two savers side by side share nothing.
#pragma once

#include <cstdint>
#include <string>

#include "race/race_loop.h"
#include "race/race_state.h"
#include "shell/dismissal.h"
#include "shell/startup_values.h"
#include "toolkit/design.h"
#include "toolkit/ports.h"

namespace korvix {

class Saver final : public SaverCore {
 public:
  explicit Saver(const Ports& ports) : ports_(ports), loop_(RacePortsOf(ports), race_) {}

  // Called once by the program's entry point: hands the race window's
  // design and the saver to the platform, which runs until the program ends.
  void Run();

  const RaceState& race() const { return race_; }
  const StartupValues& startup() const { return startup_; }
  const PointerState& pointer() const { return pointer_; }

  Verdict OnLoad() override;
  Verdict OnFrame() override { return loop_.Frame(); }
  bool WantsFrames() const override { return loop_entered_ && loop_.WantsFrames(); }
  int WatchIntervalMs() const override;
  Verdict OnWatch() override;

  Verdict OnKeyDown(Key key) override;
  Verdict OnKeyPress(char32_t character) override;
  Verdict OnMouseDown(int button) override;
  Verdict OnMouseMove(float x_twips, float y_twips) override;
  Verdict OnClick() override;
  Verdict OnListClick() override;
  Verdict OnDestroyed() override;
  Verdict OnCoverMouseMove(std::int32_t screen_x, std::int32_t screen_y) override;
  Verdict OnDisplayChange() override;

 private:
  Verdict StartRaceWindow(const std::string& arguments);
  void StartFullScreen();
  Verdict StartPreview(const std::string& pane_text);
  Verdict ShowDialog(const WindowDesign& design);
  Verdict ShowRaceWindow();

  Ports ports_;
  RaceState race_;
  RaceLoop loop_;
  StartupValues startup_;
  PointerState pointer_;
  // The race loop was entered: start-up showed the race window.
  bool loop_entered_ = false;
  // Full-screen mode only: the race window fills the primary monitor and
  // cover windows hide the others, through every display change.
  bool covers_displays_ = false;
};

}  // namespace korvix
