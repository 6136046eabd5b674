/*
 * Lends out one cached solid brush per colour, still owned by the cache, and fills client areas
 * with a given brush.
 */
#include "window/win32/gdi_objects.h"

namespace korvix::win32 {

HBRUSH BrushCache::For(Colour colour) {
  auto found = brushes_.find(colour);
  if (found == brushes_.end()) {
    found = brushes_.emplace(colour, OwnedBrush(CreateSolidBrush(colour))).first;
  }
  return found->second.get();
}

LRESULT EraseClientArea(HWND window, HDC dc, HBRUSH brush) {
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, brush);
  // Nonzero is the WM_ERASEBKGND answer for an erased background.
  return TRUE;
}

}  // namespace korvix::win32
