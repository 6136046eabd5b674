// A label's ASCII glyphs, each drawn once into a pixmap of its own on the
// label's background: a text in which no two glyphs put ink in the same
// column is then drawn by copying cells, as the cars are, where Xft's glyph
// compositing would make the server build a mask for every request. The
// race clock changes three or four glyphs a frame.
#pragma once

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <array>
#include <map>

#include "platform/x11/display_connection.h"
#include "platform/x11/pixmap_upload.h"

namespace korvix::x11 {

// Columns from the pen: the ink is [ink_left, ink_right).
struct GlyphShape {
  int advance = 0;
  int ink_left = 0;
  int ink_right = 0;
  int cell_width() const { return ink_right > advance ? ink_right : advance; }
};

class GlyphCells {
 public:
  // `fore` is the owner's, allocated before the first cell is drawn.
  GlyphCells(const DisplayConnection& connection, const PixelFormat& format,
             unsigned long back_pixel, const XftColor& fore);
  ~GlyphCells();
  GlyphCells(const GlyphCells&) = delete;
  GlyphCells& operator=(const GlyphCells&) = delete;

  // Another font or another height: every cell and advance is made anew.
  void Reset(XftFont* font, int height);
  // Inline for a measured ASCII glyph: the clock's are looked up every frame.
  int Advance(FcChar32 character) {
    return character < kAscii && ascii_[character].measured ? ascii_[character].shape.advance
                                                            : MeasureAdvance(character);
  }
  // nullptr when `character` gets no cell: not ASCII, or ink left of the pen.
  const GlyphShape* Shape(FcChar32 character) {
    return character < kAscii && ascii_[character].measured ? ascii_[character].with_cell
                                                            : MeasureShape(character);
  }
  // `character` alone on the background at the pen 0, `cell_width` wide and
  // the label's height; only for a character with a shape.
  Pixmap Cell(FcChar32 character, Drawable like);

 private:
  static constexpr FcChar32 kAscii = 128;
  struct Glyph {
    GlyphShape shape;
    const GlyphShape* with_cell = nullptr;  // &shape, when it gets a cell
    bool measured = false;
    Pixmap cell = None;
  };

  Glyph& Measure(FcChar32 character);
  int MeasureAdvance(FcChar32 character);
  const GlyphShape* MeasureShape(FcChar32 character);
  void Release();

  const DisplayConnection& connection_;
  PixelFormat format_;
  unsigned long back_pixel_;
  const XftColor& fore_;
  XftFont* font_ = nullptr;
  int height_ = 0;
  GC gc_ = nullptr;
  std::array<Glyph, kAscii> ascii_{};
  std::map<FcChar32, int> other_advances_;
};

}  // namespace korvix::x11
