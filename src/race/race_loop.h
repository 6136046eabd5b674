#pragma once

#include "race/race_ports.h"
#include "race/race_state.h"
#include "race/start_sequence.h"

namespace korvix {

// What the race window shows, decided once by start-up.
enum class LoopMode {
  kRace,         // full screen: races until the saver ends
  kPreviewCard,  // the preview pane's title card, watching its host
  kBlank,        // an unrecognised switch: the window stays black
};

// The race's rules, one frame at a time: the start lights, then race frames,
// then the next race's lights. A state machine: each state is one step of
// the rules, and the state lives in plain members between frames.
class RaceLoop {
 public:
  RaceLoop(const RacePorts& ports, RaceState& race) : ports_(ports), race_(race) {}

  // Called once by start-up after the window is shown: seeds the generator,
  // sets up the race and, for a race, begins its start lights. `preview_pane`
  // is watched in the preview card's frame.
  void Enter(LoopMode mode, WindowHandle preview_pane);
  // Called by the start lights' last pass, and by tests entering straight
  // into a race: race frames from the next frame on, the race clock
  // counting from now.
  void StartRacing();
  // Called by the platform's loop (through the saver) at each frame
  // deadline while WantsFrames(). kEndNow when the preview's host is gone.
  Verdict Frame();
  // A race wants frames until a frame ends with Running false outside the
  // start lights; the preview card and the blank window, one frame.
  bool WantsFrames() const { return stage_ != Stage::kDone; }

 private:
  enum class Stage { kStartLights, kRacing, kPreviewCard, kBlank, kDone };

  void BeginStartLights(bool stops_when_not_running);
  void StartLightsFrame();
  void RaceFrame();
  Verdict PreviewFrame();

  RacePorts ports_;
  RaceState& race_;
  Stage stage_ = Stage::kDone;
  StartSequence start_;
  // Lights begun by a race frame belong to that frame: a race stopped
  // meanwhile stops when they are out.
  bool lights_stop_when_not_running_ = false;
  WindowHandle preview_pane_ = 0;
};

}  // namespace korvix
