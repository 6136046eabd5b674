// Fonts through Xft, in the family common::ChooseFamily picks for the
// design face.
#pragma once

#include <X11/Xft/Xft.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/common/font_family.h"
#include "toolkit/design.h"

namespace korvix::x11 {

struct TextExtents {
  int width = 0;
  int ascent = 0;
  int height = 0;  // ascent + descent: one line
};

// Opened fonts, each kept until the cache goes.
class FontCache {
 public:
  // Reads fontconfig's configuration and caches at once: made before what
  // else takes descriptors, so that a process allowed few still finds its
  // fonts.
  FontCache(Display* display, int screen);
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // nullptr when no font can be opened; the texts are then left out, and
  // the first such answer says why on standard error, once: fontconfig
  // found none, or the process may open no more files.
  XftFont* Open(const FontDesign& font);
  TextExtents Measure(XftFont* font, std::string_view text) const;

 private:
  using Key = std::tuple<std::string, float, bool, bool>;
  Display* display_;
  int screen_;
  std::map<Key, XftFont*> fonts_;
  bool told_none_ = false;
  // Descriptors ran out while fontconfig read its configuration.
  bool descriptors_short_ = false;
};

}  // namespace korvix::x11
