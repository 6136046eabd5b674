// The generator's image, and the 24-bit BMP it writes the sprites as. Reading
// one back goes through the saver's own decoder, so the checks of the art read
// it as the saver does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "toolkit/bitmap.h"

namespace korvix::art {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
  bool isBlack() const { return r == 0 && g == 0 && b == 0; }
};

// Pixels are stored row by row from the top left and start out black. Reading with at() does no
// range check, so callers must stay inside the image, while set() drops points outside it, which
// lets painting code run over the edges.
class Image {
 public:
  Image(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height)) {}

  int width() const { return width_; }
  int height() const { return height_; }
  // Doubles as the clip test for set(), so a change here moves where drawing is cut off.
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  Rgb at(int x, int y) const { return pixels_[index(x, y)]; }
  void set(int x, int y, Rgb colour) {
    if (contains(x, y)) {
      pixels_[index(x, y)] = colour;
    }
  }

 private:
  // Only meaningful for a point that contains() accepts: an x equal to the width would land on the
  // first pixel of the next row.
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }

  int width_;
  int height_;
  std::vector<Rgb> pixels_;
};

using Bytes = std::vector<std::uint8_t>;

namespace bmp_detail {

constexpr int fileHeaderSize = 14;
constexpr int infoHeaderSize = 40;
constexpr int pixelOffset = fileHeaderSize + infoHeaderSize;

// BMP rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and gets (15 + 3) /
// 4 * 4 = 16.
inline int rowStride(int width) { return (width * 3 + 3) / 4 * 4; }

// Low byte first, as BMP fields are stored: the pixel offset 54 in four bytes becomes 36 00 00 00
// in hex.
inline void putLe(Bytes& out, std::uint32_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

}  // namespace bmp_detail

// Bottom-up BI_RGB with zero resolution fields, so identical images give identical files.
inline Bytes encodeBmp(const Image& image) {
  using namespace bmp_detail;
  const int stride = rowStride(image.width());
  const auto imageSize = static_cast<std::uint32_t>(stride * image.height());
  Bytes out;
  out.reserve(pixelOffset + imageSize);
  out.push_back('B');
  out.push_back('M');
  putLe(out, pixelOffset + imageSize, 4);
  putLe(out, 0, 4);
  putLe(out, pixelOffset, 4);
  putLe(out, infoHeaderSize, 4);
  putLe(out, static_cast<std::uint32_t>(image.width()), 4);
  putLe(out, static_cast<std::uint32_t>(image.height()), 4);
  putLe(out, 1, 2);
  putLe(out, 24, 2);
  putLe(out, 0, 4);  // BI_RGB
  putLe(out, imageSize, 4);
  putLe(out, 0, 4);
  putLe(out, 0, 4);
  putLe(out, 0, 4);
  putLe(out, 0, 4);
  // The positive height in the header promises that the bottom row comes first, so the loop has to
  // run upwards.
  for (int y = image.height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.width(); ++x) {
      const Rgb pixel = image.at(x, y);
      out.insert(out.end(), {pixel.b, pixel.g, pixel.r});
    }
    // Pads the row with zeros up to the stride, which imageSize already counts.
    out.resize(out.size() + static_cast<std::size_t>(stride - image.width() * 3), 0);
  }
  return out;
}

// The stream buffer iterators copy raw bytes, with no whitespace skipped, which binary data
// depends on.
inline std::optional<Bytes> readFileBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Nothing when the file is missing or not a 24-bit uncompressed BMP.
inline std::optional<Image> loadBmp(const std::filesystem::path& path) {
  const auto bytes = readFileBytes(path);
  // An unreadable file becomes an empty bitmap here, so one test below covers both failures.
  const RgbImage decoded = bytes ? DecodeBitmap(*bytes) : RgbImage{};
  if (decoded.pixels.empty()) {
    return std::nullopt;
  }
  Image image(decoded.width, decoded.height);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const std::uint32_t pixel = decoded.At(x, y);
      // The decoder packs a pixel as 0xRRGGBB; each cast keeps just the low byte of the shifted
      // value.
      image.set(x, y,
                Rgb{static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                    static_cast<std::uint8_t>(pixel)});
    }
  }
  return image;
}

}  // namespace korvix::art
