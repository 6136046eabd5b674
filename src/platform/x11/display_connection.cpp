#include "platform/x11/display_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <sys/socket.h>

namespace korvix::x11 {
namespace {

// Xlib's own handler ends the process on any error. Requests to a window
// that its owner has just destroyed fail as a matter of course here: the
// DestroyNotify that follows ends the saver in order. Holds no state.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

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
  XSetErrorHandler(IgnoreError);
  return std::unique_ptr<DisplayConnection>(new DisplayConnection(display));
}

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

DisplayConnection::~DisplayConnection() { XCloseDisplay(display_); }

void DisplayConnection::SetName(Window window, std::string_view name) const {
  SetUtf8Property(window, net_wm_name_, name);
  std::string text(name);
  char* list[] = {text.data()};
  XTextProperty property{};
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
  return window != None && XGetWindowAttributes(display_, window, &attributes) != 0;
}

}  // namespace korvix::x11
