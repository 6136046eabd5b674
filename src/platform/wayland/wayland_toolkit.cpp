#include "platform/wayland/wayland_toolkit.h"

#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/wayland/dialog_size.h"
#include "platform/wayland/keys.h"

namespace korvix::wayland {
namespace {

// A read of the connection that took this long waited for what it read.
constexpr std::int64_t kCameWhileWaitingNanoseconds = 300'000;

Button ButtonOf(std::uint32_t evdev_button) {
  switch (evdev_button) {
    case BTN_LEFT:
      return Button::kLeft;
    case BTN_RIGHT:
      return Button::kRight;
    case BTN_MIDDLE:
      return Button::kMiddle;
    case BTN_SIDE:
      return Button::kBack;
    case BTN_EXTRA:
      return Button::kForward;
  }
  return Button::kOther;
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
    : SceneView(text_), connection_(connection), options_(std::move(options)) {}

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
    // An output of no size at its scale is never complete.
    for (const auto& output : connection_.outputs()) {
      if (output->mode_width > 0 && !output->done) {
        return "the output '" + output->name + "' is " + std::to_string(output->mode_width) + "x" +
               std::to_string(output->mode_height) + " pixels at a scale of " +
               std::to_string(output->scale) + ": no size to draw the race at";
      }
    }
    return "the compositor lists no output";
  }
  if (race_output_ == nullptr) {
    return "there is no output named '" + options_.output_name + "' (outputs: " + names + ")";
  }
  start_scale_ = StartScale();
  const int dots_per_inch =
      static_cast<int>(std::lround(scene::kDotsPerInch * start_scale_.factor));
  scene().SetDotsPerInch(dots_per_inch);
  twips_per_pixel_ = scene().twips_per_pixel();
  if (connection_.layer_shell() == nullptr) {
    std::fputs(
        "korvix: the compositor has no layer shell; the race runs in a full-screen window on "
        "one output\n",
        stderr);
  }
  return {};
}

// A compositor that prefers fractional scales tells a surface its scale
// only once the surface shows; it is the output's, which the output's mode
// over its logical size gives at the start. Without a fractional scale (or
// a viewport to draw one with), the output's whole scale.
BufferScale WaylandToolkit::StartScale() {
  const Output& output = *race_output_;
  const BufferScale whole{static_cast<double>(std::max(1, output.scale)), false};
  const int logical = std::max(output.width, output.height);
  const int mode = std::max(output.mode_width, output.mode_height);
  if (connection_.fractional_scale() == nullptr || connection_.viewporter() == nullptr ||
      output.xdg_output == nullptr || logical <= 0 || mode <= 0) {
    return whole;
  }
  const auto hundred_twentieths = static_cast<std::uint32_t>(std::lround(120.0 * mode / logical));
  scale_is_preferred_ = true;
  return FractionalScaleOf(hundred_twentieths).value_or(whole);
}

// ---- Program and loop -------------------------------------------------------------

// The surfaces go up only when the window is shown (Show): a start
// that ends at once never covers the desk. A handler's kEndNow ends the
// program on the spot (EndProgram).
void WaylandToolkit::Run(const WindowDesign& design, SaverCore& core) {
  events_ = std::make_unique<EndAtOnce<std::function<void()>>>(core, [this] { EndProgram(); });
  normaliser_.emplace(*events_);
  caption_ = design.caption;
  placement_ = design.client;
  scene().Create(design);
  scene().Resize(ScaledLength(race_output_->width, start_scale_),
                 ScaledLength(race_output_->height, start_scale_));
  events_->Check(core.OnLoad());
  if (!shown_) Show(true);
  events_->Check(RunSaverLoop(core, *this, deadlines_));
}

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

// A clean end, as for input, and then death by the signal.
void WaylandToolkit::EndOnSignal() {
  const int signal_number = signals_.TakePending();
  if (signal_number == 0) return;
  surfaces_.clear();
  connection_.Flush();
  std::fflush(stdout);
  std::fflush(stderr);
  TerminationSignals::DieBy(signal_number);
}

ConnectionWake WaylandToolkit::DispatchOrEnd(int timeout_ms) {
  ConnectionWake wake = ConnectionWake::kTimeout;
  if (!connection_.Dispatch(timeout_ms, signals_.fd(), &wake)) {
    const std::string failure = connection_.Failure();
    Fail(failure.empty() ? "the connection to the compositor failed" : failure);
  }
  if (wake == ConnectionWake::kOtherFd) EndOnSignal();
  const OutputSurface* race = RaceSurface();
  if (race != nullptr && race->closed()) {
    Fail("the compositor closed the race's surface on the output '" + race_output_->name + "'");
  }
  return wake;
}

std::int64_t WaylandToolkit::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t WaylandToolkit::Ticks(int milliseconds) const {
  return std::int64_t{milliseconds} * 1'000'000;
}

// What the frame drew goes out as the surface's next frame, with a frame
// callback, unless the last one is still pending or nothing changed.
void WaylandToolkit::PresentFrame() {
  OutputSurface* race = RaceSurface();
  if (race == nullptr || !shown_) return;
  scene().DrawChangedControls();
  for (const auto& [output, surface] : surfaces_) {
    if (output != race_output_) surface->ShowBlack();
  }
  if (race->frame_due()) race->Present(scene().canvas());
  for (const auto& [output, surface] : surfaces_) {
    if (surface->out_of_memory()) {
      Fail("no memory for the " + std::to_string(surface->buffer_width()) + "x" +
           std::to_string(surface->buffer_height()) + " buffers of the output '" + output->name +
           "'");
    }
  }
  connection_.Flush();
}

bool WaylandToolkit::SleepUntil(std::optional<std::int64_t> due) {
  if (!due) return false;
  const std::int64_t left = *due - Now();
  if (left <= 0) return false;
  connection_.Flush();
  const timespec timeout{static_cast<time_t>(left / 1'000'000'000),
                         static_cast<long>(left % 1'000'000'000)};
  pollfd signal{signals_.fd(), POLLIN, 0};
  if (ppoll(&signal, signals_.fd() >= 0 ? 1 : 0, &timeout, nullptr) > 0) EndOnSignal();
  return true;
}

// The compositor's frame callback is the frame clock: a frame is due when
// the compositor asks for the next one, so the race follows the output's
// refresh, and waits while the compositor hides the surface (no callback
// comes). Only when nothing changed, and so no callback was asked for, does
// the deadline decide. A signal ends the wait at once, and input too, but
// while the callback comes at a steady period the wait sleeps until it is
// due and reads the connection then: the buffer's release, the callback and
// any input at one wake, input at most a frame late, as the race handles
// it once a frame anyway.
Wake WaylandToolkit::WaitUntil(std::optional<std::int64_t> deadline) {
  PresentFrame();
  const OutputSurface* race = RaceSurface();
  just_read_ = false;
  bool slept = false;
  for (;;) {
    if (!input_.empty()) return Wake::kEvents;
    const bool callback_pending = race != nullptr && !race->frame_due();
    if (callback_pending) {
      slept = slept || SleepUntil(callback_clock_.NextDue());
      const std::int64_t before = Now();
      DispatchOrEnd(slept ? 0 : -1);
      just_read_ = true;
      if (!race->frame_due()) {
        // Looked for too early: the next read waits for it as it comes.
        slept = false;
        continue;
      }
      // A wait it ended, not one that found it there, says when it came.
      callback_clock_.OnCallback(race->callback_time(), Now(),
                                 !slept && Now() - before > kCameWhileWaitingNanoseconds);
      if (deadline) return Wake::kDeadline;
      continue;
    }
    int timeout_ms = -1;
    if (deadline) {
      const std::int64_t left = *deadline - Now();
      if (left <= 0) return Wake::kDeadline;
      timeout_ms = static_cast<int>((left + 999'999) / 1'000'000);
    }
    DispatchOrEnd(timeout_ms);
    just_read_ = true;
  }
}

// A wait that has just read the connection and the signals leaves nothing
// to read; only what it queued is dispatched, without another system call.
Verdict WaylandToolkit::DispatchEvents() {
  if (just_read_) {
    if (!connection_.DispatchPending()) DispatchOrEnd(0);
  } else {
    EndOnSignal();
    DispatchOrEnd(0);
  }
  just_read_ = false;
  ResizeRaceIfConfigured();
  DeliverInput();
  return Verdict::kGoOn;
}

void WaylandToolkit::DeliverInput() {
  std::vector<InputEvent> pending;
  pending.swap(input_);
  for (const InputEvent& input : pending) normaliser_->Handle(input);
}

std::string WaylandToolkit::ArgumentText() const { return options_.saver_arguments; }

std::uint32_t WaylandToolkit::TickCount() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint64_t WaylandToolkit::FineTicks() const {
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Set at start-up from the race's scale, as a program that knows the
// system's dots per inch at its start keeps them.
TwipScale WaylandToolkit::TwipsPerPixel() const { return {twips_per_pixel_, twips_per_pixel_}; }

// The race's output in its buffer's pixels, at the size its surface was
// given once it has one.
TwipSize WaylandToolkit::Size() const {
  const OutputSurface* race = RaceSurface();
  const bool configured = race != nullptr && race->configured();
  const int width =
      configured ? race->buffer_width() : ScaledLength(race_output_->width, start_scale_);
  const int height =
      configured ? race->buffer_height() : ScaledLength(race_output_->height, start_scale_);
  return {width * twips_per_pixel_, height * twips_per_pixel_};
}

// The race's output is the one screen the core lays the race out on; the
// other outputs' black surfaces are this layer's own, so no cover is asked.
std::vector<MonitorArea> WaylandToolkit::Monitors() const {
  const TwipSize size = Size();
  return {MonitorArea{{0, 0, static_cast<std::int32_t>(std::lround(size.width / twips_per_pixel_)),
                       static_cast<std::int32_t>(std::lround(size.height / twips_per_pixel_))},
                      true}};
}

void WaylandToolkit::CoverMonitors(const std::vector<PixelRect>&) {}

// ---- Outputs and their surfaces ------------------------------------------------------

void WaylandToolkit::AddSurface(Output& output) {
  if (surfaces_.count(&output) != 0) return;
  auto surface = std::make_unique<OutputSurface>(connection_, output, caption_);
  if (&output == race_output_) {
    surface->DrawStraight(scene().canvas());
    surface->SetScale(start_scale_);
    if (scale_is_preferred_) surface->FollowPreferredScale();
  }
  surfaces_[&output] = std::move(surface);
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

// A whole scale that changes resizes the race's buffers, and an open
// dialog's; the layout keeps its twips per pixel.
void WaylandToolkit::OnOutputChanged(Output& output) {
  if (&output != race_output_ || scale_is_preferred_) return;
  const BufferScale whole{static_cast<double>(std::max(1, output.scale)), false};
  if (dialog_ != nullptr) dialog_->SetScale(whole);
  if (OutputSurface* race = RaceSurface()) race->SetScale(whole);
}

void WaylandToolkit::OnOutputRemoved(Output& output) {
  if (&output == race_output_) {
    Fail("the output '" + output.name + "' that showed the race was removed");
  }
  surfaces_.erase(&output);
}

// The compositor gave the race's surface another size: the race goes on at
// it, as after a display change.
void WaylandToolkit::ResizeRaceIfConfigured() {
  OutputSurface* race = RaceSurface();
  if (race == nullptr || !race->TakeResized()) return;
  if (race->buffer_width() == scene().canvas().width() &&
      race->buffer_height() == scene().canvas().height()) {
    return;
  }
  scene().Resize(race->buffer_width(), race->buffer_height());
  if (normaliser_) normaliser_->Handle(DisplayChangedEvent());
}

// ---- Input -------------------------------------------------------------------------

void WaylandToolkit::OnKeyDown(std::uint32_t evdev_key) {
  if (dialog_ != nullptr) return OnDialogKey(evdev_key);
  const Key key = KeyOfEvdevCode(evdev_key);
  input_.push_back(KeyDownEvent(key, TypedCharacterOf(key)));
}

void WaylandToolkit::OnButton(std::uint32_t button, bool pressed) {
  const Button pressed_button = ButtonOf(button);
  if (dialog_ != nullptr) {
    if (pressed_button == Button::kLeft) OnDialogButton(pressed);
    return;
  }
  input_.push_back(ButtonEvent(pressed_button, pressed));
}

// A tap is what a press of the left button is on the other systems.
void WaylandToolkit::OnTouchDown(wl_surface* surface) {
  if (dialog_ != nullptr || SurfaceOf(surface) == nullptr) return;
  InputEvent tap;
  tap.kind = InputEvent::Kind::kTouchDown;
  input_.push_back(tap);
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
  if (dialog_ != nullptr && surface == dialog_->surface()) {
    dialog_x_ = x;
    dialog_y_ = y;
    return;
  }
  const OutputSurface* over = SurfaceOf(surface);
  const OutputSurface* race = RaceSurface();
  if (over == nullptr || race == nullptr) return;
  const double scale = race->scale().factor;
  if (over == race) {
    input_.push_back(PointerMoveOf(static_cast<float>(x * scale) * twips_per_pixel_,
                                   static_cast<float>(y * scale) * twips_per_pixel_));
    return;
  }
  const double desk_x = (over->output().x - race_output_->x + x) * scale;
  const double desk_y = (over->output().y - race_output_->y + y) * scale;
  input_.push_back(CoverPointerMoveOf(static_cast<std::int32_t>(std::floor(desk_x)),
                                      static_cast<std::int32_t>(std::floor(desk_y))));
}

// ---- The race view --------------------------------------------------------------------

void WaylandToolkit::SetCaption(std::string_view caption) { caption_ = caption; }

// The surface fills its output, whatever the placement asks.
void WaylandToolkit::SetPlacement(const TwipRect& place) { placement_ = place; }

TwipRect WaylandToolkit::Placement() const { return placement_; }

// Every output gets its surface (only the race's without the layer shell),
// and the race's is waited for until the compositor has given it a size.
// The overlay layer is above every window already.
void WaylandToolkit::Show(bool) {
  if (shown_) return;
  shown_ = true;
  for (const auto& output : connection_.outputs()) {
    if (!output->done) continue;
    if (output.get() == race_output_ || connection_.layer_shell() != nullptr) AddSurface(*output);
  }
  while (!RaceSurface()->configured()) DispatchOrEnd(-1);
  ResizeRaceIfConfigured();
  PresentFrame();
}

// ---- Host and pointer --------------------------------------------------------------------

// A Wayland client sees no other client's windows: a running saver shows by
// its mark alone, a lock on a file beside the compositor's socket.
bool WaylandToolkit::FullScreenSaverRunning(std::string_view) const {
  if (mark_fd_ >= 0) return true;
  const std::string path = MarkPath();
  if (path.empty()) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0;
  close(fd);
  return held;
}

// Held until the process ends; the system lets go of it however it ends.
bool WaylandToolkit::ClaimFullScreen() {
  const std::string path = MarkPath();
  if (path.empty()) return true;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  mark_fd_ = fd;
  return true;
}

// No display-properties host, and no preview pane, on Wayland.
bool WaylandToolkit::HostWindowExists(std::string_view) const { return false; }
void WaylandToolkit::RaiseHostWindow(std::string_view) {}
WindowFacts WaylandToolkit::DescribePane(WindowHandle) const { return {}; }
bool WaylandToolkit::ParentInto(WindowHandle) { return false; }

// Hidden at once if the pointer is over a surface of ours already, and at
// every enter after.
// Only an ending shows it again, and the compositor draws its own cursor
// once our surfaces are gone.
void WaylandToolkit::ShowPointer(bool shown) {
  pointer_hidden_ = !shown;
  if (shown) return;
  if (connection_.pointer() != nullptr && SurfaceOf(connection_.pointer_surface()) != nullptr) {
    wl_pointer_set_cursor(connection_.pointer(), enter_serial_, nullptr, 0, 0);
  }
}

// ---- Dialogs ----------------------------------------------------------------------------

// A toplevel drawn as the race window is, at the dots per inch of the scale
// read at start-up: its places and texts as the Windows dialog has them at
// that many dots per inch, its buffers at that scale. A scale that changes
// later keeps that picture pixel for pixel: only the buffers and the
// toplevel's logical size follow. Its own loop runs until the button ends
// the program or the compositor closes it.
Verdict WaylandToolkit::RunModalDialog(const WindowDesign& design, DialogEvents& events) {
  if (connection_.wm_base() == nullptr) {
    std::fputs("korvix: the compositor has no xdg-shell: no dialog can be shown\n", stderr);
    return Verdict::kGoOn;
  }
  scene::RaceScene dialog_scene(text_);
  dialog_scene.SetDotsPerInch(scene().dots_per_inch());
  dialog_scene.Create(design);
  const scene::Rect client = scene::ToPixels(design.client, dialog_scene.twips_per_pixel());
  const DialogSize size = DialogSizeHolding(client.width, client.height, start_scale_);
  OutputSurface dialog(connection_, design.caption, size.width, size.height);
  dialog.SetScale(start_scale_);
  if (scale_is_preferred_) dialog.FollowPreferredScale();
  dialog_ = &dialog;
  dialog_scene_ = &dialog_scene;
  dialog_clicked_ = false;
  while (!dialog.configured() && !dialog.closed()) DispatchOrEnd(-1);
  // Also when the scale changed before the first configure.
  bool fit = true;
  while (!dialog.closed()) {
    if (dialog.TakeResized() || fit) {
      const DialogSize at_scale = DialogSizeHolding(client.width, client.height, dialog.scale());
      dialog.SetFixedSize(at_scale.width, at_scale.height);
      dialog.TakeResized();
      dialog_scene.Resize(dialog.buffer_width(), dialog.buffer_height());
      fit = false;
    }
    dialog_scene.DrawChangedControls();
    if (dialog.frame_due()) dialog.Present(dialog_scene.canvas());
    if (dialog.out_of_memory()) {
      Fail("no memory for the " + std::to_string(dialog.buffer_width()) + "x" +
           std::to_string(dialog.buffer_height()) + " buffers of the dialog");
    }
    connection_.Flush();
    DispatchOrEnd(-1);
    if (!dialog_clicked_) continue;
    dialog_clicked_ = false;
    if (events.OnButtonClick() == Verdict::kEndNow) EndProgram();
  }
  dialog_ = nullptr;
  dialog_scene_ = nullptr;
  connection_.Flush();
  return Verdict::kGoOn;
}

// The pointer's place is in logical pixels; the buttons' in the buffer's.
void WaylandToolkit::OnDialogButton(bool pressed) {
  const bool over = connection_.pointer_surface() == dialog_->surface() && dialog_->width() > 0 &&
                    dialog_->height() > 0;
  const double x = over ? dialog_x_ * dialog_->buffer_width() / dialog_->width() : 0;
  const double y = over ? dialog_y_ * dialog_->buffer_height() / dialog_->height() : 0;
  const std::optional<ControlId> button =
      over ? dialog_scene_->ButtonAt(static_cast<int>(std::floor(x)),
                                     static_cast<int>(std::floor(y)))
           : std::nullopt;
  if (pressed) {
    dialog_pressed_ = button;
  } else {
    dialog_clicked_ = dialog_clicked_ || (button && button == dialog_pressed_);
    dialog_pressed_.reset();
  }
}

void WaylandToolkit::OnDialogKey(std::uint32_t evdev_key) {
  const Key key = KeyOfEvdevCode(evdev_key);
  dialog_clicked_ = dialog_clicked_ || key == Key::kEnter || key == Key::kSpace;
}

}  // namespace korvix::wayland
