// A control that shows text: a label, the timing list or a button, each a
// child window of its own. Other programs read what it shows: a label's or
// a button's window is named by its text (within a quarter of a second of
// a change), and the list keeps its rows in a property, one per line; both
// in UTF-8. It draws off-screen and copies the
// result in, or copies whole glyph cells, so the clock's text, rewritten
// every frame, never flickers.
#pragma once

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/x11/display_connection.h"
#include "platform/x11/glyph_cells.h"
#include "platform/x11/pixmap_upload.h"
#include "toolkit/design.h"

namespace korvix::x11 {

struct PixelBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// kRows: rows like a list's, in a window of its own class (the frame-rate
// overlay).
enum class TextKind { kLabel, kList, kButton, kRows };

struct TextColours {
  std::uint32_t fore_rgb = 0xFFFFFF;  // 0x00RRGGBB
  std::uint32_t back_rgb = 0x000000;
};

class TextWindow {
 public:
  TextWindow(const DisplayConnection& connection, const PixelFormat& format, Window parent,
             TextKind kind, const PixelBox& place, TextColours colours, XftFont* font);
  ~TextWindow();
  TextWindow(const TextWindow&) = delete;
  TextWindow& operator=(const TextWindow&) = delete;

  Window window() const { return window_; }
  const PixelBox& place() const { return place_; }
  bool visible() const { return visible_; }
  const std::string& text() const { return text_; }
  const std::vector<std::string>& rows() const { return rows_; }

  void SetText(std::string_view text);
  void SetFont(XftFont* font);
  void MoveResize(const PixelBox& place);
  void SetVisible(bool visible);
  void ClearRows();
  void AppendRow(std::string_view row);
  void InsertRow(int index, std::string_view row);
  void RemoveRow(int index);

  // Draws what changed since the last call, and names the window by a text
  // held back long enough; DrawNow draws regardless (an Expose, a repaint).
  void DrawIfChanged();
  // A text that keeps changing (the clock's, every frame) names the window
  // a few times a second, not every time: `at_once` names it now.
  void PublishName(bool at_once);
  void DrawNow();

 private:
  void PublishRows();
  // The glyphs of the text at their places, into `glyphs`; true when they
  // were squeezed into the label.
  bool LayOutGlyphs(std::vector<XftCharSpec>& glyphs);
  void DrawChangedGlyphs();
  bool CopyCells(const std::vector<XftCharSpec>& glyphs, std::size_t first);
  void DrawRows(XftDraw* draw) const;
  void DrawButton(XftDraw* draw) const;
  void EnsureBuffer();

  const DisplayConnection& connection_;
  PixelFormat format_;
  TextKind kind_;
  PixelBox place_;
  XftFont* font_;
  unsigned long back_pixel_;
  XftColor fore_{};
  bool fore_allocated_ = false;
  Window window_ = None;
  Pixmap buffer_ = None;
  int buffer_width_ = 0;
  int buffer_height_ = 0;
  XftDraw* draw_ = nullptr;
  GC gc_ = nullptr;
  std::string text_;
  std::vector<std::string> rows_;
  bool visible_ = false;
  bool changed_ = true;
  bool name_due_ = false;
  std::chrono::steady_clock::time_point named_at_{};
  // A label's glyphs as its buffer and window show them; none when they
  // must be drawn whole.
  std::optional<std::vector<XftCharSpec>> shown_glyphs_;
  std::vector<XftCharSpec> laid_out_;
  // Where the window shows only the background from, on the right.
  int shown_end_ = 0;
  bool shown_by_cells_ = false;
  GlyphCells cells_;
  std::vector<int> cell_starts_;  // kept, so a frame allocates nothing
};

}  // namespace korvix::x11
