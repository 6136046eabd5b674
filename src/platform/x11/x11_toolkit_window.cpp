// The race window, its controls and the system calls.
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

void X11Toolkit::SetWindowVisible(bool visible) {
  if (screen_ == nullptr) return;
  if (visible) {
    XMapWindow(connection_.display(), screen_->window());
  } else {
    XUnmapWindow(connection_.display(), screen_->window());
  }
}

// Drawn on the root window, the race stays below every other window.
void X11Toolkit::ShowWindow() {
  if (screen_ == nullptr) return;
  if (options_.placement == Placement::kRootWindow) {
    XMapWindow(connection_.display(), screen_->window());
    XLowerWindow(connection_.display(), screen_->window());
  } else {
    XMapRaised(connection_.display(), screen_->window());
  }
  screen_->DrawChangedTexts();
  XFlush(connection_.display());
}

WindowHandle X11Toolkit::Handle() const {
  return screen_ != nullptr ? static_cast<WindowHandle>(screen_->window()) : 0;
}

// The window itself: the blits draw on it, clipped by its controls.
SurfaceHandle X11Toolkit::Surface() const { return Handle(); }

void X11Toolkit::Repaint() {
  if (screen_ == nullptr) return;
  screen_->Repaint();
  XFlush(connection_.display());
}

void X11Toolkit::SetText(ControlId control, std::string_view text) {
  if (TextWindow* window = TextControl(control)) window->SetText(text);
}

void X11Toolkit::SetFontSize(ControlId control, float points) {
  if (screen_ != nullptr) screen_->SetFontSize(control, points);
}

void X11Toolkit::SetControlPlacement(ControlId control, const TwipRect& place) {
  if (screen_ != nullptr) screen_->SetControlPlace(control, ToPixels(place));
}

void X11Toolkit::SetControlVisible(ControlId control, bool visible) {
  if (screen_ != nullptr) screen_->SetControlVisible(control, visible);
}

void X11Toolkit::ListClear(ControlId list) {
  if (TextWindow* window = TextControl(list)) window->ClearRows();
}

void X11Toolkit::ListAppend(ControlId list, std::string_view row) {
  if (TextWindow* window = TextControl(list)) window->AppendRow(row);
}

void X11Toolkit::ListInsert(ControlId list, int index, std::string_view row) {
  if (TextWindow* window = TextControl(list)) window->InsertRow(index, row);
}

void X11Toolkit::ListRemove(ControlId list, int index) {
  if (TextWindow* window = TextControl(list)) window->RemoveRow(index);
}

// A pixmap on the server, filled once at start.
SurfaceHandle X11Toolkit::PictureSurface(ControlId picture) const {
  const PictureBox* box = screen_ != nullptr ? screen_->Picture(picture) : nullptr;
  return box != nullptr ? static_cast<SurfaceHandle>(box->pixmap) : 0;
}

PixelSize X11Toolkit::PicturePixelSize(ControlId picture) const {
  const PictureBox* box = screen_ != nullptr ? screen_->Picture(picture) : nullptr;
  return box != nullptr ? PixelSize{box->width, box->height} : PixelSize{};
}

// Top-level windows are the root's children; each is asked for its name.
WindowHandle X11Toolkit::FindTopLevelWindow(std::string_view title) const {
  Display* display = connection_.display();
  Window root_return = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, connection_.root(), &root_return, &parent, &children, &count) == 0) {
    return 0;
  }
  WindowHandle found = 0;
  for (unsigned int i = 0; i < count && found == 0; ++i) {
    if (connection_.Name(children[i]) == title) found = static_cast<WindowHandle>(children[i]);
  }
  if (children != nullptr) XFree(children);
  return found;
}

bool X11Toolkit::IsWindow(WindowHandle window) const {
  return window != 0 && connection_.Exists(ToWindow(window));
}

// Hosted, the pointer over the host's window is the host's business.
int X11Toolkit::ShowCursor(bool show) {
  cursor_count_ += show ? 1 : -1;
  ApplyCursor();
  return cursor_count_;
}

void X11Toolkit::ApplyCursor() {
  if (screen_ == nullptr || screen_->window() == None || options_.hosted()) return;
  Display* display = connection_.display();
  if (cursor_count_ < 0) {
    XDefineCursor(display, screen_->window(), blank_cursor_);
  } else {
    XUndefineCursor(display, screen_->window());
  }
}

// Our windows bypass the window manager, so on top means raised.
void X11Toolkit::SetTopmost(WindowHandle window) {
  if (window != 0 && !options_.hosted()) XRaiseWindow(connection_.display(), ToWindow(window));
}

void X11Toolkit::GetWindowRect(WindowHandle window, PixelRect& rect) const {
  Display* display = connection_.display();
  XWindowAttributes attributes{};
  if (window == 0 || XGetWindowAttributes(display, ToWindow(window), &attributes) == 0) return;
  int x = 0;
  int y = 0;
  Window child = None;
  XTranslateCoordinates(display, ToWindow(window), connection_.root(), -attributes.border_width,
                        -attributes.border_width, &x, &y, &child);
  const int border = 2 * attributes.border_width;
  rect = {x, y, x + attributes.width + border, y + attributes.height + border};
}

// The preview lives in the pane and learns of the pane's end. The server
// answers a reparenting later: the tree read after a sync tells.
bool X11Toolkit::SetParent(WindowHandle child, WindowHandle parent) {
  if (child == 0 || parent == 0) return false;
  Display* display = connection_.display();
  XReparentWindow(display, ToWindow(child), ToWindow(parent), 0, 0);
  XSync(display, False);
  Window root = None;
  Window now_parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  const bool asked = XQueryTree(display, ToWindow(child), &root, &now_parent, &children, &count);
  if (children != nullptr) XFree(children);
  if (!asked || now_parent != ToWindow(parent)) return false;
  if (screen_ != nullptr && ToWindow(child) == screen_->window()) {
    pane_ = ToWindow(parent);
    XSelectInput(display, pane_, StructureNotifyMask);
    EndIfGone(pane_);
    PixelBox place = screen_->place();
    place.x = place.y = 0;
    screen_->MoveResize(place);
  }
  return true;
}

// X has no message-only windows; an input-only one is as unfit a pane,
// since it cannot hold a window that draws.
WindowFacts X11Toolkit::DescribeWindow(WindowHandle handle) const {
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
bool X11Toolkit::ClaimFullScreenMark() {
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

bool X11Toolkit::FullScreenMarkHeld() const {
  if (options_.hosted()) return false;
  return XGetSelectionOwner(connection_.display(), FullScreenMarkAtom()) != None;
}

void X11Toolkit::BringWindowToTop(WindowHandle window) {
  if (window != 0) XRaiseWindow(connection_.display(), ToWindow(window));
}

void X11Toolkit::BitBlt(SurfaceHandle destination, std::int32_t x, std::int32_t y,
                        std::int32_t width, std::int32_t height, SurfaceHandle source) {
  if (width <= 0 || height <= 0 || destination == 0 || source == 0 || blit_gc_ == nullptr) return;
  XCopyArea(connection_.display(), static_cast<Drawable>(source),
            static_cast<Drawable>(destination), blit_gc_, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height), x, y);
}

std::uint32_t X11Toolkit::TickCount() const {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace korvix::x11
