#include "platform/x11/visual_format.h"

#include <X11/Xutil.h>

namespace korvix::x11 {

bool DrawsInColour(const Visual* visual) {
  return visual != nullptr && (visual->c_class == TrueColor || visual->c_class == DirectColor);
}

std::string VisualClassName(const Visual* visual) {
  if (visual == nullptr) return "no";
  switch (visual->c_class) {
    case StaticGray:
      return "StaticGray";
    case GrayScale:
      return "GrayScale";
    case StaticColor:
      return "StaticColor";
    case PseudoColor:
      return "PseudoColor";
    case TrueColor:
      return "TrueColor";
    case DirectColor:
      return "DirectColor";
  }
  return "unknown";
}

Visual* OwnWindowVisual(Display* display, int screen, int* depth) {
  Visual* standard = DefaultVisual(display, screen);
  if (DrawsInColour(standard)) {
    *depth = DefaultDepth(display, screen);
    return standard;
  }
  for (const int wanted : {24, 16, 15}) {
    XVisualInfo info{};
    if (XMatchVisualInfo(display, screen, wanted, TrueColor, &info) != 0) {
      *depth = info.depth;
      return info.visual;
    }
  }
  return nullptr;
}

std::optional<PixelFormat> OwnWindowFormat(Display* display, int screen, Window root,
                                           bool* created) {
  int depth = 0;
  Visual* visual = OwnWindowVisual(display, screen, &depth);
  *created = false;
  if (visual == nullptr) return std::nullopt;
  if (visual == DefaultVisual(display, screen)) {
    return PixelFormat{visual, depth, DefaultColormap(display, screen)};
  }
  *created = true;
  return PixelFormat{visual, depth, XCreateColormap(display, root, visual, AllocNone)};
}

}  // namespace korvix::x11
