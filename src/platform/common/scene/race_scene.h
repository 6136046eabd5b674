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

// Twips and pixels at the saver's fixed 96 dots per inch.
inline constexpr float kTwipsPerPixel = 15.0f;
Rect ToPixels(const TwipRect& place);
TwipRect ToTwips(const Rect& place);

class RaceScene {
 public:
  explicit RaceScene(TextPainter& text) : text_(text) {}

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
  // Texts changed since the last call, or run over by a blit, are drawn.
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
    bool changed = true;
    std::string text;
    std::vector<std::string> rows;
    RgbImage picture;
  };

  Control* Find(ControlId id);
  const Control* Find(ControlId id) const;
  void Draw(Control& control);
  void DrawLabel(Control& control, Font& font);
  void DrawRows(Control& control, Font& font);
  void DrawButton(Control& control, Font& font);

  TextPainter& text_;
  Canvas canvas_;
  std::uint32_t back_rgb_ = 0;
  FontDesign window_font_;
  std::map<ControlId, Control> controls_;
};

}  // namespace korvix::scene
