#include "platform/web/canvas_text.h"

#include <emscripten.h>

#include <cmath>

namespace korvix::web {
namespace {

// One scratch canvas for every glyph: measured, drawn in white on
// transparent, and its alpha read back. `metrics` holds left, top, width,
// rows and advance, as scene::Glyph has them, with a pixel of room around
// the ink for the antialiasing.
EM_JS(void, MeasureGlyph, (const char* css_font, int character, int* metrics), {
  const canvas = Module.korvixGlyphs || (Module.korvixGlyphs = document.createElement("canvas"));
  const context = canvas.getContext("2d", {willReadFrequently : true});
  context.font = UTF8ToString(css_font);
  const box = context.measureText(String.fromCodePoint(character));
  const left = Math.floor(-box.actualBoundingBoxLeft) - 1;
  const top = Math.ceil(box.actualBoundingBoxAscent) + 1;
  const values = [
    left, top, Math.ceil(box.actualBoundingBoxRight) + 1 - left,
    top + Math.ceil(box.actualBoundingBoxDescent) + 1, Math.round(box.width)
  ];
  HEAP32.set(values, metrics >> 2);
});

EM_JS(void, DrawGlyph, (const char* css_font, int character, const int* metrics, void* coverage), {
  const canvas = Module.korvixGlyphs;
  const at = metrics >> 2;
  const left = HEAP32[at], top = HEAP32[at + 1], width = HEAP32[at + 2], rows = HEAP32[at + 3];
  canvas.width = width;
  canvas.height = rows;
  const context = canvas.getContext("2d", {willReadFrequently : true});
  context.font = UTF8ToString(css_font);
  context.fillStyle = "#fff";
  context.fillText(String.fromCodePoint(character), -left, top);
  const pixels = context.getImageData(0, 0, width, rows).data;
  for (let i = 0; i < width * rows; ++i) HEAPU8[coverage + i] = pixels[i * 4 + 3];
});

// The face's ascent and descent as the page lays lines out.
EM_JS(void, MeasureFont, (const char* css_font, int* metrics), {
  const context = document.createElement("canvas").getContext("2d");
  context.font = UTF8ToString(css_font);
  const box = context.measureText("Mg");
  HEAP32.set([ Math.round(box.fontBoundingBoxAscent), Math.round(box.fontBoundingBoxDescent) ],
             metrics >> 2);
});

// The CSS font for a design: the design face first, then the faces that
// stand in for it (fixed pitch for the tower), then the generic family.
std::string CssFontOf(const FontDesign& design) {
  // Pixels of an em at the saver's 96 dots per inch.
  const long pixels = std::lround(design.points * 96 / 72);
  const char* stand_ins = design.fixed_pitch ? R"("MS Gothic", "IPAGothic", monospace)"
                                             : R"("MS PGothic", "IPAPGothic", sans-serif)";
  return std::string(design.bold ? "bold " : "") + std::to_string(pixels) + "px \"" + design.face +
         "\", " + stand_ins;
}

}  // namespace

CanvasFont::CanvasFont(std::string css_font) : css_font_(std::move(css_font)) {
  int metrics[2] = {};
  MeasureFont(css_font_.c_str(), metrics);
  ascent_ = metrics[0];
  line_height_ = metrics[0] + metrics[1];
}

void CanvasFont::Render(char32_t character, scene::Glyph& glyph) {
  int metrics[5] = {};
  MeasureGlyph(css_font_.c_str(), static_cast<int>(character), metrics);
  glyph.advance = metrics[4];
  if (metrics[2] <= 0 || metrics[3] <= 0) return;
  glyph.left = metrics[0];
  glyph.top = metrics[1];
  glyph.width = metrics[2];
  glyph.rows = metrics[3];
  glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
  DrawGlyph(css_font_.c_str(), static_cast<int>(character), metrics, glyph.coverage.data());
}

scene::Font* CanvasText::Open(const FontDesign& design) {
  const std::string css_font = CssFontOf(design);
  auto& font = fonts_[css_font];
  if (font == nullptr) font = std::make_unique<CanvasFont>(css_font);
  return font.get();
}

}  // namespace korvix::web
