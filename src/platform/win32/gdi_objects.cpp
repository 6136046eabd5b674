/*
 * Lends out one brush per colour and swaps a font into a DC for one drawing, undoing that by
 * scope.
 */
#include "platform/win32/gdi_objects.h"

namespace korvix::win32 {

HBRUSH BrushCache::For(Colour colour) {
  auto found = brushes_.find(colour);
  if (found == brushes_.end()) {
    found = brushes_.emplace(colour, OwnedBrush(CreateSolidBrush(colour))).first;
  }
  return found->second.get();
}

FontSelection::FontSelection(HDC dc, HFONT font) : dc_(dc) {
  // before_ stays null when nothing was selected, which tells the destructor to leave the DC
  // alone.
  if (font != nullptr && GetCurrentObject(dc, OBJ_FONT) != font) before_ = SelectObject(dc, font);
}

FontSelection::~FontSelection() {
  if (before_ != nullptr) SelectObject(dc_, before_);
}

LRESULT EraseClientArea(HWND window, HDC dc, HBRUSH brush) {
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, brush);
  return TRUE;
}

}  // namespace korvix::win32
