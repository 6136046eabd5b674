// The sprites the program carries: the same bitmaps as the assets folder,
// compiled in, decoded to pixels once at start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "toolkit/design.h"

namespace korvix::common {

struct RgbImage {
  int width = 0;
  int height = 0;
  // 0x00RRGGBB, rows top to bottom.
  std::vector<std::uint32_t> pixels;
};

// A 24-bit uncompressed BMP; an empty image for anything else.
RgbImage DecodeBitmap(std::span<const unsigned char> bytes);

// The picture a picture box of this design shows; empty for kNone.
RgbImage EmbeddedPicture(PictureSource source, int sprite);

}  // namespace korvix::common
