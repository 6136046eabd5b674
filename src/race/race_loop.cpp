#include "race/race_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "race/qualifying.h"
#include "race/start_sequence.h"
#include "toolkit/number_text.h"
#include "toolkit/race_constants.h"
#include "window/race_clock.h"
#include "window/race_window.h"
#include "window/timing_tower.h"

namespace korvix {
namespace {

constexpr std::int32_t kMsPerHour = 3600000;
constexpr std::int32_t kMsPerMinute = 60000;
constexpr std::int32_t kMsPerSecond = 1000;
constexpr float kPreviewTitlePoints = 10.0f;
constexpr char kPreviewVersion[] = "Ver0.20";

// In 64 bits: after a jump of the tick counter a race time near the end of
// its range plus a lap time would overflow.
std::int64_t DueTime(const CarEntry& car) { return std::int64_t{car.LapStart} + car.LapTime; }

std::int32_t ClampToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Shows race time t on the clock; past the clock's last hour the loop stops
// after this frame. A tick counter set back shows the race's start, never a
// negative time.
void ShowClock(RaceView& view, RaceState& race, std::int32_t race_time) {
  const std::int32_t t = race_time < 0 ? 0 : race_time;
  const std::int32_t hours = t / kMsPerHour;
  if (hours > kLastClockHour) race.Running = false;
  ShowRaceClock(view, static_cast<std::int16_t>(hours),
                static_cast<std::int16_t>(t / kMsPerMinute % 60),
                static_cast<std::int16_t>(t / kMsPerSecond % 60),
                static_cast<std::int16_t>(t % kMsPerSecond));
}

// A whole number of twips between three and four fifths of the screen's
// width, as a pixel column.
std::int16_t DrawLane(const RacePorts& ports) {
  const double r = ports.random.Next();
  const double W = ports.screen.Size().width;
  const double X = std::floor((W * 4 / 5 - W * 3 / 5 + 1) * r + W * 3 / 5);
  return RoundToInt16(X / ports.screen.TwipsPerPixel().x);
}

// Car c at position i has just passed: it moves up past the unbroken run of
// cars directly ahead that come into view later than it will.
void Overtake(RaceState& race, int i, std::int32_t c) {
  const std::int64_t due = DueTime(race.Cars[c]);
  int k = 0;
  while (k < i && due < DueTime(race.Cars[race.RunOrder[i - k - 1]])) ++k;
  if (k == 0) return;
  for (int p = i; p > i - k; --p) race.RunOrder[p] = race.RunOrder[p - 1];
  race.RunOrder[i - k] = c;
}

TimingPass PassOf(const RaceState& race, const CarEntry& car) {
  return {race.RaceLap, race.TotalLaps, car.LapsDone, car.EntryLabel};
}

// Car c at position i has left the window at the top: a lap is complete.
void Pass(const RacePorts& ports, RaceState& race, int i, std::int32_t c, std::int32_t t) {
  CarEntry& car = race.Cars[c];
  race.CarRise[c] = 0;
  car.LapTime = DrawLapTime(ports.random, race, c);
  car.ScreenX = DrawLane(ports);
  ++car.LapsDone;
  if (i == 0) {
    // Until the leader's first pass the tower still shows the grid.
    if (race.RaceLap >= 0) BlankRows(ports.view, 0, race.Tower.LappedRow[1]);
    race.LeaderTime = t;
    car.LapStart = t;
    ++race.RaceLap;
    PostTimingRow(ports.view, race.Tower, PassOf(race, car), t, 0);
    return;
  }
  car.LapStart = t;
  PostTimingRow(ports.view, race.Tower, PassOf(race, car),
                ClampToInt32(std::int64_t{t} - race.LeaderTime), static_cast<std::int16_t>(i));
  Overtake(race, i, c);
}

// The window's height in twips and the y factor, read once per frame: the
// window does not change size while a frame runs.
struct FrameGeometry {
  float height = 0.0f;
  float scale_y = 1.0f;
};

void PositionStep(const RacePorts& ports, RaceState& race, int i, std::int32_t t,
                  const FrameGeometry& geometry) {
  const std::int32_t c = race.RunOrder[i];
  const CarEntry& car = race.Cars[c];
  // Equal is still unseen: a car comes into view only once its time is past.
  if (std::int64_t{t} - car.LapStart <= car.LapTime) return;
  const std::int32_t y =
      RoundToInt32(CarTopRow(geometry.height, race.CarRise[c], geometry.scale_y));
  if (y > kOutOfViewAbove) {
    // No erasing: the black rows at the sprite's foot cover the last image.
    BlitCar(ports.view, car.Sprite, car.ScreenX, y);
    race.CarRise[c] = static_cast<std::int16_t>(race.CarRise[c] + kRisePerFrame);
    return;
  }
  Pass(ports, race, i, c, t);
}

void ShowPreviewCard(RaceView& view) {
  view.Arrange({ShowControl(kList1, false), SizeControlFont(kLabel1, kPreviewTitlePoints)});
  view.ShowText(kLabel1, kSaverCaption);
  view.ShowText(kLabel2, kPreviewVersion);
  view.Arrange({ShowControl(Picture1(0), true)});
}

}  // namespace

void RaceLoop::Enter(LoopMode mode, WindowHandle preview_pane) {
  ports_.random.SeedFromClock();
  race_.TotalLaps = kRaceLaps;
  preview_pane_ = preview_pane;
  // In every mode, the preview included: its single frame shows no race.
  SetUpRace(ports_, race_);
  race_.RaceStartTick = ports_.clock.TickCount();
  switch (mode) {
    case LoopMode::kRace:
      return BeginStartLights(false);
    case LoopMode::kPreviewCard:
      stage_ = Stage::kPreviewCard;
      return;
    case LoopMode::kBlank:
      stage_ = Stage::kBlank;
      return;
  }
}

void RaceLoop::BeginStartLights(bool stops_when_not_running) {
  start_.Begin(ports_, race_);
  lights_stop_when_not_running_ = stops_when_not_running;
  stage_ = Stage::kStartLights;
}

void RaceLoop::StartRacing() {
  race_.RaceStartTick = ports_.clock.TickCount();
  stage_ = Stage::kRacing;
}

Verdict RaceLoop::Frame() {
  switch (stage_) {
    case Stage::kStartLights:
      StartLightsFrame();
      break;
    case Stage::kRacing:
      RaceFrame();
      break;
    case Stage::kPreviewCard:
      stage_ = Stage::kDone;
      return PreviewFrame();
    case Stage::kBlank:
    case Stage::kDone:
      stage_ = Stage::kDone;
      break;
  }
  return Verdict::kGoOn;
}

void RaceLoop::StartLightsFrame() {
  if (!start_.Pass(ports_, race_)) return;
  StartRacing();
  if (lights_stop_when_not_running_ && !race_.Running) stage_ = Stage::kDone;
}

void RaceLoop::RaceFrame() {
  const std::int32_t t = TicksSince(race_.RaceStartTick, ports_.clock.TickCount());
  ShowClock(ports_.view, race_, t);
  // The car moved up by an overtake was handled already, and so were the
  // cars it moved back: the walk simply goes on with the next position.
  const FrameGeometry geometry{ports_.view.Placement().height, ports_.screen.TwipsPerPixel().y};
  for (int i = 0; i < kCarCount; ++i) PositionStep(ports_, race_, i, t, geometry);
  // After all positions: the frame of the leader's last pass is walked out.
  if (race_.RaceLap > race_.TotalLaps + 1) {
    SetUpRace(ports_, race_);
    return BeginStartLights(true);
  }
  if (!race_.Running) stage_ = Stage::kDone;
}

// The preview ends itself once the host has closed its pane or a full-screen
// instance has taken over.
Verdict RaceLoop::PreviewFrame() {
  if (!ports_.host.DescribePane(preview_pane_).exists || FullScreenInstanceRunning(ports_.host)) {
    return Verdict::kEndNow;
  }
  ShowPreviewCard(ports_.view);
  return Verdict::kGoOn;
}

}  // namespace korvix
