/*
 * Turns a design face into an installed family by trying candidates in turn, with fontconfig's
 * listing as the test of each. An empty string means "not installed" throughout, and it is what
 * sends ChooseFamily on to its next candidate. The deleters release the fontconfig objects on
 * every return path.
 */
#include "platform/common/font_family.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace korvix::common {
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
      // The string belongs to the listed pattern, so it is copied into the result before `fonts`
      // is destroyed.
      return reinterpret_cast<const char*>(family);
    }
  }
  return {};
}

std::string InstalledFamily(const std::string& family) {
  if (family.empty()) return {};
  OwnedPattern pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // The listing only answers yes or no here; the name that was asked for is returned, not the one
  // listed.
  return FirstFamily(pattern.get()).empty() ? std::string() : family;
}

std::string JapaneseFamily(bool fixed_pitch) {
  OwnedPattern pattern(FcPatternCreate());
  std::unique_ptr<FcLangSet, decltype(&FcLangSetDestroy)> languages(FcLangSetCreate(),
                                                                    FcLangSetDestroy);
  FcLangSetAdd(languages.get(), reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddLangSet(pattern.get(), FC_LANG, languages.get());
  if (fixed_pitch) {
    // Works on a copy, so that `pattern` stays free of the spacing condition for the wider listing
    // below, when no monospaced face covers Japanese.
    OwnedPattern mono(FcPatternDuplicate(pattern.get()));
    FcPatternAddInteger(mono.get(), FC_SPACING, FC_MONO);
    std::string family = FirstFamily(mono.get());
    if (!family.empty()) return family;
  }
  return FirstFamily(pattern.get());
}

}  // namespace

// 9 points make 9 * 96 / 72 = 12 pixels.
double PixelSizeOfPoints(float points) { return points * kDotsPerInch / kPointsPerInch; }

std::string ChooseFamily(const FontDesign& font) {
  std::string family = InstalledFamily(font.face);
  if (family.empty())
    family = InstalledFamily(font.fixed_pitch ? kFixedFallback : kProportionalFallback);
  // Serves a proportional design, whose own fallback was the other face.
  if (family.empty()) family = InstalledFamily(kFixedFallback);
  if (family.empty()) family = JapaneseFamily(font.fixed_pitch);
  return family;
}

}  // namespace korvix::common
