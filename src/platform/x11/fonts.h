// Fonts through fontconfig and Xft. The design names the Japanese system
// faces; where they are missing the IPA Gothic faces stand in, and failing
// those any face that covers Japanese, so the texts always render.
#pragma once

#include <X11/Xft/Xft.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "toolkit/design.h"

namespace korvix::x11 {

// Pixels of an em at the saver's 96 dots per inch.
double PixelSizeOfPoints(float points);

// The family fontconfig will open for `font`: the design face if it is
// installed, else IPA Gothic (fixed or proportional as the design asks),
// else a family with Japanese coverage; empty when there is none at all.
std::string ChooseFamily(const FontDesign& font);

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
