// The scene's text natively: FreeType glyphs in the faces fontconfig picks
// for the design (common::ChooseFamily, as the X11 layer does).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <tuple>

#include "platform/common/scene/text_painter.h"

namespace korvix::scene {

class FreeTypeFont final : public Font {
 public:
  FreeTypeFont(FT_Face face, bool embolden) : face_(face), embolden_(embolden) {}
  ~FreeTypeFont() override;
  FreeTypeFont(const FreeTypeFont&) = delete;
  FreeTypeFont& operator=(const FreeTypeFont&) = delete;

  int ascent() const override;
  int line_height() const override;

 protected:
  void Render(char32_t character, Glyph& glyph) override;

 private:
  FT_Face face_;
  bool embolden_;
};

class FreeTypeText final : public TextPainter {
 public:
  FreeTypeText();
  ~FreeTypeText() override;
  FreeTypeText(const FreeTypeText&) = delete;
  FreeTypeText& operator=(const FreeTypeText&) = delete;

  Font* Open(const FontDesign& design) override;

 private:
  using Key = std::tuple<std::string, float, bool, bool>;
  FT_Library library_ = nullptr;
  std::map<Key, std::unique_ptr<FreeTypeFont>> fonts_;
};

}  // namespace korvix::scene
