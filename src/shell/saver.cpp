#include "shell/saver.h"

#include <optional>

#include "race/race_loop.h"
#include "race/roster.h"
#include "shell/dialogs.h"
#include "toolkit/number_text.h"
#include "window/monitor_layout.h"
#include "window/race_window.h"

namespace korvix {
namespace {

LoopMode LoopModeOf(SaverMode mode) {
  switch (mode) {
    case SaverMode::kFullScreen:
      return LoopMode::kRace;
    case SaverMode::kPreview:
      return LoopMode::kPreviewCard;
    default:
      return LoopMode::kBlank;
  }
}

// How often an idle preview looks for its pane: a host killed outright
// takes its windows with it and tells the saver nothing.
constexpr int kPreviewWatchMs = 250;

// A pane is a shown window of another process that can hold a child: the
// host's top-level window or a child pane in it.
bool IsUsablePreviewPane(const WindowFacts& pane) {
  return pane.exists && !pane.desktop && !pane.message_only && !pane.own_process && pane.visible;
}

}  // namespace

void Saver::Run() { ports_.platform.Run(RaceWindowDesign(), *this); }

Verdict Saver::OnLoad() {
  pointer_.PointerSeen = false;
  if (FullScreenInstanceRunning(ports_.host)) return Verdict::kEndNow;
  const std::string arguments = ports_.platform.ArgumentText();
  startup_ = StartupValues(FirstCharacters(arguments, 2));
  // Two full-screen starts raced back to back both pass the caption test.
  if (startup_.Mode == SaverMode::kFullScreen && !ports_.host.ClaimFullScreen()) {
    return Verdict::kEndNow;
  }
  startup_.PropsTitle =
      ports_.host.HostWindowExists(kPropsTitleSpaced) ? kPropsTitleSpaced : kPropsTitle;
  switch (startup_.Mode) {
    case SaverMode::kSettings:
      return ShowDialog(SettingsDialogDesign());
    case SaverMode::kPassword:
      return ShowDialog(PasswordDialogDesign());
    default:
      return StartRaceWindow(arguments);
  }
}

// Full screen, the preview and an unrecognised switch: the race window is
// prepared for the mode, shown, and the race loop entered.
Verdict Saver::StartRaceWindow(const std::string& arguments) {
  if (startup_.Mode == SaverMode::kFullScreen) StartFullScreen();
  if (startup_.IsPreview() && StartPreview(CharactersFrom(arguments, 3)) == Verdict::kEndNow) {
    return Verdict::kEndNow;
  }
  if (ShowRaceWindow() == Verdict::kEndNow) return Verdict::kEndNow;
  if (startup_.Mode == SaverMode::kFullScreen) {
    covers_displays_ = true;
    CoverOtherMonitors(ports_.screen);
  }
  loop_.Enter(LoopModeOf(startup_.Mode), startup_.PreviewParent);
  loop_entered_ = true;
  return Verdict::kGoOn;
}

void Saver::StartFullScreen() {
  ports_.pointer.ShowPointer(false);
  PrepareRaceWindow(ports_.view, ports_.random);
  StartRunning(race_);
  LoadRoster(race_);
  const TwipSize screen = ports_.screen.Size();
  ports_.view.SetPlacement({0, 0, screen.width, screen.height});
  ports_.view.SetCaption(kSaverCaption);
}

Verdict Saver::StartPreview(const std::string& pane_text) {
  // A pane that is no window now would leave an invisible process behind.
  const std::optional<std::int32_t> pane = ToInt32Rounded(ReadNumberLeniently(pane_text));
  if (!pane) return Verdict::kEndNow;
  const WindowFacts facts = ports_.host.DescribePane(*pane);
  if (!IsUsablePreviewPane(facts)) return Verdict::kEndNow;
  startup_.PreviewParent = *pane;
  const PixelRect rect = facts.rect;
  const TwipScale scale = ports_.screen.TwipsPerPixel();
  ports_.view.SetPlacement({0, 0, static_cast<float>(double{scale.x} * (rect.right - rect.left)),
                            static_cast<float>(double{scale.y} * (rect.bottom - rect.top))});
  // A window left unparented would stay as a stray top-level window.
  if (!ports_.host.ParentInto(startup_.PreviewParent)) return Verdict::kEndNow;
  ports_.view.SetCaption(kPreviewCaption);
  return Verdict::kGoOn;
}

Verdict Saver::ShowDialog(const WindowDesign& design) {
  DialogHandlers handlers;
  return ports_.dialogs.RunModalDialog(design, handlers);
}

Verdict Saver::ShowRaceWindow() {
  if (startup_.IsPreview()) {
    // A full-screen saver started meanwhile keeps the screen and the keys.
    if (FullScreenInstanceRunning(ports_.host)) return Verdict::kEndNow;
    ports_.host.RaiseHostWindow(startup_.PropsTitle);
  }
  ports_.view.Show(!startup_.IsPreview());
  return Verdict::kGoOn;
}

// The idle preview watches its pane once its single frame has shown the card.
int Saver::WatchIntervalMs() const {
  return startup_.IsPreview() && loop_entered_ && !loop_.WantsFrames() ? kPreviewWatchMs : 0;
}

Verdict Saver::OnKeyDown(Key) { return EndSaver(ports_, race_, startup_); }
Verdict Saver::OnKeyPress(char32_t) { return EndSaver(ports_, race_, startup_); }
Verdict Saver::OnMouseDown(int) { return EndSaver(ports_, race_, startup_); }
Verdict Saver::OnListClick() { return EndSaver(ports_, race_, startup_); }

Verdict Saver::OnMouseMove(float x_twips, float y_twips) {
  return ApplyPointerRule(ports_, race_, startup_, pointer_,
                          RaceWindowPointOnScreen(ports_.screen, ports_.view, x_twips, y_twips));
}

Verdict Saver::OnCoverMouseMove(std::int32_t screen_x, std::int32_t screen_y) {
  return ApplyPointerRule(ports_, race_, startup_, pointer_, {screen_x, screen_y});
}

// The race goes on at the primary monitor's new size: cars already on their
// way keep their lanes, new lanes and the window's height follow the new
// size from the next frame on.
Verdict Saver::OnDisplayChange() {
  if (!covers_displays_) return Verdict::kGoOn;
  const TwipSize screen = ports_.screen.Size();
  ports_.view.SetPlacement({0, 0, screen.width, screen.height});
  CoverOtherMonitors(ports_.screen);
  return Verdict::kGoOn;
}

Verdict Saver::OnClick() { return PreviewClick(race_, startup_); }

// The host destroys the preview pane, and the window with it, when its
// settings window closes; nothing is left to show. A full-screen window
// closed from outside ends as a dismissal would, pointer shown.
Verdict Saver::OnDestroyed() {
  EndSaver(ports_, race_, startup_);
  return Verdict::kEndNow;
}

// The idle preview's watch, as its single frame made it.
Verdict Saver::OnWatch() {
  if (!startup_.IsPreview()) return Verdict::kGoOn;
  if (!ports_.host.DescribePane(startup_.PreviewParent).exists ||
      FullScreenInstanceRunning(ports_.host)) {
    return Verdict::kEndNow;
  }
  return Verdict::kGoOn;
}

}  // namespace korvix
