// One screen-saver run: owns every piece of state the saver keeps and
// handles the race window's events. Two savers side by side share nothing.
#pragma once

#include <cstdint>
#include <string>

#include "race/race_state.h"
#include "shell/dismissal.h"
#include "shell/startup_values.h"
#include "toolkit/design.h"
#include "toolkit/toolkit.h"

namespace korvix {

class Saver final : public RaceWindowEvents {
 public:
  explicit Saver(Toolkit& toolkit) : toolkit_(toolkit) {}

  // Called once by the program's entry point: creates the race window and
  // runs until the program ends.
  void Run();

  const RaceState& race() const { return race_; }
  const StartupValues& startup() const { return startup_; }
  const PointerState& pointer() const { return pointer_; }

  void OnLoad() override;
  void OnKeyDown(int key_code) override;
  void OnKeyPress(int char_code) override;
  void OnMouseDown(int button) override;
  void OnMouseMove(float x_twips, float y_twips) override;
  void OnClick() override;
  void OnListClick() override;
  void OnDestroyed() override;
  void OnWatchTimer() override;
  void OnCoverMouseMove(std::int32_t screen_x, std::int32_t screen_y) override;
  void OnDisplayChange() override;

 private:
  void StartFullScreen();
  void StartPreview(const std::string& pane_text);
  void ShowDialog(const WindowDesign& design);
  void ShowRaceWindow();

  Toolkit& toolkit_;
  RaceState race_;
  StartupValues startup_;
  PointerState pointer_;
  // Full-screen mode only: the race window fills the primary monitor and
  // cover windows hide the others, through every display change.
  bool covers_displays_ = false;
};

}  // namespace korvix
