#include "platform/x11/fonts.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <memory>

namespace korvix::x11 {
namespace {

constexpr double kDotsPerInch = 96.0;
constexpr double kPointsPerInch = 72.0;
constexpr char kFixedFallback[] = "IPAGothic";
constexpr char kProportionalFallback[] = "IPAPGothic";

struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
struct ObjectSetDeleter {
  void operator()(FcObjectSet* set) const { FcObjectSetDestroy(set); }
};
using OwnedPattern = std::unique_ptr<FcPattern, PatternDeleter>;

// The first installed family that `pattern` selects, or empty. A listing,
// not a match: fontconfig's match always answers with something.
std::string FirstFamily(FcPattern* pattern) {
  std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
  std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern, objects.get()));
  if (fonts == nullptr) return {};
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
      return reinterpret_cast<const char*>(family);
    }
  }
  return {};
}

std::string InstalledFamily(const std::string& family) {
  if (family.empty()) return {};
  OwnedPattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  return FirstFamily(pattern.get()).empty() ? std::string() : family;
}

std::string JapaneseFamily(bool fixed_pitch) {
  OwnedPattern pattern(FcPatternCreate());
  std::unique_ptr<FcLangSet, decltype(&FcLangSetDestroy)> languages(FcLangSetCreate(),
                                                                    FcLangSetDestroy);
  FcLangSetAdd(languages.get(), reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern.get(), FC_LANG, languages.get());
  if (fixed_pitch) {
    OwnedPattern mono(FcPatternDuplicate(pattern.get()));
    FcPatternAddInteger(mono.get(), FC_SPACING, FC_MONO);
    std::string family = FirstFamily(mono.get());
    if (!family.empty()) return family;
  }
  return FirstFamily(pattern.get());
}

}  // namespace

double PixelSizeOfPoints(float points) { return points * kDotsPerInch / kPointsPerInch; }

std::string ChooseFamily(const FontDesign& font) {
  std::string family = InstalledFamily(font.face);
  if (family.empty())
    family = InstalledFamily(font.fixed_pitch ? kFixedFallback : kProportionalFallback);
  if (family.empty()) family = InstalledFamily(kFixedFallback);
  if (family.empty()) family = JapaneseFamily(font.fixed_pitch);
  return family;
}

FontCache::~FontCache() {
  for (auto& [key, font] : fonts_) XftFontClose(display_, font);
}

XftFont* FontCache::Open(const FontDesign& font) {
  const Key key{font.face, font.points, font.bold, font.fixed_pitch};
  const auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  const std::string family = ChooseFamily(font);
  const int weight = font.bold ? XFT_WEIGHT_BOLD : XFT_WEIGHT_MEDIUM;
  const double pixels = PixelSizeOfPoints(font.points);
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
