/*
 * Builds a dialog from its design as one X window with child windows for the controls, then runs
 * it from the events passed to Handle(). Create() must come before Show(), which maps the window;
 * the focus is taken once the server reports it mapped. A click or key press ends in Press(),
 * which asks the dialog's handler whether the program should end. window_ is the state the rest
 * depends on: once it is None, the dialog is closed and Handle() claims no more events.
 */
#include "platform/x11/dialog_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <utility>

#include "platform/x11/race_screen.h"

namespace korvix::x11 {
namespace {

// The system's standard dialog colours: black text on button face.
constexpr std::uint32_t kSystemFace = 0xF0F0F0;
constexpr std::uint32_t kSystemText = 0x000000;

// Swaps the first and third bytes, as Colour keeps red lowest: 0x123456 becomes 0x563412. Anything
// above the low 24 bits is dropped.
std::uint32_t Rgb(Colour colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

TextColours ColoursOf(const ControlDesign& design) {
  if (design.system_colours) return {kSystemText, kSystemFace};
  return {Rgb(design.fore), Rgb(design.back)};
}

}  // namespace

DialogWindow::DialogWindow(const DisplayConnection& connection, FontCache& fonts,
                           const PixelFormat& format, DialogEvents& events,
                           std::function<void()> end)
    : connection_(connection),
      fonts_(fonts),
      format_(format),
      events_(events),
      end_(std::move(end)) {}

void DialogWindow::Press() {
  // Any other verdict leaves the window as it is. For kEndNow the window is taken down first, then
  // the program's end is called.
  if (events_.OnButtonClick() != Verdict::kEndNow) return;
  Close();
  end_();
}

DialogWindow::~DialogWindow() {
  // X destroys child windows along with their parent, so the objects that hold them are released
  // while the parent still exists.
  labels_.clear();
  button_.reset();
  if (window_ != None) XDestroyWindow(connection_.display(), window_);
}

void DialogWindow::Create(const WindowDesign& design) {
  Display* display = connection_.display();
  const PixelBox client = ToPixels(design.client);
  // Half of the space left over: a client 400 wide on a screen 1920 wide starts at 760.
  const int x = (DisplayWidth(display, connection_.screen()) - client.width) / 2;
  const int y = (DisplayHeight(display, connection_.screen()) - client.height) / 2;
  XSetWindowAttributes attributes{};
  attributes.background_pixel =
      format_.Pack(design.system_colours ? kSystemFace : Rgb(design.back));
  attributes.border_pixel = 0;
  attributes.colormap = format_.colormap;
  attributes.event_mask = KeyPressMask | StructureNotifyMask | ExposureMask;
  window_ = XCreateWindow(display, connection_.root(), x, y, static_cast<unsigned>(client.width),
                          static_cast<unsigned>(client.height), 0, format_.depth, InputOutput,
                          format_.visual, CWBackPixel | CWBorderPixel | CWColormap | CWEventMask,
                          &attributes);
  XClassHint class_hint{const_cast<char*>("korvix"), const_cast<char*>("Korvix")};
  XSetClassHint(display, window_, &class_hint);
  connection_.SetName(window_, design.caption);
  SetFixedSize(client.width, client.height);
  // Asks the window manager to send a message on closing; without this it may cut the whole X
  // connection instead.
  Atom protocols[] = {connection_.wm_delete_window()};
  XSetWMProtocols(display, window_, protocols, 1);
  const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
  const Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
  // Format 32 means an array of C longs to Xlib, even where those have 64 bits; an Atom is an
  // unsigned long, so its address can be passed directly.
  XChangeProperty(display, window_, type, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dialog), 1);
  // Controls come last because window_ is their parent.
  for (const ControlDesign& control : design.controls) CreateControl(control, design.font);
}

// Fixed size and place: no window manager offers to resize it.
void DialogWindow::SetFixedSize(int width, int height) {
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = PMinSize | PMaxSize | PPosition;
  // Equal minimum and maximum leave a single permitted size.
  hints->min_width = hints->max_width = width;
  hints->min_height = hints->max_height = height;
  XSetWMNormalHints(connection_.display(), window_, hints);
  XFree(hints);
}

void DialogWindow::CreateControl(const ControlDesign& design, const FontDesign& window_font) {
  const TextKind kind = design.kind == ControlKind::kButton ? TextKind::kButton : TextKind::kLabel;
  // Controls of any other kind are skipped, so the kind chosen above matters only for labels and
  // buttons.
  if (design.kind != ControlKind::kLabel && design.kind != ControlKind::kButton) return;
  XftFont* font = fonts_.Open(design.has_font ? design.font : window_font);
  PixelBox place = ToPixels(design.place);
  auto control = std::make_unique<TextWindow>(connection_, format_, window_, kind, place,
                                              ColoursOf(design), font);
  control->SetText(design.text);
  // Without a font there is nothing to measure with, and the label keeps its designed size.
  if (kind == TextKind::kLabel && design.auto_size && font != nullptr) {
    // Sized to its text, as an auto-sized label is.
    place.width = fonts_.Measure(font, design.text).width;
    place.height = fonts_.Measure(font, design.text).height;
    control->MoveResize(place);
  }
  control->SetVisible(design.visible);
  if (kind == TextKind::kButton) {
    // There is room for one button: a later one in the design replaces the earlier.
    button_ = std::move(control);
  } else {
    labels_.push_back(std::move(control));
  }
}

void DialogWindow::Show() {
  Display* display = connection_.display();
  XMapRaised(display, window_);
}

void DialogWindow::Close() {
  // A second call does nothing, so Press() may close a dialog that is already closed.
  if (window_ == None) return;
  labels_.clear();
  button_.reset();
  XDestroyWindow(connection_.display(), window_);
  window_ = None;
}

bool DialogWindow::IsButton(Window window) const {
  return button_ != nullptr && button_->window() == window;
}

bool DialogWindow::Handle(const XEvent& event) {
  // Events still queued when the dialog closed end here.
  if (window_ == None) return false;
  const Window target = event.xany.window;
  if (IsButton(target)) {
    // Exposures come in runs whose count falls to 0; drawing on the last one paints once per run.
    if (event.type == Expose && event.xexpose.count == 0) button_->DrawNow();
    if (event.type == ButtonPress && event.xbutton.button == Button1) button_pressed_ = true;
    // X keeps sending pointer events to the window where the button went down, so a release may
    // arrive with coordinates outside it. Letting go there cancels the click, as does a release
    // without a press before it.
    if (event.type == ButtonRelease && event.xbutton.button == Button1 && button_pressed_) {
      button_pressed_ = false;
      const bool inside = event.xbutton.x >= 0 && event.xbutton.y >= 0 &&
                          event.xbutton.x < button_->place().width &&
                          event.xbutton.y < button_->place().height;
      // Press() may destroy button_, so nothing after this line touches it.
      if (inside) Press();
    }
    return true;
  }
  for (const auto& label : labels_) {
    if (label->window() != target) continue;
    if (event.type == Expose && event.xexpose.count == 0) label->DrawNow();
    return true;
  }
  if (target != window_) return false;
  switch (event.type) {
    case MapNotify:
      // X refuses the focus to a window that is not yet viewable, which is why Show() does not set
      // it.
      XSetInputFocus(connection_.display(), window_, RevertToParent, CurrentTime);
      break;
    case KeyPress: {
      // The button has the focus: Enter and Space press it.
      const KeySym symbol = XLookupKeysym(const_cast<XKeyEvent*>(&event.xkey), 0);
      if (symbol == XK_Return || symbol == XK_KP_Enter || symbol == XK_space) {
        Press();
      }
      break;
    }
    case ClientMessage:
      // Closes without going through Press(), so neither the click handler nor end_ runs.
      if (static_cast<Atom>(event.xclient.data.l[0]) == connection_.wm_delete_window()) Close();
      break;
    case DestroyNotify:
      // The server has already destroyed the window; forgetting its id keeps the destructor from
      // destroying it again.
      window_ = None;
      break;
  }
  return true;
}

}  // namespace korvix::x11
