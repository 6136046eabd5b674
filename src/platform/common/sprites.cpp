#include "platform/common/sprites.h"

#include <cstdlib>

#include "platform/common/korvix_sprites.h"

namespace korvix::common {
namespace {

constexpr std::size_t kHeaderSize = 54;

std::uint32_t LittleEndian(std::span<const unsigned char> bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
  return value;
}

}  // namespace

RgbImage DecodeBitmap(std::span<const unsigned char> bytes) {
  if (bytes.size() < kHeaderSize || bytes[0] != 'B' || bytes[1] != 'M' ||
      LittleEndian(bytes, 28, 2) != 24 || LittleEndian(bytes, 30, 4) != 0) {
    return {};
  }
  const auto width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
  const auto raw_height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
  const std::int32_t height = std::abs(raw_height);
  const std::size_t data = LittleEndian(bytes, 10, 4);
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  if (width <= 0 || height <= 0 || data + stride * height > bytes.size()) return {};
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

RgbImage EmbeddedPicture(PictureSource source, int sprite) {
  using embedded::Bytes;
  if (source == PictureSource::kStartLight) {
    return DecodeBitmap({embedded::kStartLight.data, embedded::kStartLight.size});
  }
  if (source != PictureSource::kCar || sprite < 0 ||
      sprite >= static_cast<int>(std::size(embedded::kCars))) {
    return {};
  }
  const Bytes& car = embedded::kCars[sprite];
  return DecodeBitmap({car.data, car.size});
}

}  // namespace korvix::common
