// Ownership of the GDI objects this layer creates: fonts and brushes are
// deleted with their owner, never left behind frame after frame.
#pragma once

#include <windows.h>

#include <map>
#include <utility>

#include "toolkit/design.h"

namespace korvix::win32 {

// Owns one GDI object (HFONT, HBRUSH, HBITMAP); deletes it when replaced or
// destroyed. Whoever selects it into a DC must select it out first.
template <typename Handle>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(Handle handle) : handle_(handle) {}
  GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  ~GdiObject() { Reset(nullptr); }

  Handle get() const { return handle_; }
  void Reset(Handle handle) {
    if (handle_ != nullptr) DeleteObject(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = nullptr;
};

using OwnedFont = GdiObject<HFONT>;
using OwnedBrush = GdiObject<HBRUSH>;
using OwnedBitmap = GdiObject<HBITMAP>;

// One solid brush per colour, made on first use, for WM_CTLCOLOR* answers.
class BrushCache {
 public:
  HBRUSH For(Colour colour);

 private:
  std::map<Colour, OwnedBrush> brushes_;
};

// A font selected into a DC for one drawing, and the DC's own font back
// after it. The controls select their font themselves before they ask
// their parent to draw them: then nothing is selected at all.
class FontSelection {
 public:
  FontSelection(HDC dc, HFONT font);
  ~FontSelection();
  FontSelection(const FontSelection&) = delete;
  FontSelection& operator=(const FontSelection&) = delete;

 private:
  HDC dc_;
  HGDIOBJ before_ = nullptr;
};

// WM_ERASEBKGND: fills the window's whole client area with `brush`.
LRESULT EraseClientArea(HWND window, HDC dc, HBRUSH brush);

}  // namespace korvix::win32
