// A picture box: a hidden child window holding one bitmap resource. The
// bitmap stays selected into a memory DC compatible with the screen, the
// source of every blit the race makes from it.
#pragma once

#include <windows.h>

#include "platform/win32/gdi_objects.h"

namespace korvix::win32 {

class PictureBox {
 public:
  // Loads bitmap resource `bitmap_id` and creates the box at (x, y) of
  // `parent`, sized to the bitmap.
  PictureBox(HINSTANCE instance, HWND parent, int control_id, int bitmap_id, POINT at,
             bool visible);
  ~PictureBox();
  PictureBox(const PictureBox&) = delete;
  PictureBox& operator=(const PictureBox&) = delete;

  HWND window() const { return window_; }
  HDC surface() const { return surface_; }
  // The bitmap's size in pixels; 0 x 0 when the resource is missing.
  SIZE size() const { return size_; }

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  static bool RegisterClassOnce(HINSTANCE instance);
  LRESULT OnPaint(HWND window);

  OwnedBitmap bitmap_;
  HDC surface_ = nullptr;
  HGDIOBJ bitmap_before_ = nullptr;
  SIZE size_{0, 0};
  HWND window_ = nullptr;
};

}  // namespace korvix::win32
