// The sprites' file format, decoded in one place for every backend that
// carries the bitmaps as bytes, and for the art's own checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvix {

struct RgbImage {
  int width = 0;
  int height = 0;
  // 0x00RRGGBB, rows top to bottom.
  std::vector<std::uint32_t> pixels;

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A 24-bit uncompressed BMP, stored bottom-up or top-down; an empty image for
// anything else, a file cut short included.
RgbImage DecodeBitmap(std::span<const unsigned char> bytes);

}  // namespace korvix
