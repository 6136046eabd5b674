/*
 * Builds the race window and its child controls from a design in twips, then keeps them placed,
 * shown and drawn in pixels. Create comes first: it stores the format and default font that each
 * control is made with. The map of controls owns the text windows and pixmaps, while the vectors
 * beside it are quick lookups into the same objects. Handle takes X events, redraws exposed texts
 * itself and passes keys, buttons, motion and closing to the input normaliser.
 */
#include "platform/x11/race_screen.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>

#include "platform/x11/input_events.h"

namespace korvix::x11 {
namespace {

// Rounds to the nearest pixel, halves away from zero: 22 twips give 1 pixel, 23 give 2.
int Pixels(float twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

// 0x00BBGGRR, the design's colour order, to 0x00RRGGBB.
std::uint32_t Rgb(Colour colour) {
  // For example 0x00112233 becomes 0x00332211: the outer bytes change places and green stays.
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// Pictures do not get this far, since CreateControl returns before it asks; whatever is neither
// list nor button is drawn as a label.
TextKind KindOf(ControlKind kind) {
  return kind == ControlKind::kList     ? TextKind::kList
         : kind == ControlKind::kButton ? TextKind::kButton
                                        : TextKind::kLabel;
}

}  // namespace

// Each number is rounded on its own, so a right edge can differ by a pixel from the rounded sum:
// left 7 and width 7 both give 0, though 14 twips would give 1.
PixelBox ToPixels(const TwipRect& place) {
  return {Pixels(place.left), Pixels(place.top), Pixels(place.width), Pixels(place.height)};
}

TwipRect ToTwips(const PixelBox& place) {
  return {place.x * kTwipsPerPixel, place.y * kTwipsPerPixel, place.width * kTwipsPerPixel,
          place.height * kTwipsPerPixel};
}

RaceScreen::RaceScreen(const DisplayConnection& connection, FontCache& fonts,
                       const PixmapUploader& uploader, InputNormaliser& input)
    : connection_(connection), fonts_(fonts), uploader_(uploader), input_(input) {}

RaceScreen::~RaceScreen() {
  Display* display = connection_.display();
  // These point into text windows owned by controls_, so they go before their targets do.
  texts_.clear();
  text_by_id_.clear();
  for (auto& [id, control] : controls_) {
    // Each TextWindow destroys its own X window, so it must go while the parent still stands;
    // destroying the parent first would take the children with it and leave stale ids. Picture
    // windows are left to the parent, but pixmaps are no window's children and need freeing here.
    control.text.reset();
    if (control.picture.pixmap != None) XFreePixmap(display, control.picture.pixmap);
  }
  if (window_ != None) XDestroyWindow(display, window_);
}

void RaceScreen::Create(const WindowDesign& design, const RaceScreenSetup& setup) {
  Display* display = connection_.display();
  // The format and font are set before any control is made, as CreateControl and CreatePicture
  // read them. The window is left unmapped here.
  format_ = setup.format;
  window_font_ = design.font;
  place_ = {0, 0, Pixels(design.client.width), Pixels(design.client.height)};
  XSetWindowAttributes attributes{};
  attributes.background_pixel = format_.Pack(Rgb(design.back));
  // Border and colormap are given outright because X refuses a window whose visual or depth
  // differs from its parent's when these are inherited.
  attributes.border_pixel = 0;
  attributes.colormap = format_.colormap;
  attributes.override_redirect = setup.override_redirect ? True : False;
  attributes.event_mask = ExposureMask | StructureNotifyMask | VisibilityChangeMask;
  // Input events not selected here pass up to the parent window, which is how a host gets them.
  if (setup.takes_input) {
    attributes.event_mask |= KeyPressMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  }
  window_ = XCreateWindow(
      display, setup.parent, 0, 0, static_cast<unsigned>(place_.width),
      static_cast<unsigned>(place_.height), 0, format_.depth, InputOutput, format_.visual,
      CWBackPixel | CWBorderPixel | CWColormap | CWOverrideRedirect | CWEventMask, &attributes);
  XClassHint class_hint{const_cast<char*>("korvix"), const_cast<char*>("Korvix")};
  XSetClassHint(display, window_, &class_hint);
  connection_.SetName(window_, design.caption);
  for (const ControlDesign& control : design.controls) CreateControl(control);
}

void RaceScreen::CreateControl(const ControlDesign& design) {
  Control& control = controls_[design.id];
  control.design = design;
  control.font = design.has_font ? design.font : window_font_;
  control.visible = design.visible;
  if (design.kind == ControlKind::kPicture) {
    CreatePicture(control);
    return;
  }
  control.text = std::make_unique<TextWindow>(
      connection_, format_, window_, KindOf(design.kind), ToPixels(design.place),
      TextColours{Rgb(design.fore), Rgb(design.back)}, fonts_.Open(control.font));
  control.text->SetText(design.text);
  control.text->SetVisible(design.visible);
  texts_.push_back(control.text.get());
  // A control with a negative id is still drawn through texts_, but Text cannot find it.
  if (design.id >= 0) {
    // Grows only, and leaves null in the gaps: with 3 slots, id 5 makes 6 and slots 3 and 4 stay
    // null until their ids come.
    text_by_id_.resize(std::max(text_by_id_.size(), static_cast<std::size_t>(design.id) + 1));
    text_by_id_[static_cast<std::size_t>(design.id)] = control.text.get();
  }
}

// The picture is the box's background: the server draws it on every expose.
void RaceScreen::CreatePicture(Control& control) {
  Display* display = connection_.display();
  const RgbImage image = common::EmbeddedPicture(control.design.picture, control.design.sprite);
  PictureBox& box = control.picture;
  // The size comes from the picture itself; the design's place gives only the corner. An empty
  // picture yields no pixmap and a size of 0, which the window raises to 1 because X refuses a
  // window without extent.
  box.pixmap = uploader_.Upload(window_, format_, image);
  box.width = image.width;
  box.height = image.height;
  const PixelBox at = ToPixels(control.design.place);
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = box.pixmap;
  attributes.colormap = format_.colormap;
  box.window =
      XCreateWindow(display, window_, at.x, at.y, static_cast<unsigned>(std::max(1, box.width)),
                    static_cast<unsigned>(std::max(1, box.height)), 0, format_.depth, InputOutput,
                    format_.visual, CWBackPixmap | CWColormap, &attributes);
  XClassHint class_hint{const_cast<char*>("KorvixPicture"), const_cast<char*>("KorvixPicture")};
  XSetClassHint(display, box.window, &class_hint);
  if (control.visible) XMapWindow(display, box.window);
  if (control.design.id < 0) return;
  const auto index = static_cast<std::size_t>(control.design.id);
  picture_by_id_.resize(std::max(picture_by_id_.size(), index + 1));
  // Copied last, once window and pixmap are set. The copy holds ids only; the pixmap is freed
  // once, through controls_.
  picture_by_id_[index] = box;
}

void RaceScreen::MoveResize(const PixelBox& place) {
  // Keeps the size asked for, even 0, while the X window gets at least 1 by 1.
  place_ = place;
  XMoveResizeWindow(connection_.display(), window_, place.x, place.y,
                    static_cast<unsigned>(std::max(1, place.width)),
                    static_cast<unsigned>(std::max(1, place.height)));
}

RaceScreen::Control* RaceScreen::Find(ControlId id) {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : &found->second;
}

const RaceScreen::Control* RaceScreen::Find(ControlId id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : &found->second;
}

TextWindow* RaceScreen::Text(ControlId id) const {
  const auto at = static_cast<std::size_t>(id);
  // A negative id turns into a huge index in the cast, but the sign test rejects it before the
  // index is used.
  return id >= 0 && at < text_by_id_.size() ? text_by_id_[at] : nullptr;
}

const PictureBox* RaceScreen::Picture(ControlId id) const {
  const auto at = static_cast<std::size_t>(id);
  // A slot without a window is a gap left by growing the vector, not a picture.
  return id >= 0 && at < picture_by_id_.size() && picture_by_id_[at].window != None
             ? &picture_by_id_[at]
             : nullptr;
}

PixelBox RaceScreen::ControlPlace(ControlId id) const {
  const Control* control = Find(id);
  if (control == nullptr) return {};
  // A text window keeps its own place up to date; for texts the design's place is only where they
  // started.
  if (control->text != nullptr) return control->text->place();
  const PixelBox at = ToPixels(control->design.place);
  return {at.x, at.y, control->picture.width, control->picture.height};
}

void RaceScreen::SetControlPlace(ControlId id, const PixelBox& place) {
  Control* control = Find(id);
  if (control == nullptr) return;
  if (control->text != nullptr) {
    control->text->MoveResize(place);
  } else {
    // Stored in twips so that ControlPlace reads it back: x = 10 becomes 150 and again 10. Only
    // the corner moves; a picture's width and height are ignored.
    control->design.place = ToTwips(place);
    XMoveWindow(connection_.display(), control->picture.window, place.x, place.y);
  }
}

void RaceScreen::SetControlVisible(ControlId id, bool visible) {
  Control* control = Find(id);
  if (control == nullptr) return;
  // Records what was asked for, so ControlVisible can say true while the race window itself is
  // unmapped.
  control->visible = visible;
  if (control->text != nullptr) {
    control->text->SetVisible(visible);
  } else if (visible) {
    XMapWindow(connection_.display(), control->picture.window);
  } else {
    XUnmapWindow(connection_.display(), control->picture.window);
  }
}

bool RaceScreen::ControlVisible(ControlId id) const {
  const Control* control = Find(id);
  return control != nullptr && control->visible;
}

void RaceScreen::SetFontSize(ControlId id, float points) {
  Control* control = Find(id);
  if (control == nullptr || control->text == nullptr) return;
  // Only the size changes; the rest of the control's font design is kept for the next lookup.
  control->font.points = points;
  control->text->SetFont(fonts_.Open(control->font));
}

void RaceScreen::DrawChangedTexts(bool settle_names) {
  for (TextWindow* text : texts_) {
    text->DrawIfChanged();
    // DrawIfChanged may hold a name back for up to 250 ms after the last one; this publishes it
    // without waiting.
    if (settle_names) text->PublishName(true);
  }
}

void RaceScreen::Repaint() {
  if (window_ == None) return;
  // Clearing the parent leaves its child windows as they are, so each is drawn again below. Hidden
  // texts need no test, as DrawNow returns early for them.
  XClearWindow(connection_.display(), window_);
  for (auto& [id, control] : controls_) {
    if (control.text != nullptr) control.text->DrawNow();
    if (control.picture.window != None && control.visible) {
      XClearWindow(connection_.display(), control.picture.window);
    }
  }
}

bool RaceScreen::Handle(const XEvent& event) {
  if (window_ == None) return false;
  if (event.xany.window != window_) {
    // An expose of a text control: its text again. The race's own drawing
    // is not kept and not redrawn.
    for (auto& [id, control] : controls_) {
      if (control.text != nullptr && control.text->window() == event.xany.window) {
        // A count of 0 marks the last expose of a series, so several uncovered parts cost one
        // redraw. Other events of a text control are claimed without action.
        if (event.type == Expose && event.xexpose.count == 0) control.text->DrawNow();
        return true;
      }
    }
    return false;
  }
  switch (event.type) {
    case KeyPress:
      OnKeyPress(event.xkey);
      break;
    case ButtonPress:
      OnButtonPress(event.xbutton);
      break;
    case ButtonRelease:
      OnButtonRelease(event.xbutton);
      break;
    case MotionNotify:
      // Pointer positions go on in twips, the design's unit: pixel 100 becomes 1500.
      input_.Handle(PointerMoveOf(static_cast<float>(event.xmotion.x) * kTwipsPerPixel,
                                  static_cast<float>(event.xmotion.y) * kTwipsPerPixel));
      break;
    case DestroyNotify:
      // Cleared before the event goes on, so whoever handles it already sees no window, and the
      // destructor does not destroy it a second time.
      window_ = None;
      input_.Handle(WindowClosedEvent());
      break;
  }
  // Kinds without a case above, such as a plain expose of the race window, still count as this
  // window's.
  return true;
}

void RaceScreen::OnKeyPress(XKeyEvent key) { input_.Handle(KeyDownOf(key)); }

void RaceScreen::OnButtonPress(const XButtonEvent& button) {
  input_.Handle(ButtonEventOf(button, true));
}

void RaceScreen::OnButtonRelease(const XButtonEvent& button) {
  input_.Handle(ButtonEventOf(button, false));
}

}  // namespace korvix::x11
