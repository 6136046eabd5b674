/*
 * Turns a decoded picture into a server-side pixmap. Upload makes the pixmap and a graphics
 * context, then tries the shared memory path and falls back to a plain XPutImage when that path
 * reports that it drew nothing. Both paths build a client-side XImage and have Fill convert it
 * pixel by pixel through PixelFormat::Pack. Whether shared memory is tried at all is settled once,
 * in the constructor.
 */
#include "platform/x11/pixmap_upload.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>

namespace korvix::x11 {
namespace {

// Scales an 8-bit channel into the bits of `mask`.
unsigned long Channel(std::uint32_t value, unsigned long mask) {
  // Without bits the shift below would be the full width of the type, which C++ leaves undefined.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  // For mask 0xF800, 5 bits from bit 11, 255 becomes 255 >> 3 = 31 and lands as 0xF800. For a
  // 10-bit mask it becomes 255 << 2 = 1020, a little short of the full 1023.
  const unsigned long scaled = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
  return (scaled << shift) & mask;
}

}  // namespace

unsigned long PixelFormat::Pack(std::uint32_t rgb) const {
  return Channel((rgb >> 16) & 0xFF, visual->red_mask) |
         Channel((rgb >> 8) & 0xFF, visual->green_mask) | Channel(rgb & 0xFF, visual->blue_mask);
}

// A connection that is not local never reaches the extension query.
PixmapUploader::PixmapUploader(const DisplayConnection& connection)
    : connection_(connection),
      shared_memory_(connection.local() && XShmQueryExtension(connection.display()) == True) {}

Pixmap PixmapUploader::Upload(Drawable drawable, const PixelFormat& format,
                              const RgbImage& image) const {
  if (image.width <= 0 || image.height <= 0) return None;
  Display* display = connection_.display();
  const Pixmap pixmap =
      XCreatePixmap(display, drawable, static_cast<unsigned>(image.width),
                    static_cast<unsigned>(image.height), static_cast<unsigned>(format.depth));
  GC gc = XCreateGC(display, pixmap, 0, nullptr);
  if (!shared_memory_ || !UploadShared(pixmap, gc, format, image)) {
    UploadPlain(pixmap, gc, format, image);
  }
  XFreeGC(display, gc);
  return pixmap;
}

void PixmapUploader::Fill(XImage& target, const PixelFormat& format, const RgbImage& image) const {
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // XPutPixel follows the image's own byte order and bits per pixel, so this loop serves
      // either kind of image.
      XPutPixel(&target, x, y,
                format.Pack(image.pixels[static_cast<std::size_t>(y) * image.width + x]));
    }
  }
}

bool PixmapUploader::UploadShared(Pixmap pixmap, GC gc, const PixelFormat& format,
                                  const RgbImage& image) const {
  Display* display = connection_.display();
  XShmSegmentInfo segment{};
  XImage* shared = XShmCreateImage(display, format.visual, static_cast<unsigned>(format.depth),
                                   ZPixmap, nullptr, &segment, static_cast<unsigned>(image.width),
                                   static_cast<unsigned>(image.height));
  if (shared == nullptr) return false;
  // Sized by bytes_per_line, not by width: rows may be padded.
  segment.shmid =
      shmget(IPC_PRIVATE, static_cast<std::size_t>(shared->bytes_per_line) * image.height,
             IPC_CREAT | 0600);
  if (segment.shmid < 0) {
    XDestroyImage(shared);
    return false;
  }
  // shmat reports failure as -1, not null, hence the comparisons below.
  segment.shmaddr = shared->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  // The server only reads the pixels, so it is asked to attach without write access.
  segment.readOnly = True;
  const bool attached =
      segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &segment) == True;
  if (attached) {
    Fill(*shared, format, image);
    XShmPutImage(display, pixmap, gc, shared, 0, 0, 0, 0, static_cast<unsigned>(image.width),
                 static_cast<unsigned>(image.height), False);
    // The server must be done with the segment before it goes away.
    XSync(display, False);
    XShmDetach(display, &segment);
  }
  if (segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
  // Runs whether or not the attach worked: a System V segment would otherwise outlive the process.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  // The pixels lived in the segment just unmapped, not on the heap, so the image must not still
  // point at them when it is destroyed.
  shared->data = nullptr;
  XDestroyImage(shared);
  return attached;
}

void PixmapUploader::UploadPlain(Pixmap pixmap, GC gc, const PixelFormat& format,
                                 const RgbImage& image) const {
  Display* display = connection_.display();
  XImage* plain =
      XCreateImage(display, format.visual, static_cast<unsigned>(format.depth), ZPixmap, 0, nullptr,
                   static_cast<unsigned>(image.width), static_cast<unsigned>(image.height), 32, 0);
  if (plain == nullptr) return;
  // Allocated only now because Xlib works out bytes_per_line when it creates the image (the 0
  // passed last), and with malloc because XDestroyImage releases it with free.
  plain->data = static_cast<char*>(
      std::malloc(static_cast<std::size_t>(plain->bytes_per_line) * image.height));
  if (plain->data != nullptr) {
    Fill(*plain, format, image);
    XPutImage(display, pixmap, gc, plain, 0, 0, 0, 0, static_cast<unsigned>(image.width),
              static_cast<unsigned>(image.height));
  }
  XDestroyImage(plain);  // frees the data too
}

}  // namespace korvix::x11
