/*
 * Measures glyphs on first request and draws an ASCII glyph's pixmap only when Cell asks for it.
 * Reset has to supply a font first: until then advances are 0 and no character has a shape.
 * Measurements and pixmaps belong to one font and height, so a change of either drops them all,
 * while the graphics context lives until the destructor.
 */
#include "platform/x11/glyph_cells.h"

namespace korvix::x11 {

GlyphCells::GlyphCells(const DisplayConnection& connection, const PixelFormat& format,
                       unsigned long back_pixel, const XftColor& fore)
    : connection_(connection), format_(format), back_pixel_(back_pixel), fore_(fore) {}

GlyphCells::~GlyphCells() {
  Release();
  if (gc_ != nullptr) XFreeGC(connection_.display(), gc_);
}

void GlyphCells::Reset(XftFont* font, int height) {
  if (font == font_ && height == height_) return;
  Release();
  font_ = font;
  height_ = height;
}

void GlyphCells::Release() {
  for (Glyph& glyph : ascii_) {
    if (glyph.cell != None) XFreePixmap(connection_.display(), glyph.cell);
  }
  ascii_ = {};
  other_advances_.clear();
}

int GlyphCells::MeasureAdvance(FcChar32 character) {
  if (font_ == nullptr) return 0;
  if (character < kAscii) return Measure(character).shape.advance;
  const auto known = other_advances_.find(character);
  if (known != other_advances_.end()) return known->second;
  XGlyphInfo extents{};
  XftTextExtents32(connection_.display(), font_, &character, 1, &extents);
  other_advances_.emplace(character, extents.xOff);
  return extents.xOff;
}

// XGlyphInfo's x is how far the ink starts left of the pen.
GlyphCells::Glyph& GlyphCells::Measure(FcChar32 character) {
  Glyph& glyph = ascii_[character];
  if (glyph.measured || font_ == nullptr) return glyph;
  XGlyphInfo extents{};
  XftTextExtents32(connection_.display(), font_, &character, 1, &extents);
  glyph.measured = true;
  // For x = -1, width 7 and xOff 9 the ink is [1, 8) and the cell is 9 wide. With x = 2 ink_left
  // is -2: a cell starts at the pen and would cut that ink off, so the glyph gets none.
  glyph.shape = {extents.xOff, -extents.x, extents.width - extents.x};
  const bool has_cell = glyph.shape.ink_left >= 0 && glyph.shape.cell_width() > 0 && height_ > 0;
  glyph.with_cell = has_cell ? &glyph.shape : nullptr;
  return glyph;
}

const GlyphShape* GlyphCells::MeasureShape(FcChar32 character) {
  if (character >= kAscii || font_ == nullptr) return nullptr;
  return Measure(character).with_cell;
}

Pixmap GlyphCells::Cell(FcChar32 character, Drawable like) {
  if (Shape(character) == nullptr) return None;
  Glyph& glyph = ascii_[character];
  if (glyph.cell != None) return glyph.cell;
  Display* display = connection_.display();
  // One context serves all the cells, so `like` must have the depth in format_ and the same root
  // at each call; X answers a mismatch with BadMatch.
  if (gc_ == nullptr) gc_ = XCreateGC(display, like, 0, nullptr);
  const auto width = static_cast<unsigned>(glyph.shape.cell_width());
  glyph.cell = XCreatePixmap(display, like, width, static_cast<unsigned>(height_),
                             static_cast<unsigned>(format_.depth));
  // A new pixmap's contents are undefined, and Xft blends the glyph's edges with what is there, so
  // the background goes in first.
  XSetForeground(display, gc_, back_pixel_);
  XFillRectangle(display, glyph.cell, gc_, 0, 0, width, static_cast<unsigned>(height_));
  XftDraw* draw = XftDrawCreate(display, glyph.cell, format_.visual, format_.colormap);
  XftDrawString32(draw, &fore_, font_, 0, font_->ascent, &character, 1);
  XftDrawDestroy(draw);
  return glyph.cell;
}

}  // namespace korvix::x11
