// Form1 drawn in software: the black window, its labels and timing list
// painted onto the canvas, and the picture boxes as decoded images that
// the blits copy from. Controls stay above the race: a blit that runs over
// one has it drawn again before the frame goes out. Decides nothing.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/scene/canvas.h"
#include "platform/common/scene/text_painter.h"
#include "platform/common/sprites.h"
#include "toolkit/design.h"

namespace korvix::scene {

// Twips and pixels: 15 twips a pixel at the usual 96 dots per inch, fewer
// on a screen of more dots.
inline constexpr int kDotsPerInch = 96;
inline constexpr float kTwipsPerPixel = 15.0f;
float TwipsPerPixelAt(int dots_per_inch);
Rect ToPixels(const TwipRect& place, float twips_per_pixel = kTwipsPerPixel);
TwipRect ToTwips(const Rect& place, float twips_per_pixel = kTwipsPerPixel);

class RaceScene {
 public:
  // A frame's damage keeps every car, the light and the texts apart: a
  // rectangle joined across the gap between two cars has the gap copied
  // and composited for nothing.
  static constexpr std::size_t kDamageRects = 32;
  explicit RaceScene(TextPainter& text) : text_(text) {
    canvas_.damage().set_most_rects(kDamageRects);
  }

  // The screen's dots per inch, before Create: places and text sizes
  // follow it, the pictures are copied pixel for pixel.
  void SetDotsPerInch(int dots_per_inch);
  int dots_per_inch() const { return dots_per_inch_; }
  float twips_per_pixel() const { return TwipsPerPixelAt(dots_per_inch_); }
  void Create(const WindowDesign& design);
  // The surface's size: everything is drawn afresh.
  void Resize(int width, int height);
  Canvas& canvas() { return canvas_; }
  const Canvas& canvas() const { return canvas_; }

  void SetText(ControlId id, std::string_view text);
  void SetFontSize(ControlId id, float points);
  void SetControlPlace(ControlId id, const Rect& place);
  void SetControlVisible(ControlId id, bool visible);
  void ListClear(ControlId id);
  void ListInsert(ControlId id, int index, std::string_view row);
  void ListAppend(ControlId id, std::string_view row);
  void ListRemove(ControlId id, int index);

  // nullptr for an id that is no picture box.
  const RgbImage* Picture(ControlId id) const;
  void Blit(ControlId picture, int x, int y, int width, int height);
  // Black background, the controls drawn again; nothing of the race stays.
  void Repaint();
  // Texts changed since the last call are drawn, and what blits ran over
  // of them: a list only its changed rows, a label only the glyphs from the
  // first that changed on.
  void DrawChangedControls();

  // The visible button under the point, if any.
  std::optional<ControlId> ButtonAt(int x, int y) const;

  // What a control holds, for the tests.
  std::string TextOf(ControlId id) const;
  std::vector<std::string> RowsOf(ControlId id) const;
  Rect PlaceOf(ControlId id) const;

 private:
  struct Control {
    ControlDesign design;
    FontDesign font;
    Rect place;
    bool visible = false;
    // Drawn whole at the next DrawChangedControls.
    bool changed = true;
    // Run over by blits since it was drawn.
    Rect dirty;
    std::string text;
    // A label's text as the canvas shows it, when it was drawn whole.
    std::string drawn_text;
    std::vector<std::string> rows;
    std::vector<std::string> drawn_rows;
    RgbImage picture;
  };

  Control* Find(ControlId id);
  const Control* Find(ControlId id) const;
  void Draw(Control& control);
  // The part of the control within `clip` only.
  void DrawPart(Control& control, const Rect& clip);
  void DrawChangedRows(Control& control);
  // A label whose text alone changed: only where its ink differs.
  void DrawChangedText(Control& control);
  void DrawLabel(Control& control, Font& font, const Rect& clip);
  void DrawRows(Control& control, Font& font, const Rect& clip);
  Rect RowPlace(const Control& control, Font& font, std::size_t row) const;
  const Rect& ShownBounds();
  void DrawButton(Control& control, Font& font);
  Font* OpenFont(const FontDesign& design);

  TextPainter& text_;
  int dots_per_inch_ = kDotsPerInch;
  Canvas canvas_;
  std::uint32_t back_rgb_ = 0;
  FontDesign window_font_;
  std::map<ControlId, Control> controls_;
  // The bounds of the shown controls, made afresh after they move.
  std::optional<Rect> shown_bounds_;
};

}  // namespace korvix::scene
