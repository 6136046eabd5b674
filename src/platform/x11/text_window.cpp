#include "platform/x11/text_window.h"

#include <algorithm>

namespace korvix::x11 {
namespace {

// Rows of the timing list start a little in from its edge, as a list's do.
constexpr int kListTextIndent = 2;
constexpr std::uint32_t kButtonFrameRgb = 0x808080;

const char* ClassName(TextKind kind) {
  switch (kind) {
    case TextKind::kLabel:
      return "KorvixLabel";
    case TextKind::kList:
      return "KorvixList";
    case TextKind::kButton:
      return "KorvixButton";
    case TextKind::kRows:
      return "KorvixFrameRate";
  }
  return "KorvixLabel";
}

XRenderColor RenderColour(std::uint32_t rgb) {
  const auto channel = [rgb](int shift) {
    return static_cast<unsigned short>(((rgb >> shift) & 0xFF) * 0x101);
  };
  return {channel(16), channel(8), channel(0), 0xFFFF};
}

unsigned Dimension(int value) { return static_cast<unsigned>(std::max(1, value)); }

}  // namespace

TextWindow::TextWindow(const DisplayConnection& connection, const PixelFormat& format,
                       Window parent, TextKind kind, const PixelBox& place, TextColours colours,
                       XftFont* font)
    : connection_(connection),
      format_(format),
      kind_(kind),
      place_(place),
      font_(font),
      back_pixel_(format.Pack(colours.back_rgb)),
      cells_(connection, format, back_pixel_, fore_) {
  Display* display = connection.display();
  XSetWindowAttributes attributes{};
  attributes.background_pixel = back_pixel_;
  attributes.border_pixel = 0;
  attributes.colormap = format.colormap;
  // Buttons take their own clicks; everything else goes on to the window
  // beneath, which owns the race's input rules.
  attributes.event_mask =
      ExposureMask | (kind == TextKind::kButton ? ButtonPressMask | ButtonReleaseMask : 0);
  window_ = XCreateWindow(display, parent, place.x, place.y, Dimension(place.width),
                          Dimension(place.height), 0, format.depth, InputOutput, format.visual,
                          CWBackPixel | CWBorderPixel | CWColormap | CWEventMask, &attributes);
  XClassHint class_hint{const_cast<char*>(ClassName(kind)), const_cast<char*>(ClassName(kind))};
  XSetClassHint(display, window_, &class_hint);
  connection.SetUtf8Property(window_, connection.net_wm_name(), "");
  if (kind == TextKind::kList) PublishRows();
  XRenderColor fore = RenderColour(colours.fore_rgb);
  // A DirectColor map of our own has every cell taken by its ramp: no cell
  // is left to allocate, and the packed pixel is the colour.
  fore_allocated_ = XftColorAllocValue(display, format.visual, format.colormap, &fore, &fore_);
  if (!fore_allocated_) fore_ = {format.Pack(colours.fore_rgb), fore};
  cells_.Reset(font_, std::max(1, place.height));
  gc_ = XCreateGC(display, window_, 0, nullptr);
  XSetGraphicsExposures(display, gc_, False);
}

TextWindow::~TextWindow() {
  Display* display = connection_.display();
  if (draw_ != nullptr) XftDrawDestroy(draw_);
  if (buffer_ != None) XFreePixmap(display, buffer_);
  if (fore_allocated_) XftColorFree(display, format_.visual, format_.colormap, &fore_);
  XFreeGC(display, gc_);
  XDestroyWindow(display, window_);
}

void TextWindow::SetText(std::string_view text) {
  if (text == text_) return;
  text_ = text;
  changed_ = true;
  name_due_ = true;
  PublishName(false);
}

// The UTF-8 name alone: the ICCCM name costs a conversion through the
// locale each time.
void TextWindow::PublishName(bool at_once) {
  constexpr auto kNameInterval = std::chrono::milliseconds(250);
  if (!name_due_) return;
  const auto now = std::chrono::steady_clock::now();
  if (!at_once && now - named_at_ < kNameInterval) return;
  connection_.SetUtf8Property(window_, connection_.net_wm_name(), text_);
  named_at_ = now;
  name_due_ = false;
}

void TextWindow::SetFont(XftFont* font) {
  if (font == font_) return;
  font_ = font;
  cells_.Reset(font_, std::max(1, place_.height));
  shown_glyphs_.reset();
  changed_ = true;
}

void TextWindow::MoveResize(const PixelBox& place) {
  place_ = place;
  cells_.Reset(font_, std::max(1, place_.height));
  XMoveResizeWindow(connection_.display(), window_, place.x, place.y, Dimension(place.width),
                    Dimension(place.height));
  shown_glyphs_.reset();
  changed_ = true;
}

void TextWindow::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  shown_glyphs_.reset();
  if (visible) {
    XMapWindow(connection_.display(), window_);
    changed_ = true;
  } else {
    XUnmapWindow(connection_.display(), window_);
  }
}

void TextWindow::ClearRows() {
  rows_.clear();
  PublishRows();
}

void TextWindow::AppendRow(std::string_view row) {
  rows_.emplace_back(row);
  PublishRows();
}

// Indices beyond the end append, as a list box does.
void TextWindow::InsertRow(int index, std::string_view row) {
  const auto at =
      std::clamp<std::size_t>(static_cast<std::size_t>(std::max(index, 0)), 0, rows_.size());
  rows_.emplace(rows_.begin() + static_cast<std::ptrdiff_t>(at), row);
  PublishRows();
}

void TextWindow::RemoveRow(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= rows_.size()) return;
  rows_.erase(rows_.begin() + index);
  PublishRows();
}

void TextWindow::PublishRows() {
  std::string joined;
  for (const std::string& row : rows_) {
    joined += row;
    joined += '\n';
  }
  connection_.SetUtf8Property(window_, connection_.rows(), joined);
  changed_ = true;
}

// A label whose drawing is still on screen draws only from the first
// glyph that changed: the race clock changes its last digits each frame.
void TextWindow::DrawIfChanged() {
  PublishName(false);
  if (!changed_) return;
  if (kind_ == TextKind::kLabel && visible_ && shown_glyphs_ && font_ != nullptr) {
    DrawChangedGlyphs();
  } else {
    DrawNow();
  }
}

void TextWindow::DrawChangedGlyphs() {
  changed_ = false;
  std::vector<XftCharSpec>& glyphs = laid_out_;
  const bool squeezed = LayOutGlyphs(glyphs);
  const std::vector<XftCharSpec>& shown = *shown_glyphs_;
  const auto same = [](const XftCharSpec& a, const XftCharSpec& b) {
    return a.ucs4 == b.ucs4 && a.x == b.x;
  };
  std::size_t first = 0;
  while (first < glyphs.size() && first < shown.size() && same(glyphs[first], shown[first]))
    ++first;
  if (first == glyphs.size() && first == shown.size()) return;
  // A changed glyph that did not move starts its place where it started:
  // cells redraw from it. Otherwise the glyph before may reach into the
  // changed one's place, and goes too.
  const bool moved =
      first >= glyphs.size() || first >= shown.size() || glyphs[first].x != shown[first].x;
  if (CopyCells(glyphs, moved && first > 0 ? first - 1 : first)) {
    std::swap(*shown_glyphs_, laid_out_);
    return;
  }
  if (first > 0) --first;
  // Squeezed glyphs may overlap further back, and are all drawn again.
  if (squeezed) first = 0;
  int from = buffer_width_;
  if (first < shown.size()) from = std::min<int>(from, shown[first].x);
  if (first < glyphs.size()) from = std::min<int>(from, glyphs[first].x);
  from = std::max(0, from);
  Display* display = connection_.display();
  XSetForeground(display, gc_, back_pixel_);
  XFillRectangle(display, buffer_, gc_, from, 0, Dimension(buffer_width_ - from),
                 Dimension(buffer_height_));
  XftDrawCharSpec(draw_, &fore_, font_, glyphs.data() + first,
                  static_cast<int>(glyphs.size() - first));
  XCopyArea(display, buffer_, window_, gc_, from, 0, Dimension(buffer_width_ - from),
            Dimension(buffer_height_), from, 0);
  shown_end_ = buffer_width_;
  shown_by_cells_ = false;
  // The two buffers change places: no allocation a frame.
  std::swap(*shown_glyphs_, laid_out_);
}

void TextWindow::EnsureBuffer() {
  Display* display = connection_.display();
  const int width = std::max(1, place_.width);
  const int height = std::max(1, place_.height);
  if (buffer_ != None && width == buffer_width_ && height == buffer_height_) return;
  if (buffer_ != None) XFreePixmap(display, buffer_);
  buffer_ = XCreatePixmap(display, window_, Dimension(width), Dimension(height),
                          static_cast<unsigned>(format_.depth));
  buffer_width_ = width;
  buffer_height_ = height;
  if (draw_ == nullptr) {
    draw_ = XftDrawCreate(display, buffer_, format_.visual, format_.colormap);
  } else {
    XftDrawChange(draw_, buffer_);
  }
}

void TextWindow::DrawNow() {
  changed_ = false;
  shown_glyphs_.reset();
  if (!visible_) return;
  EnsureBuffer();
  Display* display = connection_.display();
  XSetForeground(display, gc_, back_pixel_);
  XFillRectangle(display, buffer_, gc_, 0, 0, Dimension(buffer_width_), Dimension(buffer_height_));
  if (font_ != nullptr && draw_ != nullptr) {
    switch (kind_) {
      case TextKind::kLabel:
        shown_glyphs_.emplace();
        LayOutGlyphs(*shown_glyphs_);
        XftDrawCharSpec(draw_, &fore_, font_, shown_glyphs_->data(),
                        static_cast<int>(shown_glyphs_->size()));
        break;
      case TextKind::kList:
      case TextKind::kRows:
        DrawRows(draw_);
        break;
      case TextKind::kButton:
        DrawButton(draw_);
        break;
    }
  }
  XCopyArea(display, buffer_, window_, gc_, 0, 0, Dimension(buffer_width_),
            Dimension(buffer_height_), 0, 0);
  shown_end_ = buffer_width_;
  shown_by_cells_ = false;
}

// Straight onto the window: the buffer is left behind, and only a whole
// redraw, or the glyphs from a changed one on, are copied from it again.
// Each glyph owns the columns from its pen, or from where the ink before
// ends if that is further, up to where the next glyph's begin: with no two
// inks in one column, the cells draw what Xft's compositing would. False,
// with nothing drawn, when a glyph has no cell or two inks meet.
bool TextWindow::CopyCells(const std::vector<XftCharSpec>& glyphs, std::size_t first) {
  cell_starts_.resize(glyphs.size() + 1);
  int ink_end = 0;
  for (std::size_t at = 0; at < glyphs.size(); ++at) {
    const GlyphShape* shape = cells_.Shape(glyphs[at].ucs4);
    if (shape == nullptr || glyphs[at].x + shape->ink_left < ink_end) return false;
    cell_starts_[at] = std::max<int>(glyphs[at].x, ink_end);
    ink_end = glyphs[at].x + shape->ink_right;
  }
  const int end =
      glyphs.empty() ? 0 : std::max(ink_end, glyphs.back().x + cells_.Advance(glyphs.back().ucs4));
  // Xft's glyphs may have put ink anywhere: the cells cover them all once.
  if (!shown_by_cells_) first = 0;
  cell_starts_[glyphs.size()] = end;
  Display* display = connection_.display();
  for (std::size_t at = first; at < glyphs.size(); ++at) {
    const int start = cell_starts_[at];
    const int width = cell_starts_[at + 1] - start;
    if (width <= 0) continue;
    XCopyArea(display, cells_.Cell(glyphs[at].ucs4, window_), window_, gc_, start - glyphs[at].x, 0,
              Dimension(width), Dimension(buffer_height_), start, 0);
  }
  if (shown_end_ > end) {
    XClearArea(display, window_, end, 0, Dimension(shown_end_ - end), Dimension(buffer_height_),
               False);
  }
  shown_end_ = end;
  shown_by_cells_ = true;
  return true;
}

// A face that draws wider than the design's (a substitute for the design
// face) would lose the text's end: such a text is squeezed into the label,
// each character moved in proportion, as the Win32 layer does.
bool TextWindow::LayOutGlyphs(std::vector<XftCharSpec>& glyphs) {
  glyphs.clear();
  int pen = 0;
  const auto* bytes = reinterpret_cast<const FcChar8*>(text_.data());
  for (int at = 0, left = static_cast<int>(text_.size()); left > 0;) {
    // ASCII, the clock's every frame, needs no decoding.
    FcChar32 character = bytes[at];
    const int used = character < 0x80 ? 1 : FcUtf8ToUcs4(bytes + at, &character, left);
    if (used <= 0) break;
    at += used;
    left -= used;
    glyphs.push_back({character, static_cast<short>(pen), static_cast<short>(font_->ascent)});
    pen += cells_.Advance(character);
  }
  if (pen <= place_.width || pen <= 0) return false;
  for (XftCharSpec& glyph : glyphs) {
    glyph.x = static_cast<short>(static_cast<long>(glyph.x) * place_.width / pen);
  }
  return true;
}

void TextWindow::DrawRows(XftDraw* draw) const {
  const int line = std::max(1, font_->ascent + font_->descent);
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    const int top = static_cast<int>(r) * line;
    if (top >= buffer_height_) break;
    XftDrawStringUtf8(draw, &fore_, font_, kListTextIndent, top + font_->ascent,
                      reinterpret_cast<const FcChar8*>(rows_[r].data()),
                      static_cast<int>(rows_[r].size()));
  }
}

void TextWindow::DrawButton(XftDraw* draw) const {
  Display* display = connection_.display();
  XSetForeground(display, gc_, format_.Pack(kButtonFrameRgb));
  XDrawRectangle(display, buffer_, gc_, 0, 0, Dimension(buffer_width_ - 1),
                 Dimension(buffer_height_ - 1));
  XGlyphInfo glyphs{};
  XftTextExtentsUtf8(display, font_, reinterpret_cast<const FcChar8*>(text_.data()),
                     static_cast<int>(text_.size()), &glyphs);
  const int x = (buffer_width_ - glyphs.xOff) / 2;
  const int y = (buffer_height_ - (font_->ascent + font_->descent)) / 2 + font_->ascent;
  XftDrawStringUtf8(draw, &fore_, font_, x, y, reinterpret_cast<const FcChar8*>(text_.data()),
                    static_cast<int>(text_.size()));
}

}  // namespace korvix::x11
