// The program, its pacing, the screen and the dialogs.
#include "platform/x11/x11_toolkit.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/x11/visual_format.h"

namespace korvix::x11 {
namespace {

PixelFormat DefaultFormat(const DisplayConnection& connection) {
  Display* display = connection.display();
  return {DefaultVisual(display, connection.screen()), DefaultDepth(display, connection.screen()),
          DefaultColormap(display, connection.screen())};
}

// An invisible 1 x 1 cursor: how X hides the pointer over a window.
Cursor CreateBlankCursor(Display* display, Window window) {
  const char no_bits[1] = {0};
  const Pixmap empty = XCreateBitmapFromData(display, window, no_bits, 1, 1);
  XColor black{};
  const Cursor cursor = XCreatePixmapCursor(display, empty, empty, &black, &black, 0, 0);
  XFreePixmap(display, empty);
  return cursor;
}

}  // namespace

X11Toolkit::X11Toolkit(DisplayConnection& connection, LaunchOptions options)
    : connection_(connection),
      options_(std::move(options)),
      fonts_(connection.display(), connection.screen()),
      uploader_(connection),
      format_(DefaultFormat(connection)),
      desk_watch_(connection.display(), connection.root()),
      desk_(desk_watch_.Read()) {
  if (!options_.hosted()) {
    const auto own = OwnWindowFormat(connection.display(), connection.screen(), connection.root(),
                                     &own_colormap_);
    if (own) format_ = *own;
    PaceAtRefresh();
    return;
  }
  host_ = options_.placement == Placement::kRootWindow ? connection.root() : options_.window_id;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(connection.display(), host_, &attributes) == 0) return;
  // Our window lives inside the host's: it must share its visual.
  format_ = {attributes.visual, attributes.depth, attributes.colormap};
  host_size_ = {0, 0, attributes.width, attributes.height};
  PaceAtRefresh();
}

X11Toolkit::~X11Toolkit() {
  Display* display = connection_.display();
  frame_rate_.reset();
  covers_.reset();
  screen_.reset();
  if (own_colormap_) XFreeColormap(display, format_.colormap);
  if (mark_owner_ != None) XDestroyWindow(display, mark_owner_);
  if (blit_gc_ != nullptr) XFreeGC(display, blit_gc_);
  if (blank_cursor_ != None) XFreeCursor(display, blank_cursor_);
  // The connection may outlive us: let go of the mark now, and wait until the
  // server has, so that a client asking next finds it free.
  XSync(display, False);
}

// A handler's kEndNow ends the program on the spot (EndProgram). The loop
// returns once the race window is gone.
void X11Toolkit::Run(const WindowDesign& design, SaverCore& core) {
  Display* display = connection_.display();
  events_ = std::make_unique<EndAtOnce<std::function<void()>>>(core, [this] { EndProgram(); });
  input_.emplace(*events_);
  RaceScreenSetup setup;
  setup.parent = options_.hosted() ? host_ : connection_.root();
  setup.format = format_;
  // On the root window the race is the desktop's background: no window
  // manager may frame it (see Show).
  setup.override_redirect = options_.placement != Placement::kHostWindow;
  setup.takes_input = !options_.hosted();
  screen_ = std::make_unique<RaceScreen>(connection_, fonts_, uploader_, *input_);
  screen_->Create(design, setup);
  if (options_.hosted()) EndIfRefused(host_);
  if (options_.show_fps) StartFrameRateOverlay(design.font);
  // Told when the host goes: our window goes with it.
  if (options_.placement == Placement::kHostWindow) {
    XSelectInput(display, host_, StructureNotifyMask);
    EndIfGone(host_);
  }
  blit_gc_ = XCreateGC(display, screen_->window(), 0, nullptr);
  XSetGraphicsExposures(display, blit_gc_, False);
  blank_cursor_ = CreateBlankCursor(display, screen_->window());
  caption_ = design.caption;
  events_->Check(core.OnLoad());
  if (screen_->window() != None) XMapWindow(display, screen_->window());
  events_->Check(RunSaverLoop(core, *this, deadlines_));
}

std::int64_t X11Toolkit::Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t X11Toolkit::Ticks(int milliseconds) const {
  return std::int64_t{milliseconds} * 1'000'000;
}

// The texts a frame or a handler changed, drawn; XPending, which every
// wait asks first, sends them.
void X11Toolkit::DrawChangedTexts(bool settle_names) {
  if (screen_ != nullptr) screen_->DrawChangedTexts(settle_names);
  if (frame_rate_ != nullptr) frame_rate_->DrawIfChanged();
}

// A poll on the X connection and the signal watch: an event or a signal
// ends the wait at once.
Wake X11Toolkit::WaitUntil(std::optional<std::int64_t> deadline) {
  if (screen_ == nullptr || screen_->window() == None) return Wake::kQuit;
  // A name held back would wait for the next event: none may come.
  DrawChangedTexts(!deadline.has_value());
  if (XPending(connection_.display()) > 0) return Wake::kEvents;
  const std::int64_t now = Now();
  if (deadline && *deadline <= now) return FrameDue(now);
  // A raise held back wakes the wait before the frame is due.
  std::optional<std::int64_t> until = deadline;
  const std::optional<std::int64_t> raise = RaiseDeadline();
  const bool raise_first = raise && (!until || *raise < *until);
  if (raise_first) until = std::max(*raise, now);
  timespec timeout{};
  if (until) {
    timeout.tv_sec = static_cast<std::time_t>((*until - now) / 1'000'000'000);
    timeout.tv_nsec = static_cast<long>((*until - now) % 1'000'000'000);
  }
  if (Poll(until ? &timeout : nullptr) || !deadline || raise_first) return Wake::kEvents;
  // Nothing arrived: the dispatch that follows a frame's deadline need not
  // ask the connection again.
  nothing_arrived_ = true;
  return FrameDue(Now());
}

Wake X11Toolkit::FrameDue(std::int64_t now) {
  if (frame_rate_ != nullptr)
    frame_rate_->OnFrame(FrameRateCounter::Clock::time_point(std::chrono::nanoseconds(now)));
  return Wake::kDeadline;
}

// True when the connection or the signal watch became readable before
// `timeout` (nullptr: none) ran out.
bool X11Toolkit::Poll(const timespec* timeout) {
  pollfd watched[2] = {{connection_.fd(), POLLIN, 0}, {signals_.fd(), POLLIN, 0}};
  return ppoll(watched, 2, timeout, nullptr) > 0;
}

Verdict X11Toolkit::DispatchEvents() {
  EndOnSignal();
  EndOnErrorStream();
  Display* display = connection_.display();
  const int queued = std::exchange(nothing_arrived_, false) ? QueuedAlready : QueuedAfterFlush;
  while (XEventsQueued(display, queued) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    Dispatch(event);
  }
  RaiseIfDue();
  DrawChangedTexts();
  return Verdict::kGoOn;
}

// The connection goes first, so the server takes our windows away and
// gives the keyboard back before the process is gone. After a signal the
// process dies by it; should the server not answer the closing, the signal
// watch ends the process a moment later all the same.
void X11Toolkit::EndProgram() {
  std::fflush(stdout);
  std::fflush(stderr);
  XCloseDisplay(connection_.display());
  if (ending_signal_ != 0) SignalWatch::EndBySignal(ending_signal_);
  std::_Exit(exit_status_);
}

// A window that went between the check at launch and our asking to hear of
// its end would never tell us: the saver would run on, unseen.
void X11Toolkit::EndIfGone(Window window) {
  if (connection_.Exists(window)) return;
  std::fprintf(stderr, "korvix: the window 0x%lx to draw into is gone\n", window);
  exit_status_ = 1;
  EndProgram();
}

// A window that cannot hold ours (an InputOnly one) refuses its creation;
// drawing on would reach nothing, unseen, for ever.
void X11Toolkit::EndIfRefused(Window host) {
  XSync(connection_.display(), False);
  if (screen_->window() != None && connection_.Exists(screen_->window())) return;
  EndIfGone(host);
  std::fprintf(stderr, "korvix: the window 0x%lx cannot hold the race window (the server: %s)\n",
               host, connection_.ErrorName(connection_.errors().last_code()).c_str());
  exit_status_ = 1;
  EndProgram();
}

void X11Toolkit::EndOnSignal() {
  ending_signal_ = signals_.TakePending();
  if (ending_signal_ != 0) EndProgram();
}

void X11Toolkit::EndOnErrorStream() {
  if (!connection_.errors().Streaming()) return;
  std::fprintf(stderr, "korvix: the X server refuses request after request (%s)\n",
               connection_.ErrorName(connection_.errors().last_code()).c_str());
  exit_status_ = 1;
  EndProgram();
}

void X11Toolkit::Dispatch(const XEvent& event) {
  if (open_dialog_ != nullptr && open_dialog_->Handle(event)) return;
  XEvent change = event;
  if (desk_watch_.IsChange(change)) return OnDeskChanged();
  // A monitor made or removed by hand (xrandr --setmonitor) tells only of
  // the root's configuration.
  if (event.type == ConfigureNotify && event.xconfigure.window == connection_.root()) {
    if (!SameMonitors(desk_watch_.Read(), desk_)) OnDeskChanged();
    return;
  }
  if (screen_ != nullptr && OnStackingEvent(event)) return;
  if (covers_ != nullptr && covers_->Handle(event)) return;
  if (screen_ == nullptr) return;
  const Window race_window = screen_->window();
  if (event.type == MapNotify && event.xmap.window == race_window) OnRaceWindowMapped();
  if (event.type == ConfigureNotify && event.xconfigure.window == host_ && host_ != None) {
    OnHostResized(event.xconfigure.width, event.xconfigure.height);
    return;
  }
  if (event.type == DestroyNotify &&
      (event.xdestroywindow.window == race_window || event.xdestroywindow.window == host_ ||
       event.xdestroywindow.window == pane_)) {
    OnWindowGone(event.xdestroywindow.window);
    return;
  }
  screen_->Handle(event);
}

// A window of our own takes the keyboard; a full-screen one the pointer
// too, so every input anywhere reaches the dismissal rules.
void X11Toolkit::OnRaceWindowMapped() {
  if (options_.hosted()) return;
  ReportPointerPosition();
  if (pane_ != None) return;
  Display* display = connection_.display();
  const Window window = screen_->window();
  // No window manager installs the colour map of a window it does not manage.
  if (own_colormap_) XInstallColormap(display, format_.colormap);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  if (!pointer_hidden_ || grabbed_) return;
  XGrabKeyboard(display, window, True, GrabModeAsync, GrabModeAsync, CurrentTime);
  XGrabPointer(display, window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
               GrabModeAsync, GrabModeAsync, None, blank_cursor_, CurrentTime);
  grabbed_ = true;
}

void X11Toolkit::ReportPointerPosition() {
  if (pointer_reported_ || !input_) return;
  pointer_reported_ = true;
  Window root = None;
  Window child = None;
  int root_x = 0;
  int root_y = 0;
  int x = 0;
  int y = 0;
  unsigned int buttons = 0;
  if (XQueryPointer(connection_.display(), screen_->window(), &root, &child, &root_x, &root_y, &x,
                    &y, &buttons) == False) {
    return;
  }
  input_->Handle(PointerMoveOf(static_cast<float>(x) * kTwipsPerPixel,
                               static_cast<float>(y) * kTwipsPerPixel));
}

// A monitor plugged in or out, or a mode changed: the pace follows the
// refresh, and a race of our own lays itself and its covers out again.
void X11Toolkit::OnDeskChanged() {
  desk_ = desk_watch_.Read();
  PaceAtRefresh();
  if (!options_.hosted() && input_) input_->Handle(DisplayChangedEvent());
}

// Hosted, the monitor the host's window shows on; else the primary one.
void X11Toolkit::PaceAtRefresh() {
  PixelBox shown = PrimaryArea();
  if (options_.hosted()) {
    Window child = None;
    XTranslateCoordinates(connection_.display(), host_, connection_.root(), 0, 0, &shown.x,
                          &shown.y, &child);
    shown.width = host_size_.width;
    shown.height = host_size_.height;
  }
  const DeskMonitor* monitor = MonitorShowing(desk_, shown);
  const double rate = PacingRate(monitor != nullptr ? monitor->refresh_hz : 0.0);
  deadlines_ = FrameDeadlines(static_cast<std::int64_t>(1e9 / rate));
}

bool X11Toolkit::OnRootWindow() const { return !options_.hosted() && pane_ == None; }

PixelBox X11Toolkit::PrimaryArea() const {
  for (const DeskMonitor& monitor : desk_) {
    if (monitor.primary) return monitor.area;
  }
  return desk_.empty() ? PixelBox{} : desk_.front().area;
}

void X11Toolkit::StartFrameRateOverlay(const FontDesign& font) {
  if (screen_->window() == None) return;
  FontDesign figures = font;
  figures.points = 12.0f;
  figures.bold = true;
  frame_rate_ = std::make_unique<FrameRateOverlay>(connection_, format_, screen_->window(),
                                                   fonts_.Open(figures));
  frame_rate_->FollowParent(screen_->place().width, screen_->place().height);
}

// The host owns its window's size (the saver daemon follows the monitors):
// the race goes on at the new size, as after a display change.
void X11Toolkit::OnHostResized(int width, int height) {
  if (width == host_size_.width && height == host_size_.height) return;
  host_size_.width = width;
  host_size_.height = height;
  if (input_) input_->Handle(DisplayChangedEvent());
}

// The host's window, or the pane, took ours with it.
void X11Toolkit::OnWindowGone(Window window) {
  if (options_.hosted() || pane_ != None) {
    std::fprintf(stderr, "korvix: the window 0x%lx it drew into was destroyed\n",
                 window == screen_->window() ? (host_ != None ? host_ : pane_) : window);
  }
  XEvent destroyed{};
  destroyed.type = DestroyNotify;
  destroyed.xdestroywindow.window = screen_->window();
  destroyed.xany.window = screen_->window();
  screen_->Handle(destroyed);
}

std::string X11Toolkit::ArgumentText() const { return options_.saver_arguments; }

std::uint32_t X11Toolkit::TickCount() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

std::uint64_t X11Toolkit::FineTicks() const {
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// 96 dots per inch, as the saver's layout was made for.
TwipScale X11Toolkit::TwipsPerPixel() const { return {kTwipsPerPixel, kTwipsPerPixel}; }

// Hosted, the host's window is the screen the race is laid out on; else
// the primary monitor.
TwipSize X11Toolkit::Size() const {
  const PixelBox screen = options_.hosted() ? host_size_ : PrimaryArea();
  return {screen.width * kTwipsPerPixel, screen.height * kTwipsPerPixel};
}

// Hosted, the host's window is the one monitor: XScreenSaver runs one
// instance in a window of each monitor, and none of them covers another.
std::vector<MonitorArea> X11Toolkit::Monitors() const {
  if (options_.hosted()) return {MonitorArea{{0, 0, host_size_.width, host_size_.height}, true}};
  const PixelBox primary = PrimaryArea();
  std::vector<MonitorArea> monitors;
  for (const DeskMonitor& monitor : desk_) {
    const PixelBox& area = monitor.area;
    monitors.push_back({{area.x - primary.x, area.y - primary.y, area.x - primary.x + area.width,
                         area.y - primary.y + area.height},
                        monitor.primary});
  }
  return monitors;
}

void X11Toolkit::CoverMonitors(const std::vector<PixelRect>& covers) {
  if (options_.hosted() || !input_) return;
  if (covers_ == nullptr && covers.empty()) return;
  if (covers_ == nullptr) covers_ = std::make_unique<CoverWindows>(connection_, format_, *input_);
  const PixelBox primary = PrimaryArea();
  std::vector<PixelBox> places;
  for (const PixelRect& cover : covers) {
    places.push_back({cover.left + primary.x, cover.top + primary.y, cover.right - cover.left,
                      cover.bottom - cover.top});
  }
  covers_->Lay(places, primary.x, primary.y, blank_cursor_);
  XFlush(connection_.display());
}

// Its own loop until it closes; the race window's loop resumes after it.
// The button's kEndNow ends the program there, as every handler's does.
Verdict X11Toolkit::RunModalDialog(const WindowDesign& design, DialogEvents& events) {
  DialogWindow dialog(connection_, fonts_, format_, events, [this] { EndProgram(); });
  dialog.Create(design);
  DialogWindow* const outer_dialog = open_dialog_;
  open_dialog_ = &dialog;
  // Dialogs are top-level windows the window manager stacks; it keeps a
  // raised transient dialog above the desktop's windows.
  if (dialog.window() != None) XRaiseWindow(connection_.display(), dialog.window());
  if (dialog.window() != None) dialog.Show();
  while (dialog.window() != None) {
    DispatchEvents();
    if (dialog.window() != None && XPending(connection_.display()) == 0) Poll(nullptr);
  }
  open_dialog_ = outer_dialog;
  return Verdict::kGoOn;
}

}  // namespace korvix::x11
