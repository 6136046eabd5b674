#include "platform/x11/fonts.h"

#include <cstdio>

namespace korvix::x11 {

FontCache::~FontCache() {
  for (auto& [key, font] : fonts_) XftFontClose(display_, font);
}

XftFont* FontCache::Open(const FontDesign& font) {
  const Key key{font.face, font.points, font.bold, font.fixed_pitch};
  const auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  const std::string family = common::ChooseFamily(font);
  const int weight = font.bold ? XFT_WEIGHT_BOLD : XFT_WEIGHT_MEDIUM;
  const double pixels = common::PixelSizeOfPoints(font.points);
  XftFont* opened = family.empty()
                        ? XftFontOpen(display_, screen_, XFT_PIXEL_SIZE, XftTypeDouble, pixels,
                                      XFT_WEIGHT, XftTypeInteger, weight, nullptr)
                        : XftFontOpen(display_, screen_, XFT_FAMILY, XftTypeString, family.c_str(),
                                      XFT_PIXEL_SIZE, XftTypeDouble, pixels, XFT_WEIGHT,
                                      XftTypeInteger, weight, nullptr);
  if (opened != nullptr) {
    fonts_[key] = opened;
  } else if (!told_none_) {
    told_none_ = true;
    std::fputs("korvix: no usable font (fontconfig finds none); the race runs without its texts\n",
               stderr);
  }
  return opened;
}

TextExtents FontCache::Measure(XftFont* font, std::string_view text) const {
  if (font == nullptr) return {};
  XGlyphInfo glyphs{};
  XftTextExtentsUtf8(display_, font, reinterpret_cast<const FcChar8*>(text.data()),
                     static_cast<int>(text.size()), &glyphs);
  return {glyphs.xOff, font->ascent, font->ascent + font->descent};
}

}  // namespace korvix::x11
