// Reads the X server's windows for the native end-to-end tests and prints
// one JSON line: every window under the root with its name, class, place,
// state and, for a list, its rows. "grab" tells whether another client
// holds the keyboard; "close ID" asks window ID to close, as a window
// manager's close box does; "cursor" counts the pixels of the cursor shown;
// "hold-server SECONDS" grabs the server that long ("held" once it holds
// it); "frames ID SECONDS" counts the drawings of window ID, one per
// frame for the race clock; "mode W H HZ" sets the first monitor to a new
// mode of that size and refresh (RandR), the screen's size with it;
// "pointer X Y" puts the pointer there and prints where it is; "over X Y W
// H ROUNDS SECONDS [plain]" maps a green window there (override-redirect
// unless "plain") and raises it ROUNDS times, and tells for each how many
// milliseconds passed until another window came over it (null: none
// within SECONDS).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <time.h>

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

double Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void HoldServer(Display* display, double seconds) {
  XGrabServer(display);
  XSync(display, False);
  std::puts("{\"held\":true}");
  std::fflush(stdout);
  const timespec span{static_cast<time_t>(seconds),
                      static_cast<long>((seconds - static_cast<time_t>(seconds)) * 1e9)};
  nanosleep(&span, nullptr);
  XUngrabServer(display);
  XSync(display, False);
}

// Counted from the first drawing on, so the figure is frames per second:
// the race clock's window is drawn once a frame. The damage extension
// reports a drawing once; taking the damage away readies the next report.
void CountFrames(Display* display, Window window, double seconds) {
  int damage_event = 0;
  int damage_error = 0;
  if (XDamageQueryExtension(display, &damage_event, &damage_error) == 0) {
    std::puts("{\"frames\":0,\"seconds\":0,\"per_second\":0,\"error\":\"no DAMAGE extension\"}");
    return;
  }
  XSelectInput(display, window, StructureNotifyMask);
  const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
  XSync(display, False);
  int frames = 0;
  double first = 0.0;
  double last = 0.0;
  const double end = Now() + seconds + 1.0;
  while (Now() < end && (frames == 0 || last - first < seconds)) {
    if (XPending(display) == 0) {
      const timespec pause{0, 200'000};
      nanosleep(&pause, nullptr);
      continue;
    }
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == DestroyNotify) break;
    if (event.type != damage_event + XDamageNotify) continue;
    XDamageSubtract(display, damage, None, None);
    last = Now();
    if (frames++ == 0) first = last;
  }
  const double span = last - first;
  std::printf("{\"frames\":%d,\"seconds\":%.3f,\"per_second\":%.2f}\n", frames, span,
              span > 0 ? (frames - 1) / span : 0.0);
}

// A server with no window mapped leaves its pointer where it is, whatever
// moves it: a window of one pixel is mapped in a corner while it moves.
void PlacePointer(Display* display, Window root, int x, int y) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  const int screen = DefaultScreen(display);
  const Window stand_in = XCreateWindow(
      display, root, DisplayWidth(display, screen) - 1, DisplayHeight(display, screen) - 1, 1, 1, 0,
      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
  XMapWindow(display, stand_in);
  XSync(display, False);
  XWarpPointer(display, None, root, 0, 0, 0, 0, x, y);
  XSync(display, False);
  Window root_return = None;
  Window child = None;
  int window_x = 0;
  int window_y = 0;
  unsigned int buttons = 0;
  XQueryPointer(display, root, &root_return, &child, &x, &y, &window_x, &window_y, &buttons);
  XDestroyWindow(display, stand_in);
  XSync(display, False);
  std::printf("{\"pointer\":[%d,%d]}\n", x, y);
}

// Whether `window` is the topmost viewable child of the root.
bool OnTop(Display* display, Window root, Window window) {
  Window root_return = None;
  Window parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root_return, &parent, &children, &count) == 0) return false;
  Window top = None;
  for (unsigned int i = count; i-- > 0 && top == None;) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      top = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return top == window;
}

// Each round maps or raises the window, then watches the root's children
// until the window is no longer on top.
void ComeOver(Display* display, Window root, int x, int y, int width, int height, int rounds,
              double seconds, bool override_redirect) {
  XSetWindowAttributes attributes{};
  attributes.override_redirect = override_redirect ? True : False;
  attributes.background_pixel = 0x20C020;
  const Window window = XCreateWindow(
      display, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
      CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XStoreName(display, window, "korvix test over");
  XSelectInput(display, root, SubstructureNotifyMask);
  std::string out = "{\"raised_over_ms\":[";
  for (int round = 0; round < rounds; ++round) {
    const double start = Now();
    if (round == 0) {
      XMapWindow(display, window);
    } else {
      XRaiseWindow(display, window);
    }
    XSync(display, False);
    std::string took = "null";
    while (Now() - start < seconds) {
      if (!OnTop(display, root, window)) {
        took = std::to_string(static_cast<int>((Now() - start) * 1000.0 + 0.5));
        break;
      }
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
      }
      const timespec pause{0, 1'000'000};
      nanosleep(&pause, nullptr);
    }
    out += (round == 0 ? "" : ",") + took;
  }
  std::printf("%s]}\n", out.c_str());
  XDestroyWindow(display, window);
  XSync(display, False);
}

// Growing, the screen grows before the monitor does; shrinking, after.
bool SetMode(Display* display, Window root, unsigned width, unsigned height, double hz) {
  XRRScreenResources* resources = XRRGetScreenResources(display, root);
  if (resources == nullptr || resources->ncrtc == 0) return false;
  const RRCrtc crtc = resources->crtcs[0];
  XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, crtc);
  if (info == nullptr || info->noutput == 0) return false;
  char name[64];
  std::snprintf(name, sizeof(name), "%ux%u_%g", width, height, hz);
  XRRModeInfo mode{};
  mode.name = name;
  mode.nameLength = static_cast<unsigned>(std::strlen(name));
  mode.width = width;
  mode.height = height;
  mode.hTotal = width + 320;
  mode.vTotal = height + 38;
  mode.dotClock = static_cast<unsigned long>(hz * mode.hTotal * mode.vTotal);
  const RRMode id = XRRCreateMode(display, root, &mode);
  XRRAddOutputMode(display, info->outputs[0], id);
  const int screen = DefaultScreen(display);
  const bool grows = width > static_cast<unsigned>(DisplayWidth(display, screen)) ||
                     height > static_cast<unsigned>(DisplayHeight(display, screen));
  const auto resize = [&] {
    XRRSetScreenSize(display, root, static_cast<int>(width), static_cast<int>(height),
                     DisplayWidthMM(display, screen), DisplayHeightMM(display, screen));
  };
  if (grows) resize();
  const Status status = XRRSetCrtcConfig(display, resources, crtc, CurrentTime, 0, 0, id,
                                         info->rotation, info->outputs, info->noutput);
  if (!grows) resize();
  XSync(display, False);
  XRRFreeCrtcInfo(info);
  XRRFreeScreenResources(resources);
  return status == RRSetConfigSuccess;
}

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
  } else if (argc > 2 && std::strcmp(argv[1], "hold-server") == 0) {
    HoldServer(display, std::atof(argv[2]));
  } else if (argc > 3 && std::strcmp(argv[1], "frames") == 0) {
    CountFrames(display, std::strtoul(argv[2], nullptr, 0), std::atof(argv[3]));
  } else if (argc > 4 && std::strcmp(argv[1], "mode") == 0) {
    const bool set = SetMode(display, root, std::strtoul(argv[2], nullptr, 0),
                             std::strtoul(argv[3], nullptr, 0), std::atof(argv[4]));
    std::printf("{\"set\":%s}\n", set ? "true" : "false");
  } else if (argc > 7 && std::strcmp(argv[1], "over") == 0) {
    ComeOver(display, root, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
             std::atoi(argv[5]), std::atoi(argv[6]), std::atof(argv[7]),
             !(argc > 8 && std::strcmp(argv[8], "plain") == 0));
  } else if (argc > 3 && std::strcmp(argv[1], "pointer") == 0) {
    PlacePointer(display, root, std::atoi(argv[2]), std::atoi(argv[3]));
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
