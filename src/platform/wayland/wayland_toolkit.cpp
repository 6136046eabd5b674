#include "platform/wayland/wayland_toolkit.h"

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace korvix::wayland {
namespace {

// The race window and its picture boxes as the core's handles name them.
constexpr WindowHandle kRaceWindow = 1;
constexpr SurfaceHandle kPictureHandleBase = 0x1000;
// Without a frame to wait for (nothing changed), a frame lasts this long.
constexpr auto kIdleFrame = std::chrono::microseconds(16'667);

// Mouse buttons as the race window's handlers number them; 0: no button.
int HandlerButton(std::uint32_t button) {
  switch (button) {
    case BTN_LEFT:
      return 1;
    case BTN_RIGHT:
      return 2;
    case BTN_MIDDLE:
      return 4;
    case BTN_SIDE:
      return 8;
    case BTN_EXTRA:
      return 16;
  }
  return 0;
}

// The mark lives beside the compositor's socket: one per desk.
std::string MarkPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || *runtime == '\0') return {};
  std::string display =
      std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "wayland-0";
  for (char& c : display) {
    if (c == '/') c = '_';
  }
  return std::string(runtime) + "/korvix-" + display + ".lock";
}

}  // namespace

WaylandToolkit::WaylandToolkit(WaylandConnection& connection, LaunchOptions options)
    : connection_(connection), options_(std::move(options)), scene_(text_) {}

WaylandToolkit::~WaylandToolkit() {
  surfaces_.clear();
  if (mark_fd_ >= 0) close(mark_fd_);
  connection_.Flush();
}

std::string WaylandToolkit::Start() {
  connection_.Start(*this);
  if (connection_.compositor() == nullptr || connection_.shm() == nullptr) {
    return "the compositor offers no wl_compositor or wl_shm";
  }
  if (connection_.layer_shell() == nullptr && connection_.wm_base() == nullptr) {
    return "the compositor offers neither the layer shell nor xdg-shell";
  }
  std::string names;
  for (const auto& output : connection_.outputs()) {
    if (!output->done) continue;
    if (race_output_ == nullptr &&
        (options_.output_name.empty() || output->name == options_.output_name)) {
      race_output_ = output.get();
    }
    names += (names.empty() ? "" : ", ") + output->name;
  }
  if (race_output_ == nullptr && options_.output_name.empty()) {
    return "the compositor lists no output";
  }
  if (race_output_ == nullptr) {
    return "there is no output named '" + options_.output_name + "' (outputs: " + names + ")";
  }
  if (connection_.layer_shell() == nullptr) {
    std::fputs(
        "korvix: the compositor has no layer shell; the race runs in a full-screen window on "
        "one output\n",
        stderr);
  }
  return {};
}

// ---- Program -------------------------------------------------------------------

// The surfaces go up only when the window is shown (ShowWindow): a dialog
// start never covers the desk.
void WaylandToolkit::RunStartupWindow(const WindowDesign& design, RaceWindowEvents& events) {
  events_ = &events;
  caption_ = design.caption;
  placement_ = design.client;
  scene_.Create(design);
  scene_.Resize(race_output_->width, race_output_->height);
  events.OnLoad();
  if (!shown_) ShowWindow();
  for (;;) {
    ProcessEvents();
    WaitForNextFrame();
    if (watch_interval_ms_ > 0 && std::chrono::steady_clock::now() >= next_watch_) {
      next_watch_ =
          std::chrono::steady_clock::now() + std::chrono::milliseconds(watch_interval_ms_);
      events.OnWatchTimer();
    }
  }
}

// The requests that take our surfaces away go out first, so the desk is
// given back before the process is gone.
void WaylandToolkit::EndProgram() {
  surfaces_.clear();
  connection_.Flush();
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(exit_status_);
}

void WaylandToolkit::Fail(const std::string& message) {
  std::fprintf(stderr, "korvix: %s\n", message.c_str());
  exit_status_ = 1;
  EndProgram();
}

void WaylandToolkit::EndOnSignal() {
  const int signal_number = signals_.TakePending();
  if (signal_number == 0) return;
  surfaces_.clear();
  connection_.Flush();
  std::fflush(stdout);
  std::fflush(stderr);
  TerminationSignals::DieBy(signal_number);
}

void WaylandToolkit::DispatchOrEnd(int timeout_ms) {
  Wake wake = Wake::kTimeout;
  if (!connection_.Dispatch(timeout_ms, signals_.fd(), &wake)) {
    const std::string failure = connection_.Failure();
    Fail(failure.empty() ? "the connection to the compositor failed" : failure);
  }
  if (wake == Wake::kOtherFd) EndOnSignal();
  const OutputSurface* race = RaceSurface();
  if (race != nullptr && race->closed()) {
    Fail("the compositor closed the race's surface on the output '" + race_output_->name + "'");
  }
}

void WaylandToolkit::ProcessEvents() {
  EndOnSignal();
  DispatchOrEnd(0);
  ResizeRaceIfConfigured();
  DeliverInput();
}

void WaylandToolkit::DeliverInput() {
  std::vector<Input> pending;
  pending.swap(input_);
  for (const Input& input : pending) {
    switch (input.kind) {
      case Input::Kind::kKey:
        events_->OnKeyDown(input.value);
        break;
      case Input::Kind::kButton:
        events_->OnMouseDown(input.value);
        break;
      case Input::Kind::kClick:
        events_->OnClick();
        break;
      case Input::Kind::kMove:
        events_->OnMouseMove(input.x * kTwipsPerPixel, input.y * kTwipsPerPixel);
        break;
      case Input::Kind::kCoverMove:
        events_->OnCoverMouseMove(static_cast<std::int32_t>(input.x),
                                  static_cast<std::int32_t>(input.y));
        break;
    }
  }
}

// The compositor's frame callback paces the race: the frame just drawn goes
// out, and the next starts when the compositor asks for it. A surface the
// compositor hides gets no callback, and the race waits. Input, or a
// signal, ends the wait at once.
void WaylandToolkit::WaitForNextFrame() {
  OutputSurface* race = RaceSurface();
  if (race == nullptr || !shown_) return;
  scene_.DrawChangedControls();
  ShowBlackOutputs();
  if (!input_.empty()) return;
  if (race->frame_due() && !race->Present(scene_.canvas())) {
    const auto until = std::chrono::steady_clock::now() + kIdleFrame;
    while (input_.empty()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      DispatchOrEnd(static_cast<int>(left.count()));
    }
    return;
  }
  while (input_.empty() && !race->frame_due()) DispatchOrEnd(-1);
}

std::string WaylandToolkit::ArgumentText() const { return options_.saver_arguments; }

void WaylandToolkit::SeedRandomFromClock() {
  const auto ticks =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  random_.seed(static_cast<std::uint32_t>(ticks ^ (ticks >> 32)));
}

// The top 24 bits over 2^24: exact in a float, so never 1.0f.
float WaylandToolkit::NextRandom() {
  constexpr float kTwoToThe24 = 16777216.0f;
  return static_cast<float>(random_() >> 8) / kTwoToThe24;
}

TwipScale WaylandToolkit::ScreenTwipScale() const { return {kTwipsPerPixel, kTwipsPerPixel}; }

// The race's output, at the size its surface was given once it has one.
TwipSize WaylandToolkit::ScreenSize() const {
  const OutputSurface* race = RaceSurface();
  const int width = race != nullptr && race->configured() ? race->width() : race_output_->width;
  const int height = race != nullptr && race->configured() ? race->height() : race_output_->height;
  return {width * kTwipsPerPixel, height * kTwipsPerPixel};
}

// The race's output is the one screen the core lays the race out on; the
// other outputs' black surfaces are this layer's own, so no cover is asked.
std::vector<MonitorArea> WaylandToolkit::Monitors() const {
  const TwipSize size = ScreenSize();
  return {MonitorArea{{0, 0, static_cast<std::int32_t>(size.width / kTwipsPerPixel),
                       static_cast<std::int32_t>(size.height / kTwipsPerPixel)},
                      true}};
}

void WaylandToolkit::SetCoverWindows(const std::vector<PixelRect>&) {}

void WaylandToolkit::StartWatchTimer(int interval_ms) {
  watch_interval_ms_ = interval_ms;
  next_watch_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(interval_ms);
}

// ---- Outputs and their surfaces ------------------------------------------------------

void WaylandToolkit::AddSurface(Output& output) {
  if (surfaces_.count(&output) != 0) return;
  surfaces_[&output] = std::make_unique<OutputSurface>(connection_, output, caption_);
}

OutputSurface* WaylandToolkit::RaceSurface() const {
  const auto found = surfaces_.find(race_output_);
  return found == surfaces_.end() ? nullptr : found->second.get();
}

OutputSurface* WaylandToolkit::SurfaceOf(wl_surface* surface) const {
  for (const auto& [output, saver_surface] : surfaces_) {
    if (saver_surface->surface() == surface) return saver_surface.get();
  }
  return nullptr;
}

void WaylandToolkit::OnOutputReady(Output& output) {
  if (shown_ && connection_.layer_shell() != nullptr) AddSurface(output);
}

void WaylandToolkit::OnOutputRemoved(Output& output) {
  if (&output == race_output_) {
    Fail("the output '" + output.name + "' that showed the race was removed");
  }
  surfaces_.erase(&output);
}

void WaylandToolkit::ShowBlackOutputs() {
  for (const auto& [output, surface] : surfaces_) {
    if (output != race_output_) surface->ShowBlack();
  }
}

// The compositor gave the race's surface another size: the race goes on at
// it, as after a display change.
void WaylandToolkit::ResizeRaceIfConfigured() {
  OutputSurface* race = RaceSurface();
  if (race == nullptr || !race->TakeResized()) return;
  if (race->width() == scene_.canvas().width() && race->height() == scene_.canvas().height()) {
    return;
  }
  scene_.Resize(race->width(), race->height());
  if (events_ != nullptr) events_->OnDisplayChange();
}

// ---- Input -------------------------------------------------------------------------

void WaylandToolkit::OnKeyDown(std::uint32_t evdev_key) {
  input_.push_back({Input::Kind::kKey, static_cast<int>(evdev_key)});
}

void WaylandToolkit::OnButton(std::uint32_t button, bool pressed) {
  const int handler_button = HandlerButton(button);
  if (handler_button == 0) return;
  if (pressed) {
    if (handler_button == 1) left_pressed_ = true;
    input_.push_back({Input::Kind::kButton, handler_button});
  } else if (handler_button == 1 && left_pressed_) {
    left_pressed_ = false;
    input_.push_back({Input::Kind::kClick});
  }
}

// The pointer shows nothing over our surfaces.
void WaylandToolkit::OnPointerEnter(wl_surface* surface, std::uint32_t serial, double x, double y) {
  if (SurfaceOf(surface) != nullptr && connection_.pointer() != nullptr) {
    wl_pointer_set_cursor(connection_.pointer(), serial, nullptr, 0, 0);
  }
  OnPointerAt(surface, x, y);
}

void WaylandToolkit::OnPointerMotion(double x, double y) {
  OnPointerAt(connection_.pointer_surface(), x, y);
}

// One pointer state across outputs: a position over another output counts
// in the race output's pixels, by the outputs' places on the desk.
void WaylandToolkit::OnPointerAt(wl_surface* surface, double x, double y) {
  const OutputSurface* over = SurfaceOf(surface);
  if (over == nullptr) return;
  if (&over->output() == race_output_) {
    input_.push_back({Input::Kind::kMove, 0, static_cast<float>(x), static_cast<float>(y)});
    return;
  }
  const double desk_x = over->output().x - race_output_->x + x;
  const double desk_y = over->output().y - race_output_->y + y;
  input_.push_back({Input::Kind::kCoverMove, 0, static_cast<float>(std::floor(desk_x)),
                    static_cast<float>(std::floor(desk_y))});
}

// ---- The race window ------------------------------------------------------------------

void WaylandToolkit::SetCaption(std::string_view caption) { caption_ = caption; }

// The surface fills its output, whatever the placement asks.
void WaylandToolkit::SetPlacement(const TwipRect& place) { placement_ = place; }

TwipRect WaylandToolkit::Placement() const { return placement_; }

void WaylandToolkit::SetWindowVisible(bool) {}

// Every output gets its surface (only the race's without the layer shell),
// and the race's is waited for until the compositor has given it a size.
void WaylandToolkit::ShowWindow() {
  if (shown_) return;
  shown_ = true;
  for (const auto& output : connection_.outputs()) {
    if (!output->done) continue;
    if (output.get() == race_output_ || connection_.layer_shell() != nullptr) AddSurface(*output);
  }
  while (!RaceSurface()->configured()) DispatchOrEnd(-1);
  ResizeRaceIfConfigured();
  scene_.DrawChangedControls();
  ShowBlackOutputs();
  RaceSurface()->Present(scene_.canvas());
  connection_.Flush();
}

WindowHandle WaylandToolkit::Handle() const { return kRaceWindow; }

SurfaceHandle WaylandToolkit::Surface() const { return kRaceWindow; }

void WaylandToolkit::Repaint() { scene_.Repaint(); }

void WaylandToolkit::SetText(ControlId control, std::string_view text) {
  scene_.SetText(control, text);
}

void WaylandToolkit::SetFontSize(ControlId control, float points) {
  scene_.SetFontSize(control, points);
}

void WaylandToolkit::SetControlPlacement(ControlId control, const TwipRect& place) {
  scene_.SetControlPlace(control, ToPixels(place));
}

void WaylandToolkit::SetControlVisible(ControlId control, bool visible) {
  scene_.SetControlVisible(control, visible);
}

void WaylandToolkit::ListClear(ControlId list) { scene_.ListClear(list); }

void WaylandToolkit::ListAppend(ControlId list, std::string_view row) {
  scene_.ListAppend(list, row);
}

void WaylandToolkit::ListInsert(ControlId list, int index, std::string_view row) {
  scene_.ListInsert(list, index, row);
}

void WaylandToolkit::ListRemove(ControlId list, int index) { scene_.ListRemove(list, index); }

SurfaceHandle WaylandToolkit::PictureSurface(ControlId picture) const {
  return scene_.Picture(picture) != nullptr ? kPictureHandleBase + picture : 0;
}

PixelSize WaylandToolkit::PicturePixelSize(ControlId picture) const {
  const common::RgbImage* image = scene_.Picture(picture);
  return image != nullptr ? PixelSize{image->width, image->height} : PixelSize{};
}

void WaylandToolkit::BitBlt(SurfaceHandle destination, std::int32_t x, std::int32_t y,
                            std::int32_t width, std::int32_t height, SurfaceHandle source) {
  if (destination != kRaceWindow || source < kPictureHandleBase) return;
  scene_.Blit(static_cast<ControlId>(source - kPictureHandleBase), x, y, width, height);
}

// ---- System calls ----------------------------------------------------------------------

// A Wayland client sees no other client's windows: a running saver shows by
// its mark alone.
WindowHandle WaylandToolkit::FindTopLevelWindow(std::string_view) const { return 0; }

bool WaylandToolkit::IsWindow(WindowHandle window) const { return window == kRaceWindow; }

// The cursor is hidden over every surface of ours at each enter.
int WaylandToolkit::ShowCursor(bool show) {
  cursor_count_ += show ? 1 : -1;
  return cursor_count_;
}

// The overlay layer is above every window already.
void WaylandToolkit::SetTopmost(WindowHandle) {}

void WaylandToolkit::GetWindowRect(WindowHandle, PixelRect&) const {}

bool WaylandToolkit::SetParent(WindowHandle, WindowHandle) { return false; }

void WaylandToolkit::BringWindowToTop(WindowHandle) {}

std::uint32_t WaylandToolkit::TickCount() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

WindowFacts WaylandToolkit::DescribeWindow(WindowHandle) const { return {}; }

// A lock on a file beside the compositor's socket, held until the process
// ends; the system lets go of it however the process ends.
bool WaylandToolkit::ClaimFullScreenMark() {
  const std::string path = MarkPath();
  if (path.empty()) return true;
  if (mark_fd_ < 0) mark_fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  return mark_fd_ >= 0 && flock(mark_fd_, LOCK_EX | LOCK_NB) == 0;
}

bool WaylandToolkit::FullScreenMarkHeld() const {
  if (mark_fd_ >= 0) return true;
  const std::string path = MarkPath();
  if (path.empty()) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
  close(fd);
  return held;
}

// ---- Dialogs ----------------------------------------------------------------------------

void WaylandToolkit::ShowModalDialog(const WindowDesign&, DialogEvents&) {}

void WaylandToolkit::UnloadDialog() {}

}  // namespace korvix::wayland
