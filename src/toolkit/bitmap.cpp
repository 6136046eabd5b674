/*
 * Decodes an uncompressed 24-bit bitmap held in memory into top-down pixels of the form 0xRRGGBB.
 * Header fields are checked against the buffer's size before any pixel is read, and input that
 * fails a check yields an empty image.
 */
#include "toolkit/bitmap.h"

#include <cstdlib>
#include <limits>

namespace korvix {
namespace {

constexpr std::size_t kHeaderSize = 54;

std::uint32_t LittleEndian(std::span<const unsigned char> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

bool IsUncompressed24Bit(std::span<const unsigned char> bytes) {
  // The size test comes first so that the reads at fixed offsets stay inside the buffer.
  return bytes.size() >= kHeaderSize && bytes[0] == 'B' && bytes[1] == 'M' &&
         LittleEndian(bytes, 28, 2) == 24 && LittleEndian(bytes, 30, 4) == 0;
}

}  // namespace

RgbImage DecodeBitmap(std::span<const unsigned char> bytes) {
  if (!IsUncompressed24Bit(bytes)) return {};
  const auto width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
  const auto raw_height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
  // The one value whose absolute value does not fit in 32 bits.
  if (raw_height == std::numeric_limits<std::int32_t>::min()) return {};
  const std::int32_t height = std::abs(raw_height);
  const std::size_t data = LittleEndian(bytes, 10, 4);
  // Rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  // Testing data first keeps the subtraction from wrapping below zero.
  if (width <= 0 || height <= 0 || data > bytes.size() || stride * height > bytes.size() - data) {
    return {};
  }
  RgbImage image{width, height,
                 std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    // Positive heights are stored bottom row first.
    const int stored_row = raw_height > 0 ? height - 1 - y : y;
    const std::size_t row = data + stored_row * stride;
    for (int x = 0; x < width; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x) * 3;
      image.pixels[static_cast<std::size_t>(y) * width + x] =
          (std::uint32_t{bytes[at + 2]} << 16) | (std::uint32_t{bytes[at + 1]} << 8) | bytes[at];
    }
  }
  return image;
}

}  // namespace korvix
