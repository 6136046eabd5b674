#include "platform/common/scene/text_painter.h"

#include <algorithm>
#include <climits>

namespace korvix::scene {

const Glyph& Font::GlyphOf(char32_t character) {
  const auto found = glyphs_.find(character);
  if (found != glyphs_.end()) return found->second;
  Glyph& glyph = glyphs_[character];
  Render(character, glyph);
  return glyph;
}

int Font::Measure(std::u32string_view text) {
  int width = 0;
  for (const char32_t character : text) width += GlyphOf(character).advance;
  return width;
}

namespace {

// The length of the sequence that `lead` starts, 0 for a byte no sequence
// starts with.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string characters;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int length = SequenceLength(lead);
    if (length == 0 || at + length > text.size()) break;
    char32_t character = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
      const auto next = static_cast<unsigned char>(text[at + i]);
      if ((next & 0xC0) != 0x80) return characters;
      character = (character << 6) | (next & 0x3F);
    }
    const bool overlong =
        (length == 3 && character < 0x800) || (length == 4 && character < 0x10000);
    if (overlong || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) break;
    characters.push_back(character);
    at += length;
  }
  return characters;
}

namespace {

// Calls `place(index, glyph, left, top)` for each character that has ink,
// at the top-left of its bitmap: a text wider than `fit_width` (when
// positive) has each character moved in proportion.
template <typename Place>
void LayOut(Font& font, std::u32string_view text, int x, int y, int fit_width, Place place) {
  const int natural = font.Measure(text);
  const bool squeeze = fit_width > 0 && natural > fit_width;
  const int baseline = y + font.ascent();
  int pen = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const Glyph& glyph = font.GlyphOf(text[index]);
    const long start = squeeze ? static_cast<long>(pen) * fit_width / natural : pen;
    if (!glyph.coverage.empty()) {
      place(index, glyph, x + static_cast<int>(start) + glyph.left, baseline - glyph.top);
    }
    pen += glyph.advance;
  }
}

bool Squeezed(Font& font, std::u32string_view text, int fit_width) {
  return fit_width > 0 && font.Measure(text) > fit_width;
}

}  // namespace

void TextPainter::Draw(Canvas& canvas, Font& font, std::u32string_view text, int x, int y,
                       int fit_width, std::uint32_t rgb, const Rect& clip) {
  LayOut(font, text, x, y, fit_width, [&](std::size_t, const Glyph& glyph, int left, int top) {
    canvas.Blend(left, top, glyph.coverage.data(), glyph.width, glyph.rows, glyph.width, rgb, clip);
  });
}

namespace {

const std::vector<std::uint32_t>& CellOf(const Glyph& glyph, std::uint32_t rgb,
                                         std::uint32_t back) {
  if (!glyph.cell.empty() && glyph.cell_rgb == rgb && glyph.cell_back == back) return glyph.cell;
  glyph.cell.resize(glyph.coverage.size());
  for (std::size_t i = 0; i < glyph.coverage.size(); ++i) {
    glyph.cell[i] = Mix(rgb, back, glyph.coverage[i]);
  }
  glyph.cell_rgb = rgb;
  glyph.cell_back = back;
  return glyph.cell;
}

}  // namespace

// A glyph blended over another's ink differs from its cell: such a text is
// blended glyph by glyph.
void TextPainter::DrawOn(Canvas& canvas, Font& font, std::u32string_view text, int x, int y,
                         int fit_width, std::uint32_t rgb, std::uint32_t back, const Rect& clip) {
  bool apart = true;
  int right = INT_MIN;
  LayOut(font, text, x, y, fit_width, [&](std::size_t, const Glyph& glyph, int left, int) {
    apart = apart && left >= right;
    right = std::max(right, left + glyph.width);
  });
  if (!apart) return Draw(canvas, font, text, x, y, fit_width, rgb, clip);
  LayOut(font, text, x, y, fit_width, [&](std::size_t, const Glyph& glyph, int left, int top) {
    if (Intersect({left, top, glyph.width, glyph.rows}, clip).empty()) return;
    canvas.Stamp(left, top, glyph.coverage.data(), CellOf(glyph, rgb, back).data(), glyph.width,
                 glyph.rows, clip);
  });
}

// A glyph before the first that differs stands where it stood, unless a
// squeeze of another width moves it; every pixel outside the bounds of the
// glyphs after it shows the same either way.
std::optional<Rect> TextPainter::ChangedInk(Font& font, std::u32string_view before,
                                            std::u32string_view after, int x, int y,
                                            int fit_width) {
  if ((Squeezed(font, before, fit_width) || Squeezed(font, after, fit_width)) &&
      font.Measure(before) != font.Measure(after)) {
    return std::nullopt;
  }
  std::size_t common = 0;
  while (common < before.size() && common < after.size() && before[common] == after[common]) {
    ++common;
  }
  Rect ink;
  for (const std::u32string_view text : {before, after}) {
    LayOut(font, text, x, y, fit_width,
           [&](std::size_t index, const Glyph& glyph, int left, int top) {
             if (index >= common) ink = Bounds(ink, {left, top, glyph.width, glyph.rows});
           });
  }
  return ink;
}

}  // namespace korvix::scene
