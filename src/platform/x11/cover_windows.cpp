/*
 * Keeps a list of cover windows and turns their X events into input for the shared normaliser.
 * Lay() replaces the whole set and records the origin that Handle() later subtracts from pointer
 * positions. The list also decides ownership: an event whose window is not on it is left to the
 * caller.
 */
#include "platform/x11/cover_windows.h"

#include <X11/Xutil.h>

#include <algorithm>

#include "platform/x11/input_events.h"

namespace korvix::x11 {

CoverWindows::CoverWindows(const DisplayConnection& connection, const PixelFormat& format,
                           InputNormaliser& input)
    : connection_(connection), format_(format), input_(input) {}

CoverWindows::~CoverWindows() {
  for (Window window : windows_) XDestroyWindow(connection_.display(), window);
}

// Laid out afresh each time: a display change may move, add or drop any.
void CoverWindows::Lay(const std::vector<PixelBox>& places, int origin_x, int origin_y,
                       Cursor cursor) {
  Display* display = connection_.display();
  origin_x_ = origin_x;
  origin_y_ = origin_y;
  // The old ids leave the list before their DestroyNotify events can be handled; otherwise a new
  // layout would report itself as a closed window.
  std::vector<Window> gone;
  gone.swap(windows_);
  for (Window window : gone) XDestroyWindow(display, window);
  for (const PixelBox& place : places) windows_.push_back(Create(place, cursor));
}

Window CoverWindows::Create(const PixelBox& place, Cursor cursor) const {
  Display* display = connection_.display();
  XSetWindowAttributes attributes{};
  attributes.background_pixel = format_.Pack(0x000000);
  // Border pixel and colormap are both given because X refuses a window whose depth or visual
  // differs from its parent's without them.
  attributes.border_pixel = 0;
  attributes.colormap = format_.colormap;
  // Keeps the window manager from moving, framing or restacking the cover.
  attributes.override_redirect = True;
  attributes.cursor = cursor;
  attributes.event_mask = KeyPressMask | ButtonPressMask | PointerMotionMask | StructureNotifyMask |
                          VisibilityChangeMask;
  // X rejects a zero width or height, and a negative one would turn huge in the cast, so both are
  // raised to at least 1 first.
  const Window window = XCreateWindow(
      display, connection_.root(), place.x, place.y,
      static_cast<unsigned>(std::max(1, place.width)),
      static_cast<unsigned>(std::max(1, place.height)), 0, format_.depth, InputOutput,
      format_.visual,
      CWBackPixel | CWBorderPixel | CWColormap | CWOverrideRedirect | CWCursor | CWEventMask,
      &attributes);
  XClassHint class_hint{const_cast<char*>("korvix"), const_cast<char*>("KorvixCover")};
  XSetClassHint(display, window, &class_hint);
  XMapRaised(display, window);
  return window;
}

bool CoverWindows::Covers(Window window) const {
  return std::find(windows_.begin(), windows_.end(), window) != windows_.end();
}

bool CoverWindows::Handle(const XEvent& event) {
  if (!Covers(event.xany.window)) return false;
  switch (event.type) {
    case KeyPress:
      input_.Handle(KeyDownOf(event.xkey));
      break;
    case ButtonPress:
      input_.Handle(ButtonEventOf(event.xbutton, true));
      break;
    // With the origin at 1920, a root x of 2500 becomes 580; a cover left of the origin gives
    // negative values.
    case MotionNotify:
      input_.Handle(
          CoverPointerMoveOf(event.xmotion.x_root - origin_x_, event.xmotion.y_root - origin_y_));
      break;
    case DestroyNotify:
      // Closed from outside: ours are taken off the list before they go.
      std::erase(windows_, event.xdestroywindow.window);
      input_.Handle(WindowClosedEvent());
      break;
  }
  // Events without a case, such as visibility changes, still count as handled.
  return true;
}

}  // namespace korvix::x11
