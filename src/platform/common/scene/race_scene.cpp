/*
 * Keeps a window's controls as data and brings the canvas up to date with them in passes. The
 * setters mostly record what changed, and DrawChangedControls then draws the least it can: a whole
 * control, the rows or glyphs that differ from those last drawn, or the part that a blit covered.
 * Create fills in the controls and Resize gives the canvas its memory and paints it all. Pictures
 * blitted between passes go straight to the canvas, and the next pass restores the visible
 * controls on top of them.
 */
#include "platform/common/scene/race_scene.h"

#include <algorithm>
#include <cmath>

namespace korvix::scene {
namespace {

// Rows of the timing list start a little in from its edge, as a list's do.
constexpr int kListTextIndent = 2;
constexpr std::uint32_t kButtonFrameRgb = 0x808080;

int Pixels(float twips, float twips_per_pixel) {
  // Rounds to the nearest pixel: at 15 twips a pixel, 100 twips are 6.67 and give 7.
  return static_cast<int>(std::lround(twips / twips_per_pixel));
}

// 0x00BBGGRR, the design's colour order, to 0x00RRGGBB.
std::uint32_t Rgb(Colour colour) {
  // Swaps the outer bytes and keeps green: 0x00FF8040 becomes 0x004080FF.
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The system's colours of a dialog: black text on the window's grey.
constexpr std::uint32_t kSystemTextRgb = 0x000000;
constexpr std::uint32_t kSystemFaceRgb = 0xF0F0F0;

std::uint32_t ForeOf(const ControlDesign& control) {
  return control.system_colours ? kSystemTextRgb : Rgb(control.fore);
}

std::uint32_t BackOf(const ControlDesign& control) {
  return control.system_colours ? kSystemFaceRgb : Rgb(control.back);
}

}  // namespace

float TwipsPerPixelAt(int dots_per_inch) {
  // An inch has 1440 twips, so 96 dots per inch give 15 twips a pixel and 144 give 10. Zero or a
  // negative value falls back to the default, which also keeps the divisor above zero.
  return 1440.0f / static_cast<float>(dots_per_inch > 0 ? dots_per_inch : kDotsPerInch);
}

Rect ToPixels(const TwipRect& place, float twips_per_pixel) {
  // Position and size are rounded separately, so a right edge can differ by a pixel from its own
  // rounding: left 20 and width 20 at 15 twips a pixel give 1 + 1 = 2, while 40 twips alone would
  // give 3.
  return {Pixels(place.left, twips_per_pixel), Pixels(place.top, twips_per_pixel),
          Pixels(place.width, twips_per_pixel), Pixels(place.height, twips_per_pixel)};
}

TwipRect ToTwips(const Rect& place, float twips_per_pixel) {
  return {place.x * twips_per_pixel, place.y * twips_per_pixel, place.width * twips_per_pixel,
          place.height * twips_per_pixel};
}

void RaceScene::SetDotsPerInch(int dots_per_inch) {
  // Only stores the value: places already worked out and pixels already drawn stay as they are,
  // and fonts follow at the next OpenFont.
  dots_per_inch_ = dots_per_inch > 0 ? dots_per_inch : kDotsPerInch;
}

// A point is 1/72 inch on every screen: the face is opened at the size that
// many dots make at 96 dots per inch.
Font* RaceScene::OpenFont(const FontDesign& design) {
  if (dots_per_inch_ == kDotsPerInch) return text_.Open(design);
  FontDesign at_dpi = design;
  // 9 points at 144 dots per inch are opened as 13.5, which at 96 make 18 pixels, the same eighth
  // of an inch.
  at_dpi.points = design.points * static_cast<float>(dots_per_inch_) / kDotsPerInch;
  return text_.Open(at_dpi);
}

void RaceScene::Create(const WindowDesign& design) {
  back_rgb_ = design.system_colours ? kSystemFaceRgb : Rgb(design.back);
  window_font_ = design.font;
  shown_bounds_.reset();
  for (const ControlDesign& design_control : design.controls) {
    // An id that exists already is overwritten in place. Nothing is drawn here; the controls
    // appear with Resize or Repaint.
    Control& control = controls_[design_control.id];
    control.design = design_control;
    control.font = design_control.has_font ? design_control.font : window_font_;
    control.place = ToPixels(design_control.place, twips_per_pixel());
    control.visible = design_control.visible;
    control.text = design_control.text;
    if (design_control.kind == ControlKind::kPicture) {
      control.picture = common::EmbeddedPicture(design_control.picture, design_control.sprite);
      // A picture takes its size from the image, whatever the design's place says.
      control.place.width = control.picture.width;
      control.place.height = control.picture.height;
    }
  }
}

void RaceScene::Resize(int width, int height) {
  canvas_.Resize(width, height);
  // The canvas comes back black and without the old contents, so everything has to be drawn again.
  Repaint();
}

RaceScene::Control* RaceScene::Find(ControlId id) {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : &found->second;
}

const RaceScene::Control* RaceScene::Find(ControlId id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : &found->second;
}

// A label compares its text with the one it shows when the frame is drawn.
void RaceScene::SetText(ControlId id, std::string_view text) {
  Control* control = Find(id);
  if (control == nullptr || control->text == text) return;
  control->text = text;
  // Set for a label, this would force a full Draw and bypass DrawChangedText, which redraws only
  // the glyphs that differ.
  if (control->design.kind != ControlKind::kLabel) control->changed = true;
}

void RaceScene::SetFontSize(ControlId id, float points) {
  Control* control = Find(id);
  if (control == nullptr || control->font.points == points) return;
  control->font.points = points;
  control->changed = true;
}

// What the control covered before is background again.
void RaceScene::SetControlPlace(ControlId id, const Rect& place) {
  Control* control = Find(id);
  if (control == nullptr) return;
  // Has to run before the new position is stored, while `place` still says where the old pixels
  // are. A hidden control has none to erase.
  if (control->visible) canvas_.Fill(control->place, back_rgb_);
  shown_bounds_.reset();
  control->place.x = place.x;
  control->place.y = place.y;
  // A picture keeps its image's size and only moves.
  if (control->design.kind != ControlKind::kPicture) {
    control->place.width = place.width;
    control->place.height = place.height;
  }
  control->changed = true;
}

void RaceScene::SetControlVisible(ControlId id, bool visible) {
  Control* control = Find(id);
  if (control == nullptr || control->visible == visible) return;
  control->visible = visible;
  shown_bounds_.reset();
  if (!visible) canvas_.Fill(control->place, back_rgb_);
  // A control being shown is drawn whole at the next pass, which also picks up any text or rows
  // set while it was hidden.
  control->changed = true;
}

void RaceScene::ListClear(ControlId id) {
  if (Control* control = Find(id)) {
    // No flag is needed: the next pass compares the rows with drawn_rows, so a list cleared and
    // refilled with the same rows draws nothing.
    control->rows.clear();
  }
}

// Indices beyond the end append, as a list box does.
void RaceScene::ListInsert(ControlId id, int index, std::string_view row) {
  Control* control = Find(id);
  if (control == nullptr) return;
  // A negative index inserts at the front; with 4 rows, index 9 becomes 4.
  const auto at = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(index, 0)), 0,
                                          control->rows.size());
  control->rows.emplace(control->rows.begin() + static_cast<std::ptrdiff_t>(at), row);
}

void RaceScene::ListAppend(ControlId id, std::string_view row) {
  ListInsert(id, static_cast<int>(Find(id) != nullptr ? Find(id)->rows.size() : 0), row);
}

void RaceScene::ListRemove(ControlId id, int index) {
  Control* control = Find(id);
  // Unlike ListInsert, an index out of range is ignored and not clamped.
  if (control == nullptr || index < 0 || static_cast<std::size_t>(index) >= control->rows.size()) {
    return;
  }
  control->rows.erase(control->rows.begin() + index);
}

const RgbImage* RaceScene::Picture(ControlId id) const {
  const Control* control = Find(id);
  return control != nullptr && control->design.kind == ControlKind::kPicture ? &control->picture
                                                                             : nullptr;
}

void RaceScene::Blit(ControlId picture, int x, int y, int width, int height) {
  const RgbImage* image = Picture(picture);
  if (image == nullptr || width <= 0 || height <= 0) return;
  canvas_.Blit(*image, x, y, width, height);
  // The same limits as in Canvas::Blit, so that only what was really covered is marked.
  const Rect drawn{x, y, std::min(width, image->width), std::min(height, image->height)};
  if (Intersect(drawn, ShownBounds()).empty()) return;
  for (auto& [id, control] : controls_) {
    // Only marks the part: it is redrawn at the next pass, once for however many blits crossed it.
    // Controls that were missed add an empty rectangle, which Bounds passes over.
    if (control.visible) control.dirty = Bounds(control.dirty, Intersect(control.place, drawn));
  }
}

// Most blits miss every control: they are told by one rectangle.
const Rect& RaceScene::ShownBounds() {
  // Cached until a control's place or visibility changes; code that changes either has to reset
  // shown_bounds_, or Blit would skip controls it has covered.
  if (!shown_bounds_) {
    Rect bounds;
    for (const auto& [id, control] : controls_) {
      if (control.visible) bounds = Bounds(bounds, control.place);
    }
    shown_bounds_ = bounds;
  }
  return *shown_bounds_;
}

void RaceScene::Repaint() {
  // The background goes down first, since it wipes the controls as well.
  canvas_.Fill({0, 0, canvas_.width(), canvas_.height()}, back_rgb_);
  for (auto& [id, control] : controls_) control.changed = true;
  DrawChangedControls();
}

void RaceScene::DrawChangedControls() {
  for (auto& [id, control] : controls_) {
    if (control.visible && control.changed) {
      Draw(control);
    } else if (control.visible) {
      if (control.design.kind == ControlKind::kList) DrawChangedRows(control);
      if (control.design.kind == ControlKind::kLabel && control.text != control.drawn_text) {
        DrawChangedText(control);
      }
      // Comes after the row and text updates, so the part is drawn with the current contents.
      if (!control.dirty.empty()) DrawPart(control, control.dirty);
    }
    // Cleared for hidden controls too; nothing is lost, as SetControlVisible sets it again when
    // one is shown.
    control.changed = false;
    control.dirty = {};
    // Has to follow DrawChangedRows, which needs the old rows to compare with. The test spares
    // copying the strings when nothing changed.
    if (control.drawn_rows != control.rows) control.drawn_rows = control.rows;
  }
}

void RaceScene::Draw(Control& control) {
  if (control.design.kind == ControlKind::kPicture) {
    canvas_.Blit(control.picture, control.place.x, control.place.y, control.picture.width,
                 control.picture.height);
    return;
  }
  canvas_.Fill(control.place, BackOf(control.design));
  // Recorded even if no font opens, or the label would count as changed at each pass.
  if (control.design.kind == ControlKind::kLabel) control.drawn_text = control.text;
  Font* font = OpenFont(control.font);
  if (font == nullptr) return;
  switch (control.design.kind) {
    case ControlKind::kList:
      DrawRows(control, *font, control.place);
      break;
    case ControlKind::kButton:
      DrawButton(control, *font);
      break;
    default:
      DrawLabel(control, *font, control.place);
      break;
  }
}

void RaceScene::DrawPart(Control& control, const Rect& clip) {
  const Rect part = Intersect(clip, control.place);
  if (part.empty()) return;
  const ControlKind kind = control.design.kind;
  // These two have no partial drawing, so any damage to them redraws them whole.
  if (kind == ControlKind::kPicture || kind == ControlKind::kButton) return Draw(control);
  // Glyph edges are blended with what lies under them, so the old ones must be wiped first or they
  // would show through.
  canvas_.Fill(part, BackOf(control.design));
  Font* font = OpenFont(control.font);
  if (font == nullptr) return;
  if (kind == ControlKind::kList) {
    DrawRows(control, *font, part);
  } else {
    DrawLabel(control, *font, part);
  }
}

// A row whose text differs from the one drawn there, or that came or went.
void RaceScene::DrawChangedRows(Control& control) {
  Font* font = OpenFont(control.font);
  if (font == nullptr) return;
  // Covers the longer of the two lists: when 5 rows shrink to 3, rows 3 and 4 differ as well, and
  // DrawPart leaves only background there.
  const std::size_t rows = std::max(control.rows.size(), control.drawn_rows.size());
  for (std::size_t r = 0; r < rows; ++r) {
    const bool same = r < control.rows.size() && r < control.drawn_rows.size() &&
                      control.rows[r] == control.drawn_rows[r];
    if (!same) DrawPart(control, RowPlace(control, *font, r));
  }
}

// The clock changes its last digits a frame: the glyphs before them stay.
void RaceScene::DrawChangedText(Control& control) {
  Font* font = OpenFont(control.font);
  const std::optional<Rect> ink =
      font == nullptr
          ? std::nullopt
          : TextPainter::ChangedInk(*font, DecodeUtf8(control.drawn_text), DecodeUtf8(control.text),
                                    control.place.x, control.place.y, control.place.width);
  // Without a font or a usable comparison the label is drawn whole; Draw then records the text
  // itself.
  if (!ink) return Draw(control);
  control.drawn_text = control.text;
  if (!ink->empty()) DrawPart(control, *ink);
}

Rect RaceScene::RowPlace(const Control& control, Font& font, std::size_t row) const {
  // At least 1, so that rows do not all fall on the same place. A row below the list's bottom
  // gives an empty rectangle, which DrawPart ignores.
  const int line = std::max(1, font.line_height());
  return Intersect(control.place, {control.place.x, control.place.y + static_cast<int>(row) * line,
                                   control.place.width, line});
}

// Each caller has filled `clip` with the label's background.
void RaceScene::DrawLabel(Control& control, Font& font, const Rect& clip) {
  text_.DrawOn(canvas_, font, DecodeUtf8(control.text), control.place.x, control.place.y,
               control.place.width, ForeOf(control.design), BackOf(control.design), clip);
}

void RaceScene::DrawRows(Control& control, Font& font, const Rect& clip) {
  const int line = std::max(1, font.line_height());
  for (std::size_t r = 0; r < control.rows.size(); ++r) {
    const int top = static_cast<int>(r) * line;
    if (top >= control.place.height) break;
    // A glyph may reach into the rows beside its own.
    const Rect reach{control.place.x, control.place.y + top - line, control.place.width, 3 * line};
    // With lines of 13 pixels, redrawing row 2 (26 to 39) also draws rows 1 and 3, clipped to that
    // strip, since their glyphs may have reached into it; row 4 only touches it and is skipped.
    if (Intersect(reach, clip).empty()) continue;
    text_.Draw(canvas_, font, DecodeUtf8(control.rows[r]), control.place.x + kListTextIndent,
               control.place.y + top, 0, ForeOf(control.design), clip);
  }
}

void RaceScene::DrawButton(Control& control, Font& font) {
  const Rect& at = control.place;
  canvas_.Fill({at.x, at.y, at.width, 1}, kButtonFrameRgb);
  canvas_.Fill({at.x, at.y + at.height - 1, at.width, 1}, kButtonFrameRgb);
  canvas_.Fill({at.x, at.y, 1, at.height}, kButtonFrameRgb);
  canvas_.Fill({at.x + at.width - 1, at.y, 1, at.height}, kButtonFrameRgb);
  const std::u32string text = DecodeUtf8(control.text);
  // Text wider than the button gets a negative offset, so it sticks out evenly on both sides and
  // is cut by the clip `at`.
  const int x = at.x + (at.width - font.Measure(text)) / 2;
  const int y = at.y + (at.height - font.line_height()) / 2;
  text_.Draw(canvas_, font, text, x, y, 0, ForeOf(control.design), at);
}

std::optional<ControlId> RaceScene::ButtonAt(int x, int y) const {
  for (const auto& [id, control] : controls_) {
    // The right and bottom edges are outside: a button at x = 10 with a width of 20 answers to 10
    // through 29.
    if (control.design.kind == ControlKind::kButton && control.visible &&
        !Intersect(control.place, {x, y, 1, 1}).empty()) {
      return id;
    }
  }
  return std::nullopt;
}

std::string RaceScene::TextOf(ControlId id) const {
  const Control* control = Find(id);
  // Gives the text last set, even if it has not been drawn yet, and an empty string for an unknown
  // id.
  return control != nullptr ? control->text : std::string();
}

std::vector<std::string> RaceScene::RowsOf(ControlId id) const {
  const Control* control = Find(id);
  return control != nullptr ? control->rows : std::vector<std::string>();
}

Rect RaceScene::PlaceOf(ControlId id) const {
  const Control* control = Find(id);
  return control != nullptr ? control->place : Rect{};
}

}  // namespace korvix::scene
