// Text on the canvas with FreeType, in the faces fontconfig picks for the
// design (common::ChooseFamily, as the X11 layer does). Glyphs are rendered
// once per face and size and kept: the clock is drawn every frame.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/wayland/canvas.h"
#include "toolkit/design.h"

namespace korvix::wayland {

struct Glyph {
  int left = 0;  // from the pen to the bitmap's first column
  int top = 0;   // from the baseline up to the bitmap's first row
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<std::uint8_t> coverage;
};

// One face at one size.
class Font {
 public:
  Font(FT_Face face, bool embolden) : face_(face), embolden_(embolden) {}
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  int ascent() const;
  int line_height() const;
  const Glyph& GlyphOf(char32_t character);
  int Measure(std::u32string_view text);

 private:
  FT_Face face_;
  bool embolden_;
  std::map<char32_t, Glyph> glyphs_;
};

// The characters of UTF-8 text; a broken sequence ends it.
std::u32string DecodeUtf8(std::string_view text);

class TextPainter {
 public:
  TextPainter();
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // nullptr only when no face at all can be opened.
  Font* Open(const FontDesign& design);

  // Draws `text` with its top-left at (x, y), clipped by `clip`. A text
  // wider than `fit_width` (when positive) is squeezed into it, each
  // character moved in proportion, as the other layers do with a
  // substitute face that runs wide.
  void Draw(Canvas& canvas, Font& font, std::u32string_view text, int x, int y, int fit_width,
            std::uint32_t rgb, const Rect& clip) const;

 private:
  using Key = std::tuple<std::string, float, bool, bool>;
  FT_Library library_ = nullptr;
  std::map<Key, std::unique_ptr<Font>> fonts_;
};

}  // namespace korvix::wayland
