#pragma once

#include <cstdint>
#include <vector>

#include "bmp.h"

namespace korvix::art {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
};

class RgbaImage {
 public:
  explicit RgbaImage(int size) : size_(size), pixels_(static_cast<std::size_t>(size * size)) {}

  int size() const { return size_; }
  Rgba at(int x, int y) const { return pixels_[static_cast<std::size_t>(y * size_ + x)]; }
  void set(int x, int y, Rgba colour) { pixels_[static_cast<std::size_t>(y * size_ + x)] = colour; }

 private:
  int size_;
  std::vector<Rgba> pixels_;
};

// Png32: the frame is a PNG with alpha, as large frames are stored since Windows Vista.
enum class IconDepth { Palette16, Bgra32, Png32 };

struct IconFrame {
  RgbaImage image;
  IconDepth depth;
};

// Small frames are BMP-style DIBs with their AND mask, which every icon consumer accepts;
// a Png32 frame is stored as a PNG, a fraction of the size.
Bytes encodeIco(const std::vector<IconFrame>& frames);

// Opaque pixels snapped to the standard 16-colour palette, for a quick look at the 4 bpp frame.
RgbaImage toPalette16(const RgbaImage& image);

}  // namespace korvix::art
