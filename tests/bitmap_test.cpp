// The one BMP decoder, which the X11 sprites, the in-memory toolkit and the
// checks of the art all read through.
#include "toolkit/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "../assets/generator/bmp.h"

namespace korvix {
namespace {

using Bytes = std::vector<unsigned char>;

// 3 x 2 pixels, top row first: the row of 9 bytes needs 3 bytes of padding.
const std::vector<std::uint32_t> kPicture = {0xFF0000, 0x00FF00, 0x0000FF,
                                             0x123456, 0xFFFFFF, 0x000000};
constexpr int kWidth = 3;
constexpr int kHeight = 2;

// Writes the low count bytes of value, lowest first: 0x123456 with a count of 3 becomes 56 34 12.
// The vector must already reach at + count, since nothing here grows it.
void PutLittleEndian(Bytes& out, std::size_t at, std::uint32_t value, int count) {
  for (int i = 0; i < count; ++i) out[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// kPicture as a 24-bit BMP, bottom row first unless `top_down`.
Bytes PictureFile(bool top_down) {
  const std::size_t stride = 12;
  // A 14-byte file header and a 40-byte info header come before the rows, so the file is 54 + 12 *
  // 2 = 78 bytes. The zero fill supplies the row padding and the fields not set below, among them
  // the compression at offset 30, where 0 means uncompressed.
  Bytes file(54 + stride * kHeight, 0);
  file[0] = 'B';
  file[1] = 'M';
  PutLittleEndian(file, 2, static_cast<std::uint32_t>(file.size()), 4);
  PutLittleEndian(file, 10, 54, 4);
  PutLittleEndian(file, 14, 40, 4);
  PutLittleEndian(file, 18, kWidth, 4);
  // A negative height marks rows stored top first. The cast keeps the two's complement bits, so -2
  // is written as 0xFFFFFFFE.
  PutLittleEndian(file, 22, static_cast<std::uint32_t>(top_down ? -kHeight : kHeight), 4);
  PutLittleEndian(file, 26, 1, 2);
  PutLittleEndian(file, 28, 24, 2);
  for (int y = 0; y < kHeight; ++y) {
    // Bottom up, picture row 0 becomes stored row 1 and starts at byte 54 + 12 = 66.
    const int stored_row = top_down ? y : kHeight - 1 - y;
    for (int x = 0; x < kWidth; ++x) {
      const std::size_t at = 54 + stored_row * stride + x * 3;
      PutLittleEndian(file, at, kPicture[y * kWidth + x], 3);  // blue, green, red
    }
  }
  return file;
}

TEST(Bitmap, DecodesBottomUpAndTopDownRowsAlike) {
  for (bool top_down : {false, true}) {
    const RgbImage image = DecodeBitmap(PictureFile(top_down));
    EXPECT_EQ(image.width, kWidth) << "top down: " << top_down;
    EXPECT_EQ(image.height, kHeight) << "top down: " << top_down;
    EXPECT_EQ(image.pixels, kPicture) << "top down: " << top_down;
  }
}

TEST(Bitmap, ReadsWhatTheSpriteGeneratorWrites) {
  art::Image drawn(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t pixel = kPicture[y * kWidth + x];
      // 0x123456 is split into 0x12, 0x34 and 0x56; each cast drops the bits above its byte.
      drawn.set(x, y,
                {static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 8),
                 static_cast<std::uint8_t>(pixel)});
    }
  }
  EXPECT_EQ(DecodeBitmap(art::encodeBmp(drawn)).pixels, kPicture);
}

// One change to an otherwise good file, so that each case tests a single field or a single cut.
struct BrokenFile {
  std::string name;
  std::size_t at;  // where the good file is changed
  std::uint32_t value;
  int count;  // bytes written at `at`; 0: the file is cut to `at` bytes
};

void PrintTo(const BrokenFile& broken, std::ostream* out) { *out << broken.name; }

class BrokenBitmap : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenBitmap, GivesAnEmptyImage) {
  const BrokenFile broken = GetParam();
  Bytes file = PictureFile(false);
  // A cut at 53 leaves the headers one byte short. A cut at 77 takes only a padding byte of the
  // last stored row, and the file must still be refused.
  if (broken.count == 0) {
    file.resize(broken.at);
  } else {
    PutLittleEndian(file, broken.at, broken.value, broken.count);
  }
  const RgbImage image = DecodeBitmap(file);
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_EQ(image.width * image.height, 0);
}

// The least height, -2147483648, has no positive 32-bit counterpart, so flipping its sign would
// overflow. A width of 0x7FFFFFFF at 3 bytes a pixel gives a row size that no longer fits in 32
// bits.
INSTANTIATE_TEST_SUITE_P(
    Bitmap, BrokenBitmap,
    ::testing::Values(BrokenFile{"empty", 0, 0, 0}, BrokenFile{"header_cut_short", 53, 0, 0},
                      BrokenFile{"pixels_cut_short", 54 + 12 * 2 - 1, 0, 0},
                      BrokenFile{"not_bm", 0, 'X', 1}, BrokenFile{"eight_bit", 28, 8, 2},
                      BrokenFile{"thirty_two_bit", 28, 32, 2},
                      BrokenFile{"run_length_coded", 30, 1, 4}, BrokenFile{"zero_width", 18, 0, 4},
                      BrokenFile{"negative_width", 18, static_cast<std::uint32_t>(-3), 4},
                      BrokenFile{"zero_height", 22, 0, 4},
                      BrokenFile{
                          "least_height", 22,
                          static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::min()), 4},
                      BrokenFile{"pixels_past_the_end", 10, 0xFFFFFFF0, 4},
                      BrokenFile{"width_past_the_end", 18, 0x7FFFFFFF, 4}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace korvix
