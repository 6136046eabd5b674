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

std::string SpriteFileName(const ControlDesign& design) {
  if (design.picture == PictureSource::kStartLight) return "startlight.bmp";
  char name[16];
  std::snprintf(name, sizeof name, "car%02d.bmp", design.sprite);
  return name;
}

}  // namespace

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
  if (monitors_.empty()) {
    monitors_.push_back({{0, 0, options_.screen_width, options_.screen_height}, true});
  }
}

// ---- Scripting ---------------------------------------------------------------

void MemoryToolkit::PostKey(int key_code) {
  PostKeyDownOnly(key_code);
  queue_.push_back([key_code](RaceWindowEvents& e) { e.OnKeyPress(key_code); });
}

void MemoryToolkit::PostKeyDownOnly(int key_code) {
  queue_.push_back([key_code](RaceWindowEvents& e) { e.OnKeyDown(key_code); });
}

void MemoryToolkit::PostMouseButton() {
  PostMouseDownOnly();
  PostClick();
}

void MemoryToolkit::PostMouseDownOnly() {
  queue_.push_back([](RaceWindowEvents& e) { e.OnMouseDown(1); });
}

void MemoryToolkit::PostMouseMove(float x_twips, float y_twips) {
  queue_.push_back([x_twips, y_twips](RaceWindowEvents& e) { e.OnMouseMove(x_twips, y_twips); });
}

void MemoryToolkit::PostClick() {
  queue_.push_back([](RaceWindowEvents& e) { e.OnClick(); });
}

void MemoryToolkit::PostListClick() {
  queue_.push_back([](RaceWindowEvents& e) { e.OnListClick(); });
}

void MemoryToolkit::PostWindowDestroyed() {
  queue_.push_back([](RaceWindowEvents& e) { e.OnDestroyed(); });
}

void MemoryToolkit::PostWatchTimer() {
  if (watch_interval_ms_ == 0) return;
  queue_.push_back([](RaceWindowEvents& e) { e.OnWatchTimer(); });
}

void MemoryToolkit::PostCoverKey(std::size_t cover, int key_code) {
  PostToCover(cover, [key_code](RaceWindowEvents& e) { e.OnKeyDown(key_code); });
  PostToCover(cover, [key_code](RaceWindowEvents& e) { e.OnKeyPress(key_code); });
}

void MemoryToolkit::PostCoverButton(std::size_t cover) {
  PostToCover(cover, [](RaceWindowEvents& e) { e.OnMouseDown(1); });
}

void MemoryToolkit::PostCoverMouseMove(std::size_t cover, std::int32_t screen_x,
                                       std::int32_t screen_y) {
  PostToCover(
      cover, [screen_x, screen_y](RaceWindowEvents& e) { e.OnCoverMouseMove(screen_x, screen_y); });
}

void MemoryToolkit::PostToCover(std::size_t cover, std::function<void(RaceWindowEvents&)> handler) {
  queue_.push_back([this, cover, handler = std::move(handler)](RaceWindowEvents& e) {
    if (cover < cover_rects_.size()) handler(e);
  });
}

void MemoryToolkit::PostDisplayChange(std::vector<MonitorArea> monitors) {
  queue_.push_back([this, monitors = std::move(monitors)](RaceWindowEvents& e) {
    monitors_ = monitors;
    for (const MonitorArea& monitor : monitors_) {
      if (!monitor.primary) continue;
      options_.screen_width = monitor.rect.right - monitor.rect.left;
      options_.screen_height = monitor.rect.bottom - monitor.rect.top;
    }
    e.OnDisplayChange();
  });
}

void MemoryToolkit::DispatchPending() {
  UntilEnded([this] { ProcessEvents(); });
}

void MemoryToolkit::ScriptRandom(std::vector<float> values) {
  scripted_random_.assign(values.begin(), values.end());
}

void MemoryToolkit::AddTopLevelWindow(WindowHandle handle, std::string title, PixelRect rect) {
  WindowFacts facts;
  facts.exists = true;
  facts.visible = true;
  windows_[handle] = TopLevelWindow{std::move(title), rect, facts};
}

void MemoryToolkit::SetWindowFacts(WindowHandle handle, WindowFacts facts) {
  windows_.at(handle).facts = facts;
}

void MemoryToolkit::RemoveWindow(WindowHandle handle) { windows_.erase(handle); }

int MemoryToolkit::window_width_pixels() const {
  return static_cast<int>(std::lround(placement_.width / options_.twips_per_pixel));
}

int MemoryToolkit::window_height_pixels() const {
  return static_cast<int>(std::lround(placement_.height / options_.twips_per_pixel));
}

// ---- Program ---------------------------------------------------------------------

template <typename Body>
void MemoryToolkit::UntilEnded(Body body) {
  if (ended_) return;
  try {
    body();
  } catch (const ProgramEnded&) {
    ended_ = true;
  }
}

void MemoryToolkit::RunStartupWindow(const WindowDesign& design, RaceWindowEvents& events) {
  events_ = &events;
  caption_ = design.caption;
  placement_ = design.client;
  CreateControls(design);
  ResizeSurface();
  UntilEnded([&] {
    events.OnLoad();
    window_visible_ = true;
    ProcessEvents();
  });
}

void MemoryToolkit::EndProgram() {
  ended_ = true;
  throw ProgramEnded();
}

void MemoryToolkit::ProcessEvents() {
  while (!queue_.empty() && events_ != nullptr) {
    auto handler = std::move(queue_.front());
    queue_.pop_front();
    handler(*events_);
  }
}

void MemoryToolkit::WaitForNextFrame() {
  ++frames_waited_;
  if (model_display_) {
    WaitOutFrame(deadlines_, *this);
  } else {
    tick_ += frame_step_;
  }
  if (frame_hook_) frame_hook_();
}

void MemoryToolkit::ModelDisplayRefresh(std::uint32_t period_ms) {
  model_display_ = true;
  deadlines_ = FrameDeadlines(period_ms);
}

FrameWake MemoryToolkit::SleepUntil(std::int64_t deadline) {
  if (!queue_.empty()) return FrameWake::kEarly;
  if (repaint_asked_) return FrameWake::kOtherMessage;
  if (deadline > Now()) tick_ = static_cast<std::uint32_t>(deadline);
  return FrameWake::kDeadline;
}

void MemoryToolkit::HandleOtherMessages() {
  repaint_asked_ = false;
  ++wakes_handled_;
}

void MemoryToolkit::SeedRandomFromClock() { generator_.seed(tick_); }

float MemoryToolkit::NextRandom() {
  ++random_draws_;
  if (!scripted_random_.empty()) {
    const float value = scripted_random_.front();
    scripted_random_.pop_front();
    return value;
  }
  return std::uniform_real_distribution<float>(0.0f, std::nextafter(1.0f, 0.0f))(generator_);
}

// ---- Screen and window --------------------------------------------------------------

TwipScale MemoryToolkit::ScreenTwipScale() const {
  return {options_.twips_per_pixel, options_.twips_per_pixel};
}

TwipSize MemoryToolkit::ScreenSize() const {
  return {options_.screen_width * options_.twips_per_pixel,
          options_.screen_height * options_.twips_per_pixel};
}

// Windows already open are moved, as the Win32 layer reuses them.
void MemoryToolkit::SetCoverWindows(const std::vector<PixelRect>& covers) {
  const int before = static_cast<int>(cover_rects_.size());
  const int after = static_cast<int>(covers.size());
  covers_created_ += std::max(0, after - before);
  covers_destroyed_ += std::max(0, before - after);
  if (after > 0 && frames_when_first_covered_ < 0) {
    frames_when_first_covered_ = frames_waited_;
    shown_when_first_covered_ = window_shown_;
  }
  cover_rects_ = covers;
}

void MemoryToolkit::SetPlacement(const TwipRect& place) {
  placement_ = place;
  ResizeSurface();
}

void MemoryToolkit::ShowWindow() {
  window_visible_ = true;
  window_shown_ = true;
}

void MemoryToolkit::Repaint() {
  ++repaints_;
  std::fill(surface_.pixels.begin(), surface_.pixels.end(), kBlackPixel);
}

void MemoryToolkit::ResizeSurface() {
  surface_.width = std::max(0, window_width_pixels());
  surface_.height = std::max(0, window_height_pixels());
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

void MemoryToolkit::SetText(ControlId control, std::string_view text) {
  std::string& shown = controls_.at(control).text;
  if (shown != text) repaint_asked_ = true;
  shown = text;
}

void MemoryToolkit::SetFontSize(ControlId control, float points) {
  controls_.at(control).font_points = points;
}

void MemoryToolkit::SetControlPlacement(ControlId control, const TwipRect& place) {
  controls_.at(control).place = place;
}

void MemoryToolkit::SetControlVisible(ControlId control, bool visible) {
  controls_.at(control).visible = visible;
}

MemoryControl& MemoryToolkit::ListControl(ControlId list) {
  MemoryControl& control = controls_.at(list);
  if (control.design.kind != ControlKind::kList) throw std::logic_error("not a list");
  return control;
}

void MemoryToolkit::ListClear(ControlId list) {
  ListControl(list).rows.clear();
  repaint_asked_ = true;
}

void MemoryToolkit::ListAppend(ControlId list, std::string_view row) {
  ListControl(list).rows.emplace_back(row);
  repaint_asked_ = true;
}

void MemoryToolkit::ListInsert(ControlId list, int index, std::string_view row) {
  auto& rows = ListControl(list).rows;
  if (index < 0 || index > static_cast<int>(rows.size())) throw std::out_of_range("list insert");
  rows.emplace(rows.begin() + index, row);
  repaint_asked_ = true;
}

void MemoryToolkit::ListRemove(ControlId list, int index) {
  auto& rows = ListControl(list).rows;
  if (index < 0 || index >= static_cast<int>(rows.size())) throw std::out_of_range("list remove");
  rows.erase(rows.begin() + index);
  repaint_asked_ = true;
}

SurfaceHandle MemoryToolkit::PictureSurface(ControlId picture) const {
  pictures_.at(picture);
  return kFirstPictureSurface + picture;
}

PixelSize MemoryToolkit::PicturePixelSize(ControlId picture) const {
  const PixelImage& image = pictures_.at(picture);
  return {image.width, image.height};
}

// ---- Dialogs -------------------------------------------------------------------------------

void MemoryToolkit::ShowModalDialog(const WindowDesign& design, DialogEvents& events) {
  dialogs_.push_back(DialogRecord{design, kDialogWindow, false, false});
  AddTopLevelWindow(kDialogWindow, design.caption);
  events.OnLoad(kDialogWindow);
  dialogs_.back().topmost = topmost_.count(kDialogWindow) > 0;
  if (dialog_action_ == DialogAction::kPressButton) events.OnButtonClick();
  UnloadDialog();
}

void MemoryToolkit::UnloadDialog() {
  if (dialogs_.empty()) return;
  dialogs_.back().unloaded = true;
  RemoveWindow(kDialogWindow);
}

// ---- System calls ----------------------------------------------------------------------------

WindowHandle MemoryToolkit::FindTopLevelWindow(std::string_view title) const {
  if (events_ != nullptr && window_parent_ == 0 && caption_ == title) return kRaceWindow;
  for (const auto& [handle, window] : windows_) {
    if (window.title == title) return handle;
  }
  return 0;
}

bool MemoryToolkit::IsWindow(WindowHandle window) const {
  return (window == kRaceWindow && events_ != nullptr) || windows_.count(window) > 0;
}

int MemoryToolkit::ShowCursor(bool show) {
  ++show_cursor_calls_;
  cursor_counter_ += show ? 1 : -1;
  return cursor_counter_;
}

void MemoryToolkit::GetWindowRect(WindowHandle window, PixelRect& rect) const {
  const auto found = windows_.find(window);
  if (found != windows_.end()) rect = found->second.rect;
}

bool MemoryToolkit::SetParent(WindowHandle child, WindowHandle parent) {
  if (refuse_set_parent_ || child != kRaceWindow || !IsWindow(parent)) return false;
  window_parent_ = parent;
  if (parented_hook_) parented_hook_();
  return true;
}

WindowFacts MemoryToolkit::DescribeWindow(WindowHandle window) const {
  if (window == kRaceWindow && events_ != nullptr) {
    WindowFacts own;
    own.exists = true;
    own.own_process = true;
    own.visible = window_visible_;
    return own;
  }
  const auto found = windows_.find(window);
  return found == windows_.end() ? WindowFacts{} : found->second.facts;
}

bool MemoryToolkit::ClaimFullScreenMark() {
  if (mark_held_elsewhere_) return false;
  mark_claimed_ = true;
  return true;
}

void MemoryToolkit::BringWindowToTop(WindowHandle window) {
  ++brought_to_top_calls_;
  brought_to_top_ = window;
}

PixelImage& MemoryToolkit::SurfaceImage(SurfaceHandle surface) {
  if (surface == kWindowSurface) return surface_;
  return pictures_.at(static_cast<ControlId>(surface - kFirstPictureSurface));
}

void MemoryToolkit::BitBlt(SurfaceHandle destination, std::int32_t x, std::int32_t y,
                           std::int32_t width, std::int32_t height, SurfaceHandle source) {
  ++blits_;
  PixelImage& to = SurfaceImage(destination);
  const PixelImage& from = SurfaceImage(source);
  // A real platform would copy whatever lies past the image; the race never
  // asks for it, and a test should hear about it if it does.
  if (width > from.width || height > from.height) throw std::logic_error("blit past its source");
  // Whole rows at a time, clipped by the destination.
  const std::int64_t first_column = std::max<std::int64_t>(0, -std::int64_t{x});
  const std::int64_t end_column = std::min<std::int64_t>(width, to.width - std::int64_t{x});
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
