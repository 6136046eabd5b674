// Puts decoded pictures into server-side pixmaps: the off-screen images
// every blit copies from. Over MIT-SHM where the server shares memory with
// us, through the connection otherwise.
#pragma once

#include <X11/Xlib.h>

#include "platform/common/sprites.h"
#include "platform/x11/display_connection.h"

namespace korvix::x11 {

// How the pixels of a window's visual are laid out.
struct PixelFormat {
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colormap = None;
  unsigned long Pack(std::uint32_t rgb) const;
};

class PixmapUploader {
 public:
  explicit PixmapUploader(const DisplayConnection& connection);
  bool uses_shared_memory() const { return shared_memory_; }

  // A pixmap of `image`'s size and `format`'s depth holding its pixels, on
  // the screen of `drawable`. None for an empty image.
  Pixmap Upload(Drawable drawable, const PixelFormat& format, const RgbImage& image) const;

 private:
  void Fill(XImage& target, const PixelFormat& format, const RgbImage& image) const;
  bool UploadShared(Pixmap pixmap, GC gc, const PixelFormat& format, const RgbImage& image) const;
  void UploadPlain(Pixmap pixmap, GC gc, const PixelFormat& format, const RgbImage& image) const;

  const DisplayConnection& connection_;
  bool shared_memory_ = false;
};

}  // namespace korvix::x11
