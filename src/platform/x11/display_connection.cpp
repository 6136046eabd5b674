/*
 * Owns the Xlib display, the atoms used with it, and the text properties read and written through
 * it. Open() is the way in: it connects, files the new object in Xlib's context table and installs
 * the error handler, which finds the object there again. From then on a failed request is counted
 * instead of ending the process, so callers learn of failures from return values and from the
 * counts.
 */
#include "platform/x11/display_connection.h"

#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <sys/socket.h>

namespace korvix::x11 {
namespace {

// Xlib's handler has no argument of ours: the connection is found by the
// display's root window in Xlib's context table, under a fixed name.
XContext ErrorsContext() { return XStringToContext("korvix-errors"); }

// Looks at the socket's own address family, so a TCP connection to the same machine is not a Unix
// socket, nor is one whose address cannot be read.
bool IsUnixSocket(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof(address);
  return getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
         address.ss_family == AF_UNIX;
}

}  // namespace

std::unique_ptr<DisplayConnection> DisplayConnection::Open(const std::string& name) {
  Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  if (display == nullptr) return nullptr;
  std::unique_ptr<DisplayConnection> connection(new DisplayConnection(display));
  XSaveContext(display, DefaultRootWindow(display), ErrorsContext(),
               reinterpret_cast<XPointer>(connection.get()));
  // Xlib's own handler ends the process on any error.
  XSetErrorHandler(&DisplayConnection::OnError);
  return connection;
}

int DisplayConnection::OnError(Display* display, XErrorEvent* error) {
  XPointer found = nullptr;
  // XFindContext returns 0 when it finds the entry. Errors on a display without one are dropped.
  if (XFindContext(display, DefaultRootWindow(display), ErrorsContext(), &found) == 0) {
    reinterpret_cast<DisplayConnection*>(found)->errors_.Count(*error, ServerErrors::Clock::now());
  }
  return 0;
}

void ServerErrors::Count(const XErrorEvent& error, Clock::time_point now) {
  ++total_;
  last_code_ = error.error_code;
  // The count starts over only when an error arrives a second or more after the period began: with
  // a start at 0 s, errors at 0.4 and 0.9 s add up, and one at 1.2 s begins again at 1.
  if (now - second_start_ >= std::chrono::seconds(1)) {
    second_start_ = now;
    in_second_ = 0;
  }
  ++in_second_;
}

std::string DisplayConnection::ErrorName(unsigned char code) const {
  char text[80] = {};
  XGetErrorText(display_, code, text, sizeof(text));
  return text;
}

// root_ is computed from screen_, so the class must declare screen_ first. The atoms are created
// if the server lacks them.
DisplayConnection::DisplayConnection(Display* display)
    : display_(display),
      screen_(DefaultScreen(display)),
      root_(RootWindow(display, screen_)),
      local_(IsUnixSocket(ConnectionNumber(display))),
      utf8_string_(XInternAtom(display, "UTF8_STRING", False)),
      net_wm_name_(XInternAtom(display, "_NET_WM_NAME", False)),
      wm_protocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
      wm_delete_window_(XInternAtom(display, "WM_DELETE_WINDOW", False)),
      rows_(XInternAtom(display, "_KORVIX_ROWS", False)) {}

DisplayConnection::~DisplayConnection() {
  // Must precede closing, as the table belongs to the display; an error reported during the close
  // then finds no entry instead of a dying object.
  XDeleteContext(display_, root_, ErrorsContext());
  XCloseDisplay(display_);
}

void DisplayConnection::SetName(Window window, std::string_view name) const {
  SetUtf8Property(window, net_wm_name_, name);
  std::string text(name);
  char* list[] = {text.data()};
  XTextProperty property{};
  // Negative results are failures; a positive one counts characters that could not be converted,
  // and the property is still usable.
  if (Xutf8TextListToTextProperty(display_, list, 1, XUTF8StringStyle, &property) >= Success) {
    XSetWMName(display_, window, &property);
    XFree(property.value);
  }
}

std::string DisplayConnection::Name(Window window) const {
  std::string name = Utf8Property(window, net_wm_name_);
  if (!name.empty()) return name;
  XTextProperty property{};
  if (XGetWMName(display_, window, &property) == 0 || property.value == nullptr) return {};
  // The fallback's bytes are taken by length and not converted from their encoding.
  name.assign(reinterpret_cast<const char*>(property.value), property.nitems);
  XFree(property.value);
  return name;
}

void DisplayConnection::SetUtf8Property(Window window, Atom property,
                                        std::string_view value) const {
  XChangeProperty(display_, window, property, utf8_string_, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(value.data()),
                  static_cast<int>(value.size()));
}

std::string DisplayConnection::Utf8Property(Window window, Atom property) const {
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // The length is in units of 32 bits, so this reads up to 4 MiB. A property of another type comes
  // back with a count of 0 and gives an empty string.
  const int status = XGetWindowProperty(display_, window, property, 0, 1 << 20, False, utf8_string_,
                                        &type, &format, &count, &remaining, &data);
  std::string value;
  if (status == Success && data != nullptr && format == 8) {
    value.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return value;
}

bool DisplayConnection::Exists(Window window) const {
  XWindowAttributes attributes;
  // Asks the server, which costs a round trip. For a window that is gone, the resulting error is
  // added to the error counts.
  return window != None && XGetWindowAttributes(display_, window, &attributes) != 0;
}

}  // namespace korvix::x11
