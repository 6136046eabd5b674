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
  FontCache(Display* display, int screen) : display_(display), screen_(screen) {}
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // nullptr when fontconfig finds no font at all; the texts are then left
  // out, and the first such answer says so on standard error, once.
  XftFont* Open(const FontDesign& font);
  TextExtents Measure(XftFont* font, std::string_view text) const;

 private:
  using Key = std::tuple<std::string, float, bool, bool>;
  Display* display_;
  int screen_;
  std::map<Key, XftFont*> fonts_;
  bool told_none_ = false;
};

}  // namespace korvix::x11
