/*
 * Opens a font for a design in two steps: fontconfig names a file for the chosen family, weight
 * and size, and FreeType loads it and renders characters into 8-bit coverage. The painter owns the
 * FreeType library and the fonts opened from it, one for each distinct design, and hands out plain
 * pointers that last as long as the painter does.
 */
#include "platform/common/scene/freetype_text.h"

#include <fontconfig/fontconfig.h>

#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>

#include "platform/common/font_family.h"

namespace korvix::scene {
namespace {

// An empty `file` means that nothing was found, and Open then gives up.
struct MatchedFace {
  std::string file;
  int index = 0;
  bool embolden = false;
};

// The file fontconfig gives for the design's family, weight and size; its
// embolden flag says that a bold design has no bold face to open.
MatchedFace Match(const FontDesign& design) {
  const std::string family = common::ChooseFamily(design);
  FcPattern* pattern = FcPatternCreate();
  if (!family.empty()) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  }
  FcPatternAddInteger(pattern, FC_WEIGHT, design.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_MEDIUM);
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, common::PixelSizeOfPoints(design.points));
  // FcFontMatch expects both substitutions to have been made on the pattern: the configured rules
  // first, then the defaults for what is still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  MatchedFace face;
  if (found == nullptr) return face;
  FcChar8* file = nullptr;
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
    // Copied, because the string goes with `found` below.
    face.file = reinterpret_cast<const char*>(file);
  }
  FcPatternGetInteger(found, FC_INDEX, 0, &face.index);
  FcBool embolden = FcFalse;
  FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden);
  face.embolden = embolden == FcTrue;
  FcPatternDestroy(found);
  return face;
}

// FreeType measures in 64ths of a pixel; adding 32 rounds to the nearest, so 800 (12.5 pixels)
// gives 13.
int Pixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

}  // namespace

FreeTypeFont::~FreeTypeFont() { FT_Done_Face(face_); }

int FreeTypeFont::ascent() const { return Pixels(face_->size->metrics.ascender); }

int FreeTypeFont::line_height() const {
  // The descender is negative below the baseline, so subtracting it adds its depth.
  return Pixels(face_->size->metrics.ascender) - Pixels(face_->size->metrics.descender);
}

void FreeTypeFont::Render(char32_t character, Glyph& glyph) {
  // On failure `glyph` stays as the caller passed it.
  if (FT_Load_Char(face_, character, FT_LOAD_DEFAULT) != 0) return;
  // Done before rendering, so that the bitmap, its offsets and the advance are those of the
  // thickened glyph.
  if (embolden_) FT_GlyphSlot_Embolden(face_->glyph);
  if (FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bitmap = face_->glyph->bitmap;
  glyph.left = face_->glyph->bitmap_left;
  glyph.top = face_->glyph->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.rows = static_cast<int>(bitmap.rows);
  glyph.advance = Pixels(face_->glyph->advance.x);
  glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
  for (int row = 0; row < glyph.rows; ++row) {
    // Bitmap rows are `pitch` bytes apart, which may exceed the width; the copy packs them without
    // gaps.
    const unsigned char* from = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::copy_n(from, glyph.width,
                glyph.coverage.begin() + static_cast<std::ptrdiff_t>(row) * glyph.width);
  }
}

FreeTypeText::FreeTypeText() { FT_Init_FreeType(&library_); }

FreeTypeText::~FreeTypeText() {
  // The fonts go first: FT_Done_FreeType discards the library's remaining faces, and FT_Done_Face
  // must not be called on them after that.
  fonts_.clear();
  if (library_ != nullptr) FT_Done_FreeType(library_);
}

Font* FreeTypeText::Open(const FontDesign& design) {
  const Key key{design.face, design.points, design.bold, design.fixed_pitch};
  const auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second.get();
  if (library_ == nullptr) return nullptr;
  const MatchedFace matched = Match(design);
  FT_Face face = nullptr;
  if (matched.file.empty() ||
      FT_New_Face(library_, matched.file.c_str(), matched.index, &face) != 0) {
    // A failure is not remembered, so the next Open of the same design tries again.
    return nullptr;
  }
  const auto pixels = static_cast<FT_UInt>(std::lround(common::PixelSizeOfPoints(design.points)));
  // A width of 0 means the same as the height.
  FT_Set_Pixel_Sizes(face, 0, pixels);
  auto& font = fonts_[key];
  font = std::make_unique<FreeTypeFont>(face, matched.embolden && design.bold);
  return font.get();
}

}  // namespace korvix::scene
