/*
 * Plays the platform in memory for scripted runs: input waits in a queue of closures, time is a
 * counter and the window is an array of pixels. Run builds the controls and the surface, lets the
 * core load, then gives this object to the saver loop. Waiting moves the clock and counts frames,
 * while dispatching runs the queued closures in order. Both heed ended_: once a verdict or the
 * frame limit sets it, waits answer quit and queued events stay unrun. Counters and records of
 * calls are kept alongside.
 */
#include "platform/memory/memory_toolkit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace korvix {
namespace {

constexpr Pixel kBlackPixel = 0;

// Any source but the start light is named as a car, its number padded to two digits: sprite 7
// gives car07.bmp.
std::string SpriteFileName(const ControlDesign& design) {
  if (design.picture == PictureSource::kStartLight) return "startlight.bmp";
  char name[16];
  std::snprintf(name, sizeof name, "car%02d.bmp", design.sprite);
  return name;
}

}  // namespace

// A file that cannot be opened raises nothing by itself; the error comes from finding no pixels
// after decoding, and carries the path.
PixelImage ReadBmp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file),
                                         std::istreambuf_iterator<char>()};
  PixelImage image = DecodeBitmap(bytes);
  if (image.pixels.empty()) {
    throw std::runtime_error("not a 24-bit uncompressed bitmap: " + path);
  }
  return image;
}

MemoryToolkit::MemoryToolkit(MemoryOptions options)
    : options_(std::move(options)), monitors_(options_.monitors) {
  // With no monitors given, a single primary one of the optional screen size stands at the origin.
  if (monitors_.empty()) {
    monitors_.push_back({{0, 0, options_.screen_width, options_.screen_height}, true});
  }
}

// ---- Scripting ---------------------------------------------------------------

namespace {

// Letters fold to upper case, so 'a' and 'A' are one key. Space, Escape and Enter are cast
// directly, their key values being their character codes.
Key KeyOf(char32_t character) {
  const char32_t upper = character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
  if (upper == ' ' || upper == 0x1B || upper == 0x0D) return static_cast<Key>(upper);
  return KeyOfCharacter(upper);
}

}  // namespace

void MemoryToolkit::PostKey(char32_t character) {
  PostInput(KeyDownEvent(KeyOf(character), character));
}

// Sends the key with character 0, so the core's side sees a key going down with nothing typed.
void MemoryToolkit::PostKeyDownOnly(char32_t character) {
  PostInput(KeyDownEvent(KeyOf(character), 0));
}

// Press and release are two queue entries: if the press ends the run, the release is never
// handled.
void MemoryToolkit::PostMouseButton() {
  PostMouseDownOnly();
  PostInput(ButtonEvent(Button::kLeft, false));
}

void MemoryToolkit::PostMouseDownOnly() { PostInput(ButtonEvent(Button::kLeft, true)); }

void MemoryToolkit::PostMouseMove(float x_twips, float y_twips) {
  PostInput(PointerMoveOf(x_twips, y_twips));
}

// Goes straight to the core, past the normaliser that the key, button and pointer events pass
// through.
void MemoryToolkit::PostClick() {
  Post([](SaverCore& core) { return core.OnClick(); });
}

void MemoryToolkit::PostListClick() {
  InputEvent click;
  click.kind = InputEvent::Kind::kListClick;
  PostInput(click);
}

void MemoryToolkit::PostWindowDestroyed() { PostInput(WindowClosedEvent()); }

// The interval is read when the event runs, not when it is posted; with none set, the tick does
// nothing.
void MemoryToolkit::PostWatchTimer() {
  Post(
      [](SaverCore& core) { return core.WatchIntervalMs() > 0 ? core.OnWatch() : Verdict::kGoOn; });
}

void MemoryToolkit::PostCoverKey(std::size_t cover, char32_t character) {
  PostToCover(cover, KeyDownEvent(KeyOf(character), character));
}

void MemoryToolkit::PostCoverButton(std::size_t cover) {
  PostToCover(cover, ButtonEvent(Button::kLeft, true));
}

void MemoryToolkit::PostCoverMouseMove(std::size_t cover, std::int32_t screen_x,
                                       std::int32_t screen_y) {
  PostToCover(cover, CoverPointerMoveOf(screen_x, screen_y));
}

// Through the one normaliser, as every backend's input goes.
void MemoryToolkit::PostInput(const InputEvent& input) {
  // The input is captured by value, as the closure runs after the caller's argument may be gone.
  Post([this, input](SaverCore& core) { return Normaliser(core).Handle(input); });
}

// One normaliser serves a core for all its events, so what it remembers carries from one to the
// next; a different core gets a new one.
InputNormaliser& MemoryToolkit::Normaliser(SaverCore& core) {
  if (input_core_ != &core) {
    input_.emplace(core);
    input_core_ = &core;
  }
  return *input_;
}

// The cover is looked up at dispatch, so input for one that has closed since posting is dropped
// and the run goes on.
void MemoryToolkit::PostToCover(std::size_t cover, const InputEvent& input) {
  Post([this, cover, input](SaverCore& core) {
    return cover < cover_rects_.size() ? Normaliser(core).Handle(input) : Verdict::kGoOn;
  });
}

// The new monitors take effect when the event runs, so input queued earlier still meets the old
// ones. The screen size follows the primary before the core hears of the change; a primary from
// 1920 to 3200 is 1280 wide. Without a primary the old size stays.
void MemoryToolkit::PostDisplayChange(std::vector<MonitorArea> monitors) {
  Post([this, monitors = std::move(monitors)](SaverCore& core) {
    monitors_ = monitors;
    for (const MonitorArea& monitor : monitors_) {
      if (!monitor.primary) continue;
      options_.screen_width = monitor.rect.right - monitor.rect.left;
      options_.screen_height = monitor.rect.bottom - monitor.rect.top;
    }
    return Normaliser(core).Handle(DisplayChangedEvent());
  });
}

void MemoryToolkit::DispatchPending() { DispatchEvents(); }

// Replaces any scripted values not yet drawn.
void MemoryToolkit::ScriptRandom(std::vector<float> values) {
  scripted_random_.assign(values.begin(), values.end());
}

void MemoryToolkit::AddTopLevelWindow(WindowHandle handle, std::string title, PixelRect rect) {
  WindowFacts facts;
  facts.exists = true;
  facts.visible = true;
  windows_[handle] = TopLevelWindow{std::move(title), rect, facts};
}

// Throws for a handle that was never added. The rectangle in these facts is not used: DescribePane
// answers with the one given to AddTopLevelWindow.
void MemoryToolkit::SetWindowFacts(WindowHandle handle, WindowFacts facts) {
  windows_.at(handle).facts = facts;
}

void MemoryToolkit::RemoveWindow(WindowHandle handle) { windows_.erase(handle); }

// Rounds to the nearest pixel: at 15 twips a pixel, 1000 twips make 67.
int MemoryToolkit::window_width_pixels() const {
  return static_cast<int>(std::lround(placement_.width / options_.twips_per_pixel));
}

int MemoryToolkit::window_height_pixels() const {
  return static_cast<int>(std::lround(placement_.height / options_.twips_per_pixel));
}

// ---- Platform and its loop ------------------------------------------------------

void MemoryToolkit::Run(const WindowDesign& design, SaverCore& core) {
  core_ = &core;
  caption_ = design.caption;
  placement_ = design.client;
  CreateControls(design);
  ResizeSurface();
  // Controls and surface exist by now, so the core can fill them while loading. An end here leaves
  // the window unshown and the loop unentered.
  if (core.OnLoad() == Verdict::kEndNow) {
    ended_ = true;
    return;
  }
  window_visible_ = true;
  RunLoop(core);
}

Verdict MemoryToolkit::RunLoop(SaverCore& core) {
  core_ = &core;
  if (ended_) return Verdict::kEndNow;
  // Only an end verdict is remembered; after any other return the loop can be entered again.
  if (RunSaverLoop(core, *this, deadlines_) == Verdict::kEndNow) ended_ = true;
  return ended_ ? Verdict::kEndNow : Verdict::kGoOn;
}

// From here a wait moves the clock to its deadline instead of by a fixed step, and changed text
// can wake it.
void MemoryToolkit::ModelDisplayRefresh(std::uint32_t period_ms) {
  model_display_ = true;
  deadlines_ = FrameDeadlines(period_ms);
}

// Queued events wake a frame wait before its deadline, and so does a
// modelled repaint; with nothing queued and no frame wanted, no event can
// ever come.
Wake MemoryToolkit::WaitUntil(std::optional<std::int64_t> deadline) {
  if (ended_) return Wake::kQuit;
  // Runs before the queue is looked at, so an event posted by the hook wakes this same wait.
  if (wait_hook_ && deadline && core_ != nullptr && core_->WantsFrames()) wait_hook_();
  if (!queue_.empty()) {
    ++early_wakes_;
    return Wake::kEvents;
  }
  if (!deadline || core_ == nullptr || !core_->WantsFrames()) return Wake::kQuit;
  if (model_display_ && repaint_asked_) {
    // Clearing the flag makes any number of changes since the last such wake cost one wake; left
    // set, it would wake every wait and no frame would fall due.
    repaint_asked_ = false;
    ++wakes_handled_;
    return Wake::kEvents;
  }
  // Unmodelled time advances by the fixed step whatever the deadline. Modelled time jumps to the
  // deadline, and one already past leaves the clock where it is.
  if (!model_display_) {
    tick_ += frame_step_;
  } else if (*deadline > Now()) {
    tick_ = static_cast<std::uint32_t>(*deadline);
  }
  OnFrameDue();
  return ended_ ? Wake::kQuit : Wake::kDeadline;
}

// With a limit of 3, three frames pass and the fourth wait ends the run, marked as cut off,
// without calling the hook.
void MemoryToolkit::OnFrameDue() {
  if (frames_waited_ >= options_.frame_limit) {
    cut_off_ = true;
    ended_ = true;
    return;
  }
  ++frames_waited_;
  if (frame_hook_) frame_hook_();
}

Verdict MemoryToolkit::DispatchEvents() {
  while (!ended_ && !queue_.empty() && core_ != nullptr) {
    // The event leaves the queue before it runs, because it may post or dispatch others itself.
    // Those it posts are handled in this same pass.
    Event event = std::move(queue_.front());
    queue_.pop_front();
    if (event(*core_) == Verdict::kEndNow) ended_ = true;
  }
  return ended_ ? Verdict::kEndNow : Verdict::kGoOn;
}

// The seed is the modelled clock, so the same tick gives the same sequence.
void MemoryToolkit::SeedFromClock() { generator_.seed(tick_); }

float MemoryToolkit::Next() {
  ++random_draws_;
  if (!scripted_random_.empty()) {
    const float value = scripted_random_.front();
    scripted_random_.pop_front();
    return value;
  }
  // The upper bound is the float just below 1, since rounding in the distribution can return the
  // bound itself and callers must not get 1.
  return std::uniform_real_distribution<float>(0.0f, std::nextafter(1.0f, 0.0f))(generator_);
}

// ---- Screen and window --------------------------------------------------------------

TwipScale MemoryToolkit::TwipsPerPixel() const {
  return {options_.twips_per_pixel, options_.twips_per_pixel};
}

TwipSize MemoryToolkit::Size() const {
  return {options_.screen_width * options_.twips_per_pixel,
          options_.screen_height * options_.twips_per_pixel};
}

// Windows already open are moved, as the Win32 layer reuses them.
void MemoryToolkit::CoverMonitors(const std::vector<PixelRect>& covers) {
  const int before = static_cast<int>(cover_rects_.size());
  const int after = static_cast<int>(covers.size());
  // Only the difference counts: going from 1 cover to 3 adds two created, from 3 to 1 two
  // destroyed.
  covers_created_ += std::max(0, after - before);
  covers_destroyed_ += std::max(0, before - after);
  // Taken once, at the first call with any covers; the negative count means it has not happened
  // yet.
  if (after > 0 && frames_when_first_covered_ < 0) {
    frames_when_first_covered_ = frames_waited_;
    shown_when_first_covered_ = window_shown_;
  }
  cover_rects_ = covers;
}

// Placing the window blackens the whole surface, even at an unchanged size.
void MemoryToolkit::SetPlacement(const TwipRect& place) {
  placement_ = place;
  ResizeSurface();
}

// Passing false does not take the window off the top once it is there.
void MemoryToolkit::Show(bool on_top) {
  window_visible_ = true;
  if (on_top) window_topmost_ = true;
  window_shown_ = true;
}

void MemoryToolkit::Blank() {
  ++repaints_;
  std::fill(surface_.pixels.begin(), surface_.pixels.end(), kBlackPixel);
}

void MemoryToolkit::ResizeSurface() {
  surface_.width = std::max(0, window_width_pixels());
  surface_.height = std::max(0, window_height_pixels());
  // Widened before multiplying, so the pixel count is not computed in int.
  surface_.pixels.assign(static_cast<std::size_t>(surface_.width) * surface_.height, kBlackPixel);
}

// ---- Controls --------------------------------------------------------------------------

void MemoryToolkit::CreateControls(const WindowDesign& design) {
  controls_.clear();
  pictures_.clear();
  for (const ControlDesign& control : design.controls) {
    MemoryControl& made = controls_[control.id];
    made.design = control;
    made.place = control.place;
    made.visible = control.visible;
    made.text = control.text;
    made.font_points = control.has_font ? control.font.points : design.font.points;
    // Must follow the lines above: loading overwrites the design's width and height with the
    // picture's.
    if (control.kind == ControlKind::kPicture) LoadPicture(control);
  }
}

void MemoryToolkit::LoadPicture(const ControlDesign& design) {
  PixelImage image = ReadBmp(options_.assets_dir + "/" + SpriteFileName(design));
  MemoryControl& box = controls_.at(design.id);
  // A picture box sizes itself to its picture.
  box.place.width = image.width * options_.twips_per_pixel;
  box.place.height = image.height * options_.twips_per_pixel;
  pictures_[design.id] = std::move(image);
}

void MemoryToolkit::ShowText(ControlId label, std::string_view text) {
  std::string& shown = controls_.at(label).text;
  // Only a different text asks for a repaint; showing the same one again must not wake a modelled
  // wait.
  if (shown != text) repaint_asked_ = true;
  shown = text;
}

// Places stay in twips here, and fields the layout lacks keep their value. No repaint is asked
// for.
void MemoryToolkit::Arrange(const std::vector<ControlLayout>& controls) {
  for (const ControlLayout& layout : controls) {
    MemoryControl& control = controls_.at(layout.control);
    if (layout.place) control.place = *layout.place;
    if (layout.points) control.font_points = *layout.points;
    if (layout.visible) control.visible = *layout.visible;
  }
}

MemoryControl& MemoryToolkit::ListControl(ControlId list) {
  MemoryControl& control = controls_.at(list);
  if (control.design.kind != ControlKind::kList) throw std::logic_error("not a list");
  return control;
}

// Replaces a row that is already there and throws otherwise; the list grows only through ShowGrid.
void MemoryToolkit::ShowTowerRow(ControlId list, int row, std::string_view text) {
  auto& rows = ListControl(list).rows;
  if (row < 0 || row >= static_cast<int>(rows.size())) throw std::out_of_range("tower row");
  rows[static_cast<std::size_t>(row)] = text;
  repaint_asked_ = true;
}

void MemoryToolkit::ShowGrid(ControlId list, const std::vector<std::string>& rows) {
  ListControl(list).rows = rows;
  repaint_asked_ = true;
}

// ---- Dialogs -------------------------------------------------------------------------------

Verdict MemoryToolkit::RunModalDialog(const WindowDesign& design, DialogEvents& events) {
  dialogs_.push_back(DialogRecord{design, kDialogWindow, true, false});
  AddTopLevelWindow(kDialogWindow, design.caption);
  const bool pressed = dialog_action_ == DialogAction::kPressButton;
  const Verdict verdict = pressed ? events.OnButtonClick() : Verdict::kGoOn;
  CloseDialog();
  return verdict;
}

// The record stays, marked unloaded. A second call, as when the button handler has already closed
// the dialog, changes nothing further.
void MemoryToolkit::CloseDialog() {
  if (dialogs_.empty()) return;
  dialogs_.back().unloaded = true;
  RemoveWindow(kDialogWindow);
}

// ---- Host and instance ------------------------------------------------------------------------

WindowHandle MemoryToolkit::FindTopLevelWindow(std::string_view title) const {
  // The race window counts as top-level only until it is parented into a pane; after that its
  // caption no longer matches here.
  if (core_ != nullptr && window_parent_ == 0 && caption_ == title) return kRaceWindow;
  for (const auto& [handle, window] : windows_) {
    if (window.title == title) return handle;
  }
  return 0;
}

// This toolkit's own window or claim also counts, not just one held elsewhere.
bool MemoryToolkit::FullScreenSaverRunning(std::string_view caption) const {
  return FindTopLevelWindow(caption) != 0 || mark_held_elsewhere_ || mark_claimed_;
}

bool MemoryToolkit::ClaimFullScreen() {
  if (mark_held_elsewhere_) return false;
  mark_claimed_ = true;
  return true;
}

void MemoryToolkit::RaiseHostWindow(std::string_view title) {
  ++brought_to_top_calls_;
  brought_to_top_ = FindTopLevelWindow(title);
}

// The parent is recorded before the hook runs, so the hook already sees the window as a child. An
// unknown pane is refused and changes nothing.
bool MemoryToolkit::ParentInto(WindowHandle pane) {
  if (refuse_set_parent_ || !DescribePane(pane).exists) return false;
  window_parent_ = pane;
  if (parented_hook_) parented_hook_();
  return true;
}

WindowFacts MemoryToolkit::DescribePane(WindowHandle pane) const {
  // The race window is not in the window map, so its facts are made up here, with the rectangle
  // left at its default.
  if (pane == kRaceWindow && core_ != nullptr) {
    WindowFacts own;
    own.exists = true;
    own.own_process = true;
    own.visible = window_visible_;
    return own;
  }
  const auto found = windows_.find(pane);
  if (found == windows_.end()) return {};
  WindowFacts facts = found->second.facts;
  facts.rect = found->second.rect;
  return facts;
}

// ---- Pointer and blits
// ---------------------------------------------------------------------------

void MemoryToolkit::ShowPointer(bool shown) {
  ++(shown ? pointer_shows_ : pointer_hides_);
  pointer_hidden_ = !shown;
}

void MemoryToolkit::DrawPicture(ControlId picture, std::int32_t x, std::int32_t y) {
  // Counted even when clipping leaves nothing to copy.
  ++blits_;
  PixelImage& to = surface_;
  const PixelImage& from = pictures_.at(picture);
  const std::int32_t width = from.width;
  const std::int32_t height = from.height;
  // Whole rows at a time, clipped by the window.
  const std::int64_t first_column = std::max<std::int64_t>(0, -std::int64_t{x});
  // Columns are the picture's own: a 40-pixel picture at x = -10 on a 100-pixel surface copies
  // columns 10 to 39 to the left edge. The 64-bit sums keep extreme positions from overflowing.
  const std::int64_t end_column = std::min<std::int64_t>(width, to.width - std::int64_t{x});
  // Needed before the byte count, where a negative width would turn into a huge unsigned one; rows
  // need no such test, as their loop then does not run.
  if (end_column <= first_column) return;
  const std::int64_t first_row = std::max<std::int64_t>(0, -std::int64_t{y});
  const std::int64_t end_row = std::min<std::int64_t>(height, to.height - std::int64_t{y});
  const auto row_bytes = static_cast<std::size_t>(end_column - first_column) * sizeof(Pixel);
  for (std::int64_t row = first_row; row < end_row; ++row) {
    std::memmove(&to.pixels[static_cast<std::size_t>((y + row) * to.width + x + first_column)],
                 &from.pixels[static_cast<std::size_t>(row * from.width + first_column)],
                 row_bytes);
  }
}

}  // namespace korvix
