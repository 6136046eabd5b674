// The scene's text in a browser: each glyph drawn once by the page's own
// canvas text calls, in the faces the page has for the design, and read
// back as coverage. No font file travels with the page.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/common/scene/text_painter.h"

namespace korvix::web {

class CanvasFont final : public scene::Font {
 public:
  // `css_font` is a CSS font shorthand: weight, size in pixels, families.
  explicit CanvasFont(std::string css_font);

  int ascent() const override { return ascent_; }
  int line_height() const override { return line_height_; }

 protected:
  void Render(char32_t character, scene::Glyph& glyph) override;

 private:
  std::string css_font_;
  int ascent_ = 0;
  int line_height_ = 0;
};

class CanvasText final : public scene::TextPainter {
 public:
  scene::Font* Open(const FontDesign& design) override;

 private:
  std::map<std::string, std::unique_ptr<CanvasFont>> fonts_;
};

}  // namespace korvix::web
