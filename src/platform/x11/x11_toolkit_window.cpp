// The race view, the host and instance, and the pointer.
#include "platform/x11/x11_toolkit.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace korvix::x11 {
namespace {

Window ToWindow(WindowHandle handle) { return static_cast<Window>(handle); }

}  // namespace

TextWindow* X11Toolkit::TextControl(ControlId control) const {
  return screen_ != nullptr ? screen_->Text(control) : nullptr;
}

// The caption names the window, which is how another start finds a
// running saver.
void X11Toolkit::SetCaption(std::string_view caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (screen_ != nullptr) connection_.SetName(screen_->window(), caption);
}

// In the host's or the pane's coordinates once the window lives there; on
// the root window, from the primary monitor's corner.
void X11Toolkit::SetPlacement(const TwipRect& place) {
  if (screen_ == nullptr) return;
  PixelBox box = ToPixels(place);
  if (OnRootWindow()) {
    box.x += PrimaryArea().x;
    box.y += PrimaryArea().y;
  }
  screen_->MoveResize(box);
  if (frame_rate_ != nullptr) frame_rate_->FollowParent(box.width, box.height);
}

TwipRect X11Toolkit::Placement() const {
  if (screen_ == nullptr) return {};
  PixelBox box = screen_->place();
  if (OnRootWindow()) {
    box.x -= PrimaryArea().x;
    box.y -= PrimaryArea().y;
  }
  return ToTwips(box);
}

// Drawn on the root window, the race stays below every other window.
void X11Toolkit::Show(bool on_top) {
  if (screen_ == nullptr) return;
  Display* display = connection_.display();
  XMapWindow(display, screen_->window());
  if (on_top) KeepOnTop();
  if (options_.placement == Placement::kRootWindow) {
    XLowerWindow(display, screen_->window());
  } else {
    XMapRaised(display, screen_->window());
  }
  screen_->DrawChangedTexts();
  XFlush(display);
}

void X11Toolkit::Blank() {
  if (screen_ == nullptr) return;
  screen_->Repaint();
  XFlush(connection_.display());
}

void X11Toolkit::ShowText(ControlId label, std::string_view text) {
  if (TextWindow* window = TextControl(label)) window->SetText(text);
}

void X11Toolkit::Arrange(const std::vector<ControlLayout>& controls) {
  if (screen_ == nullptr) return;
  for (const ControlLayout& layout : controls) {
    if (layout.place) screen_->SetControlPlace(layout.control, ToPixels(*layout.place));
    if (layout.points) screen_->SetFontSize(layout.control, *layout.points);
    if (layout.visible) screen_->SetControlVisible(layout.control, *layout.visible);
  }
}

void X11Toolkit::ShowTowerRow(ControlId list, int row, std::string_view text) {
  if (TextWindow* window = TextControl(list)) {
    window->RemoveRow(row);
    window->InsertRow(row, text);
  }
}

void X11Toolkit::ShowGrid(ControlId list, const std::vector<std::string>& rows) {
  TextWindow* window = TextControl(list);
  if (window == nullptr) return;
  window->ClearRows();
  for (const std::string& row : rows) window->AppendRow(row);
}

// Hosted, the pointer over the host's window is the host's business. A
// full-screen window hides it with a blank cursor, and grabs it once mapped.
void X11Toolkit::ShowPointer(bool shown) {
  pointer_hidden_ = !shown;
  ApplyCursor();
}

void X11Toolkit::ApplyCursor() {
  if (screen_ == nullptr || screen_->window() == None || options_.hosted()) return;
  Display* display = connection_.display();
  if (pointer_hidden_) {
    XDefineCursor(display, screen_->window(), blank_cursor_);
  } else {
    XUndefineCursor(display, screen_->window());
  }
}

// Our windows bypass the window manager, so on top means raised, and
// raised again whenever another top-level window comes over them: the
// root tells of every window mapped or restacked, and our windows of
// being obscured. Hosted, the stacking is the host's.
void X11Toolkit::KeepOnTop() {
  if (screen_ == nullptr || options_.hosted() || pane_ != None) return;
  if (!keep_on_top_)
    XSelectInput(connection_.display(), connection_.root(),
                 StructureNotifyMask | SubstructureNotifyMask);
  keep_on_top_ = true;
  raise_due_ = true;
  last_raise_ = 0;
  RaiseIfDue();
}

// True for an event that tells of the stacking only: the root's reports of
// its children, and the obscuring of our windows.
bool X11Toolkit::OnStackingEvent(const XEvent& event) {
  if (event.type == VisibilityNotify) {
    if (event.xvisibility.state != VisibilityUnobscured) raise_due_ = keep_on_top_;
    return true;
  }
  if (!keep_on_top_ || event.xany.window != connection_.root()) return false;
  Window moved = None;
  if (event.type == MapNotify) moved = event.xmap.window;
  if (event.type == ConfigureNotify) moved = event.xconfigure.window;
  if (event.type == CirculateNotify) moved = event.xcirculate.window;
  const bool ours = moved == mark_owner_ || moved == screen_->window() ||
                    (covers_ != nullptr && covers_->Covers(moved));
  if (moved != None && !ours) raise_due_ = true;
  return true;
}

std::optional<std::int64_t> X11Toolkit::RaiseDeadline() const {
  if (!raise_due_) return std::nullopt;
  return last_raise_ + deadlines_.period();
}

// Once a frame at most: another program that keeps itself on top the same
// way must not turn the two into a busy loop.
void X11Toolkit::RaiseIfDue() {
  if (!raise_due_ || screen_ == nullptr || screen_->window() == None) return;
  const std::int64_t now = Now();
  if (now < *RaiseDeadline()) return;
  raise_due_ = false;
  last_raise_ = now;
  Display* display = connection_.display();
  if (covers_ != nullptr) {
    for (Window cover : covers_->windows()) XRaiseWindow(display, cover);
  }
  XRaiseWindow(display, screen_->window());
  XFlush(display);
}

PixelRect X11Toolkit::OuterRect(WindowHandle pane) const {
  Display* display = connection_.display();
  XWindowAttributes attributes{};
  const Window window = ToWindow(pane);
  if (pane == 0 || XGetWindowAttributes(display, window, &attributes) == 0) return {};
  int x = 0;
  int y = 0;
  Window child = None;
  XTranslateCoordinates(display, window, connection_.root(), -attributes.border_width,
                        -attributes.border_width, &x, &y, &child);
  const int border = 2 * attributes.border_width;
  return {x, y, x + attributes.width + border, y + attributes.height + border};
}

// The preview lives in the pane and learns of the pane's end. The server
// answers a reparenting later: the tree read after a sync tells.
bool X11Toolkit::ParentInto(WindowHandle pane) {
  if (pane == 0 || screen_ == nullptr || screen_->window() == None) return false;
  Display* display = connection_.display();
  const Window child = screen_->window();
  XReparentWindow(display, child, ToWindow(pane), 0, 0);
  XSync(display, False);
  Window root = None;
  Window now_parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  const bool asked = XQueryTree(display, child, &root, &now_parent, &children, &count);
  if (children != nullptr) XFree(children);
  if (!asked || now_parent != ToWindow(pane)) return false;
  pane_ = ToWindow(pane);
  XSelectInput(display, pane_, StructureNotifyMask);
  EndIfGone(pane_);
  PixelBox place = screen_->place();
  place.x = place.y = 0;
  screen_->MoveResize(place);
  return true;
}

// X has no message-only windows; an input-only one is as unfit a pane,
// since it cannot hold a window that draws.
WindowFacts X11Toolkit::DescribePane(WindowHandle handle) const {
  WindowFacts facts;
  Display* display = connection_.display();
  XWindowAttributes attributes{};
  if (handle == 0 || XGetWindowAttributes(display, ToWindow(handle), &attributes) == 0) {
    return facts;
  }
  facts.exists = true;
  facts.desktop = ToWindow(handle) == connection_.root();
  facts.message_only = attributes.c_class == InputOnly;
  facts.own_process = IsOurs(ToWindow(handle));
  facts.visible = attributes.map_state == IsViewable;
  facts.rect = OuterRect(handle);
  return facts;
}

// X windows carry no owning process: ours are the race window, what lies
// inside it, and the mark's owner.
bool X11Toolkit::IsOurs(Window window) const {
  if (window == mark_owner_ && window != None) return true;
  const Window race = screen_ != nullptr ? screen_->window() : None;
  Display* display = connection_.display();
  while (window != None && window != connection_.root()) {
    if (window == race) return true;
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) return false;
    if (children != nullptr) XFree(children);
    window = parent;
  }
  return false;
}

// One mark per X screen. Hosted, the host decides what runs where (the
// saver daemon may run one instance per monitor), so no mark is kept.
Atom X11Toolkit::FullScreenMarkAtom() const {
  const std::string name = "_KORVIX_FULL_SCREEN_S" + std::to_string(connection_.screen());
  return XInternAtom(connection_.display(), name.c_str(), False);
}

// The server is held while the owner is read and set, so two starts racing
// each other cannot both take the mark.
bool X11Toolkit::ClaimFullScreen() {
  if (options_.hosted()) return true;
  Display* display = connection_.display();
  const Atom mark = FullScreenMarkAtom();
  if (mark_owner_ == None) {
    mark_owner_ = XCreateWindow(display, connection_.root(), -1, -1, 1, 1, 0, CopyFromParent,
                                InputOnly, CopyFromParent, 0, nullptr);
  }
  XGrabServer(display);
  const bool free = XGetSelectionOwner(display, mark) == None;
  if (free) XSetSelectionOwner(display, mark, mark_owner_, CurrentTime);
  XUngrabServer(display);
  XSync(display, False);
  return free && XGetSelectionOwner(display, mark) == mark_owner_;
}

// X windows carry no title another start could be sure of: a running
// full-screen saver shows by the mark it holds, hosted starts included
// (they never take it themselves).
bool X11Toolkit::FullScreenSaverRunning(std::string_view) const {
  return XGetSelectionOwner(connection_.display(), FullScreenMarkAtom()) != None;
}

// X has no display-properties window of a screen-saver host: xscreensaver
// hands its window over on the command line instead.
bool X11Toolkit::HostWindowExists(std::string_view) const { return false; }

void X11Toolkit::RaiseHostWindow(std::string_view) {}

// From the picture's pixmap on the server onto the window, clipped by its
// controls.
void X11Toolkit::DrawPicture(ControlId picture, std::int32_t x, std::int32_t y) {
  const PictureBox* box = screen_ != nullptr ? screen_->Picture(picture) : nullptr;
  if (box == nullptr || box->pixmap == None || box->width <= 0 || box->height <= 0) return;
  if (screen_->window() == None || blit_gc_ == nullptr) return;
  XCopyArea(connection_.display(), box->pixmap, screen_->window(), blit_gc_, 0, 0,
            static_cast<unsigned>(box->width), static_cast<unsigned>(box->height), x, y);
}

}  // namespace korvix::x11
