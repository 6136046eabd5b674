// The black windows over every monitor but the primary one while a
// full-screen race runs: borderless, untitled, above everything, the
// pointer hidden over them. Their input goes to the race window's normaliser.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/x11/display_connection.h"
#include "platform/x11/pixmap_upload.h"
#include "platform/x11/text_window.h"
#include "toolkit/input.h"

namespace korvix::x11 {

class CoverWindows {
 public:
  CoverWindows(const DisplayConnection& connection, const PixelFormat& format,
               InputNormaliser& input);
  ~CoverWindows();
  CoverWindows(const CoverWindows&) = delete;
  CoverWindows& operator=(const CoverWindows&) = delete;

  // One cover exactly over each place (root pixels), no other. Pointer
  // moves are told to the handlers in screen pixels: root pixels less
  // `origin`, the primary monitor's corner.
  void Lay(const std::vector<PixelBox>& places, int origin_x, int origin_y, Cursor cursor);
  const std::vector<Window>& windows() const { return windows_; }

  bool Covers(Window window) const;
  // True when the event was a cover's.
  bool Handle(const XEvent& event);

 private:
  Window Create(const PixelBox& place, Cursor cursor) const;

  const DisplayConnection& connection_;
  PixelFormat format_;
  InputNormaliser& input_;
  std::vector<Window> windows_;
  int origin_x_ = 0;
  int origin_y_ = 0;
};

}  // namespace korvix::x11
