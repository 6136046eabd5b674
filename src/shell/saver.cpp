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

// A full-screen instance shows by its caption once it is up, and by its
// mark from its first moment on.
bool FullScreenInstanceRunning(const Toolkit& toolkit) {
  return toolkit.FindTopLevelWindow(kSaverCaption) != 0 || toolkit.FullScreenMarkHeld();
}

}  // namespace

void Saver::Run() { toolkit_.RunStartupWindow(RaceWindowDesign(), *this); }

void Saver::OnLoad() {
  pointer_.PointerSeen = false;
  if (FullScreenInstanceRunning(toolkit_)) toolkit_.EndProgram();
  const std::string arguments = toolkit_.ArgumentText();
  startup_ = StartupValues(FirstCharacters(arguments, 2));
  // Two full-screen starts raced back to back both pass the caption test.
  if (startup_.Mode == SaverMode::kFullScreen && !toolkit_.ClaimFullScreenMark()) {
    toolkit_.EndProgram();
  }
  startup_.PropsTitle =
      toolkit_.FindTopLevelWindow(kPropsTitleSpaced) != 0 ? kPropsTitleSpaced : kPropsTitle;
  switch (startup_.Mode) {
    case SaverMode::kFullScreen:
      StartFullScreen();
      break;
    case SaverMode::kPreview:
      StartPreview(CharactersFrom(arguments, 3));
      break;
    case SaverMode::kSettings:
      return ShowDialog(SettingsDialogDesign());
    case SaverMode::kPassword:
      return ShowDialog(PasswordDialogDesign());
    case SaverMode::kUnrecognised:
      break;
  }
  ShowRaceWindow();
  if (startup_.Mode == SaverMode::kFullScreen) {
    covers_displays_ = true;
    CoverOtherMonitors(toolkit_);
  }
  RaceLoop(toolkit_, race_, LoopModeOf(startup_.Mode), startup_.PreviewParent);
  if (startup_.Mode == SaverMode::kPreview) toolkit_.StartWatchTimer(kPreviewWatchMs);
}

void Saver::StartFullScreen() {
  while (toolkit_.ShowCursor(false) >= 0) {
  }
  PrepareRaceWindow(toolkit_);
  StartRunning(race_);
  LoadRoster(race_);
  const TwipSize screen = toolkit_.ScreenSize();
  toolkit_.SetPlacement({0, 0, screen.width, screen.height});
  toolkit_.SetCaption(kSaverCaption);
}

void Saver::StartPreview(const std::string& pane_text) {
  // A pane that is no window now would leave an invisible process behind.
  const std::optional<std::int32_t> pane = ToInt32Rounded(ReadNumberLeniently(pane_text));
  if (!pane || !IsUsablePreviewPane(toolkit_.DescribeWindow(*pane))) toolkit_.EndProgram();
  startup_.PreviewParent = *pane;
  PixelRect rect;
  toolkit_.GetWindowRect(startup_.PreviewParent, rect);
  const TwipScale scale = toolkit_.ScreenTwipScale();
  toolkit_.SetPlacement({0, 0, static_cast<float>(double{scale.x} * (rect.right - rect.left)),
                         static_cast<float>(double{scale.y} * (rect.bottom - rect.top))});
  // A window left unparented would stay as a stray top-level window.
  if (!toolkit_.SetParent(toolkit_.Handle(), startup_.PreviewParent)) toolkit_.EndProgram();
  toolkit_.SetCaption(kPreviewCaption);
}

void Saver::ShowDialog(const WindowDesign& design) {
  DialogHandlers handlers(toolkit_);
  toolkit_.ShowModalDialog(design, handlers);
}

void Saver::ShowRaceWindow() {
  toolkit_.SetWindowVisible(true);
  if (startup_.IsPreview()) {
    // A full-screen saver started meanwhile keeps the screen and the keys.
    if (FullScreenInstanceRunning(toolkit_)) toolkit_.EndProgram();
    toolkit_.BringWindowToTop(toolkit_.FindTopLevelWindow(startup_.PropsTitle));
  } else {
    toolkit_.SetTopmost(toolkit_.Handle());
  }
  toolkit_.ShowWindow();
}

void Saver::OnKeyDown(int) { EndSaver(toolkit_, race_, startup_); }
void Saver::OnKeyPress(int) { EndSaver(toolkit_, race_, startup_); }
void Saver::OnMouseDown(int) { EndSaver(toolkit_, race_, startup_); }
void Saver::OnListClick() { EndSaver(toolkit_, race_, startup_); }

void Saver::OnMouseMove(float x_twips, float y_twips) {
  ApplyPointerRule(toolkit_, race_, startup_, pointer_,
                   RaceWindowPointOnScreen(toolkit_, x_twips, y_twips));
}

void Saver::OnCoverMouseMove(std::int32_t screen_x, std::int32_t screen_y) {
  ApplyPointerRule(toolkit_, race_, startup_, pointer_, {screen_x, screen_y});
}

// The race goes on at the primary monitor's new size: cars already on their
// way keep their lanes, new lanes and the window's height follow the new
// size from the next frame on.
void Saver::OnDisplayChange() {
  if (!covers_displays_) return;
  const TwipSize screen = toolkit_.ScreenSize();
  toolkit_.SetPlacement({0, 0, screen.width, screen.height});
  CoverOtherMonitors(toolkit_);
}

void Saver::OnClick() { PreviewClick(toolkit_, race_, startup_); }

// The host destroys the preview pane, and the window with it, when its
// settings window closes; nothing is left to show. A full-screen window
// closed from outside ends as a dismissal would, cursor restored.
void Saver::OnDestroyed() {
  EndSaver(toolkit_, race_, startup_);
  toolkit_.EndProgram();
}

// The idle preview's watch, as its single pass made it.
void Saver::OnWatchTimer() {
  if (!startup_.IsPreview()) return;
  if (!toolkit_.IsWindow(startup_.PreviewParent) || FullScreenInstanceRunning(toolkit_)) {
    toolkit_.EndProgram();
  }
}

}  // namespace korvix
