// Text on the canvas: a backend supplies each glyph's coverage (FreeType
// natively, the page's own text calls in a browser); laying a text out and
// blending it in is the same everywhere. Glyphs are kept once made: the
// clock is drawn every frame.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/scene/canvas.h"
#include "toolkit/design.h"

namespace korvix::scene {

struct Glyph {
  int left = 0;  // from the pen to the bitmap's first column
  int top = 0;   // from the baseline up to the bitmap's first row
  int width = 0;
  int rows = 0;
  int advance = 0;
  std::vector<std::uint8_t> coverage;
  // The glyph blended over `cell_back` in `cell_rgb` where it has ink:
  // made at its first draw in those colours.
  mutable std::vector<std::uint32_t> cell;
  mutable std::uint32_t cell_rgb = 0;
  mutable std::uint32_t cell_back = 0;
};

// One face at one size. A backend makes each glyph once, in Render.
class Font {
 public:
  virtual ~Font() = default;
  virtual int ascent() const = 0;
  virtual int line_height() const = 0;

  const Glyph& GlyphOf(char32_t character);
  int Measure(std::u32string_view text);

 protected:
  // Fills `glyph`; a character the face cannot draw leaves it empty.
  virtual void Render(char32_t character, Glyph& glyph) = 0;

 private:
  std::map<char32_t, Glyph> glyphs_;
};

// The characters of UTF-8 text; a broken sequence ends it.
std::u32string DecodeUtf8(std::string_view text);

class TextPainter {
 public:
  virtual ~TextPainter() = default;

  // The face for the design, kept by the painter; nullptr only when no face
  // at all can be opened.
  virtual Font* Open(const FontDesign& design) = 0;

  // Draws `text` with its top-left at (x, y), clipped by `clip`. A text
  // wider than `fit_width` (when positive) is squeezed into it, each
  // character moved in proportion, as the other layers do with a
  // substitute face that runs wide.
  static void Draw(Canvas& canvas, Font& font, std::u32string_view text, int x, int y,
                   int fit_width, std::uint32_t rgb, const Rect& clip);
  // The same, where all within `clip` is `back`: each glyph's pixels are
  // blended once and copied after, where no two glyphs of the text meet.
  static void DrawOn(Canvas& canvas, Font& font, std::u32string_view text, int x, int y,
                     int fit_width, std::uint32_t rgb, std::uint32_t back, const Rect& clip);
  // Where the ink of `before` and `after`, laid out as Draw lays them, may
  // differ: the bounds of both texts' glyphs past their common start. Empty
  // when no ink differs; none when a squeeze moves every glyph (the whole
  // text must be drawn again).
  static std::optional<Rect> ChangedInk(Font& font, std::u32string_view before,
                                        std::u32string_view after, int x, int y, int fit_width);
};

}  // namespace korvix::scene
