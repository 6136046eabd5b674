// Reads the X server's windows for the native end-to-end tests and prints
// one JSON line: every window under the root with its name, class, place,
// state and, for a list, its rows. "grab" tells whether another client
// holds the keyboard; "close ID" asks window ID to close, as a window
// manager's close box does; "cursor" counts the pixels of the cursor shown.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../json_string.h"

namespace {

using e2e::JsonString;

std::string Utf8Property(Display* display, Window window, const char* name, bool* found) {
  const Atom property = XInternAtom(display, name, True);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  *found = false;
  if (property == None) return {};
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  std::string value;
  if (XGetWindowProperty(display, window, property, 0, 1 << 20, False, utf8, &type, &format, &count,
                         &remaining, &data) == Success &&
      type == utf8) {
    *found = true;
    value.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  return value;
}

std::string Name(Display* display, Window window) {
  bool found = false;
  std::string name = Utf8Property(display, window, "_NET_WM_NAME", &found);
  if (found) return name;
  XTextProperty text{};
  if (XGetWMName(display, window, &text) != 0 && text.value != nullptr) {
    name.assign(reinterpret_cast<const char*>(text.value), text.nitems);
    XFree(text.value);
  }
  return name;
}

std::string RowsJson(Display* display, Window window) {
  bool found = false;
  const std::string rows = Utf8Property(display, window, "_KORVIX_ROWS", &found);
  if (!found) return "null";
  std::string out = "[";
  std::size_t start = 0;
  for (std::size_t end = rows.find('\n'); end != std::string::npos; end = rows.find('\n', start)) {
    if (out.size() > 1) out += ',';
    out += JsonString(rows.substr(start, end - start));
    start = end + 1;
  }
  return out + "]";
}

std::string WindowJson(Display* display, Window window, Window root) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0) return {};
  int x = 0;
  int y = 0;
  Window child = None;
  XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
  XClassHint hint{};
  std::string class_name;
  if (XGetClassHint(display, window, &hint) != 0) {
    class_name = hint.res_class != nullptr ? hint.res_class : "";
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
  }
  std::string out =
      "{\"id\":" + std::to_string(window) + ",\"name\":" + JsonString(Name(display, window)) +
      ",\"class\":" + JsonString(class_name) + ",\"pos\":[" + std::to_string(attributes.x) + "," +
      std::to_string(attributes.y) + "," + std::to_string(attributes.x + attributes.width) + "," +
      std::to_string(attributes.y + attributes.height) + "],\"screen_pos\":[" + std::to_string(x) +
      "," + std::to_string(y) +
      "],\"mapped\":" + (attributes.map_state != IsUnmapped ? "true" : "false") +
      ",\"viewable\":" + (attributes.map_state == IsViewable ? "true" : "false") +
      ",\"override_redirect\":" + (attributes.override_redirect ? "true" : "false") +
      ",\"rows\":" + RowsJson(display, window) + ",\"children\":[";
  Window root_return = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, window, &root_return, &parent, &children, &count) != 0) {
    bool first = true;
    for (unsigned int i = 0; i < count; ++i) {
      const std::string child_json = WindowJson(display, children[i], root);
      if (child_json.empty()) continue;
      out += (first ? "" : ",") + child_json;
      first = false;
    }
    if (children != nullptr) XFree(children);
  }
  return out + "]}";
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::puts("{\"error\":\"no display\"}");
    return 1;
  }
  XSetErrorHandler(IgnoreErrors);
  const Window root = DefaultRootWindow(display);
  if (argc > 2 && std::strcmp(argv[1], "close") == 0) {
    // What a window manager sends for the close box.
    const Window window = std::strtoul(argv[2], nullptr, 0);
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &message);
    XSync(display, False);
    std::printf("{\"sent\":%s}\n", sent != 0 ? "true" : "false");
  } else if (argc > 1 && std::strcmp(argv[1], "cursor") == 0) {
    // The cursor as the server shows it now; a hidden one has no pixel.
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    int shown = 0;
    if (cursor != nullptr) {
      for (int i = 0; i < cursor->width * cursor->height; ++i)
        shown += (cursor->pixels[i] >> 24) != 0;
    }
    std::printf("{\"cursor_pixels\":%d}\n", shown);
    if (cursor != nullptr) XFree(cursor);
  } else if (argc > 1 && std::strcmp(argv[1], "grab") == 0) {
    const int status =
        XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    if (status == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
    std::printf("{\"keyboard_taken\":%s}\n", status == AlreadyGrabbed ? "true" : "false");
  } else {
    std::printf("{\"root\":%s}\n", WindowJson(display, root, root).c_str());
  }
  XCloseDisplay(display);
  return 0;
}
