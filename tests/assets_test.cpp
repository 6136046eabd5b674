// Checks the committed art against the rules the renderer relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../assets/generator/bmp.h"
#include "toolkit/race_constants.h"

namespace {

using korvix::art::Bytes;
using korvix::art::Image;
using korvix::art::Rgb;

constexpr int carWidth = korvix::kCarSpriteWidthPixels;
constexpr int carHeight = korvix::kCarSpriteHeightPixels;
// First and last row that may hold drawing; the rows outside this range must stay black.
constexpr int firstCarRow = 1;
constexpr int lastCarRow = 85;
constexpr int lightSize = korvix::kStartLightSize;
constexpr int teamCount = korvix::kTeamCount;

std::filesystem::path assetPath(const std::string& name) {
  return std::filesystem::path(ASSETS_DIR) / name;
}

// Pads the team number to two digits: 3 gives car03.bmp, 10 gives car10.bmp.
std::string carFile(int team) {
  return (team < 10 ? "car0" : "car") + std::to_string(team) + ".bmp";
}

std::vector<std::string> carFiles() {
  std::vector<std::string> files;
  for (int team = 0; team < teamCount; ++team) {
    files.push_back(carFile(team));
  }
  return files;
}

// GoogleTest's ASSERT macros need a void function, so the failure is recorded by hand. The test
// then runs on with a 1 x 1 image, which is why some tests assert the size before reading pixels.
Image loadOrFail(const std::string& name) {
  std::optional<Image> image = korvix::art::loadBmp(assetPath(name));
  if (!image) {
    ADD_FAILURE() << "cannot read " << name << " as a 24-bit BMP";
    return Image(1, 1);
  }
  return *image;
}

bool rowIsBlack(const Image& image, int y) {
  for (int x = 0; x < image.width(); ++x) {
    if (!image.at(x, y).isBlack()) {
      return false;
    }
  }
  return true;
}

// Bounds of the drawn pixels, both ends included; -1 means that nothing is drawn.
struct Extent {
  int left = -1;
  int right = -1;
  int top = -1;
  int bottom = -1;
};

Extent drawnExtent(const Image& image) {
  Extent extent;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.at(x, y).isBlack()) {
        continue;
      }
      // An unset left edge needs its own case, because std::min would stay at -1 for good. Rows
      // are visited from top to bottom, so the first hit fixes the top and the last one the
      // bottom.
      extent.left = extent.left < 0 ? x : std::min(extent.left, x);
      extent.right = std::max(extent.right, x);
      extent.top = extent.top < 0 ? y : extent.top;
      extent.bottom = y;
    }
  }
  return extent;
}

// Tyres, carbon and cockpit are dark neutral greys; the livery is whatever else dominates.
bool isLiveryPixel(Rgb pixel) {
  const int high = std::max({pixel.r, pixel.g, pixel.b});
  const int low = std::min({pixel.r, pixel.g, pixel.b});
  // A pixel counts when it is bright or clearly tinted: (100, 100, 100) is left out, (130, 130,
  // 130) passes on brightness and (60, 30, 30) on its spread of 30.
  return !pixel.isBlack() && (high >= 120 || high - low >= 24);
}

// Counts exact colours, so two nearly equal shades are separate entries. On a tie the lowest key
// wins, since the map is sorted and max_element keeps the first maximum. Without livery pixels the
// result is a default Rgb.
Rgb dominantLiveryColour(const Image& image) {
  std::map<std::uint32_t, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const Rgb pixel = image.at(x, y);
      if (isLiveryPixel(pixel)) {
        // The key is 0xRRGGBB: (200, 16, 32) becomes 0xC81020. The casts below unpack it by
        // dropping the higher bytes.
        ++counts[(std::uint32_t{pixel.r} << 16) | (std::uint32_t{pixel.g} << 8) | pixel.b];
      }
    }
  }
  const auto best =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  if (best == counts.end()) {
    return {};
  }
  return {static_cast<std::uint8_t>(best->first >> 16), static_cast<std::uint8_t>(best->first >> 8),
          static_cast<std::uint8_t>(best->first)};
}

// Straight-line distance in RGB space. The channels widen to int before the subtraction, so 10 -
// 200 is -190 and squares correctly.
double colourDistance(Rgb a, Rgb b) {
  return std::sqrt(
      double((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)));
}

class CarSprite : public ::testing::TestWithParam<std::string> {
 protected:
  // GoogleTest builds a new fixture for each test, so the file is loaded again before each body
  // runs.
  Image car = loadOrFail(GetParam());
};

TEST_P(CarSprite, IsFortyFiveByOneHundred) {
  EXPECT_EQ(car.width(), carWidth);
  EXPECT_EQ(car.height(), carHeight);
}

TEST_P(CarSprite, KeepsTopRowAndTailRowsBlack) {
  // Stops on a wrong height, since the loop below reads rows up to carHeight and would leave a
  // shorter image.
  ASSERT_EQ(car.height(), carHeight);
  EXPECT_TRUE(rowIsBlack(car, 0));
  for (int y = lastCarRow + 1; y < carHeight; ++y) {
    EXPECT_TRUE(rowIsBlack(car, y)) << "row " << y;
  }
}

TEST_P(CarSprite, SpansNoseToRearWing) {
  const Extent extent = drawnExtent(car);
  // The top must lie in rows 1..3 and the bottom in 80..85. An all-black sprite fails as well,
  // because its extent is -1.
  EXPECT_GE(extent.top, firstCarRow);
  EXPECT_LE(extent.top, 3);
  EXPECT_GE(extent.bottom, 80);
  EXPECT_LE(extent.bottom, lastCarRow);
}

TEST_P(CarSprite, IsCentredHorizontally) {
  const Extent extent = drawnExtent(car);
  ASSERT_GE(extent.left, 0);
  // Equal margins make left + right equal width - 1: at width 45, edges 3 and 41 add up to 44.
  // Shifting the car by one pixel changes the sum by 2, so that much is allowed.
  EXPECT_LE(std::abs(extent.left + extent.right - (car.width() - 1)), 2);
  EXPECT_GE(extent.right - extent.left + 1, car.width() * 2 / 3) << "car too narrow to read";
}

// Shading may differ left to right, but the outline of a car is mirror symmetric.
TEST_P(CarSprite, HasMirrorSymmetricOutline) {
  for (int y = 0; y < car.height(); ++y) {
    // Half the width is enough, as each column is compared with its mirror. At width 45, x runs
    // over 0..21, and column 22 is its own mirror.
    for (int x = 0; x < car.width() / 2; ++x) {
      EXPECT_EQ(car.at(x, y).isBlack(), car.at(car.width() - 1 - x, y).isBlack())
          << "x " << x << ", y " << y;
    }
  }
}

// The file name is cut at the dot, because GoogleTest does not accept a dot in a test name:
// car03.bmp becomes car03.
INSTANTIATE_TEST_SUITE_P(Teams, CarSprite, ::testing::ValuesIn(carFiles()), [](const auto& info) {
  return info.param.substr(0, info.param.find('.'));
});

TEST(CarLiveries, DominantColoursDifferClearlyBetweenTeams) {
  constexpr double minimumDistance = 60.0;
  std::vector<Rgb> dominant;
  for (const std::string& file : carFiles()) {
    dominant.push_back(dominantLiveryColour(loadOrFail(file)));
  }
  // Starting b after a compares each pair once and no team with itself. The limit is strict: two
  // colours that differ by exactly 60 in a single channel fail.
  for (std::size_t a = 0; a < dominant.size(); ++a) {
    for (std::size_t b = a + 1; b < dominant.size(); ++b) {
      EXPECT_GT(colourDistance(dominant[a], dominant[b]), minimumDistance)
          << "teams " << a << " and " << b;
    }
  }
}

TEST(StartLight, IsFortySquareWithBlackTopRow) {
  const Image light = loadOrFail("startlight.bmp");
  ASSERT_EQ(light.width(), lightSize);
  ASSERT_EQ(light.height(), lightSize);
  EXPECT_TRUE(rowIsBlack(light, 0));
}

TEST(StartLight, IsARedDiscBrighterInsideThanAtItsRim) {
  const Image light = loadOrFail("startlight.bmp");
  ASSERT_EQ(light.width(), lightSize);
  // Two x positions, each checked in the first and last row, cover the four corners.
  for (const int corner : {0, lightSize - 1}) {
    EXPECT_TRUE(light.at(corner, 0).isBlack());
    EXPECT_TRUE(light.at(corner, lightSize - 1).isBlack());
  }
  const Rgb centre = light.at(lightSize / 2, lightSize / 2);
  const Extent extent = drawnExtent(light);
  // Takes the leftmost drawn column at mid-height, where a centred disc is widest, so the sample
  // lies on the rim.
  const Rgb rim = light.at(extent.left, lightSize / 2);
  // The centre has to beat blue alone, which lets a highlight lean towards yellow; the rim must be
  // red above both other channels.
  EXPECT_GT(centre.r, centre.b);
  EXPECT_GT(rim.r, std::max(rim.g, rim.b));
  EXPECT_GT(int(centre.r) + centre.g + centre.b, int(rim.r) + rim.g + rim.b);
}

enum class FrameFormat { Dib, Png };

// Frames are square, so one size stands for width and height.
struct IconFrameCase {
  int size;
  int bitsPerPixel;
  FrameFormat format = FrameFormat::Dib;
};

// Reads four bytes, most significant first, as PNG stores them: 00 00 01 00 gives 256. Reading
// past the end makes at() throw.
std::uint32_t readBe(const Bytes& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = (value << 8) | bytes.at(offset + i);
  }
  return value;
}

// A PNG frame: signature, an IHDR of the frame's size in 8-bit RGBA, and an IEND
// chunk that ends exactly where the directory says the frame ends.
void expectPngFrame(const Bytes& bytes, std::size_t offset, std::uint32_t length,
                    IconFrameCase frame, const std::string& label) {
  const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The smallest total is 8 bytes of signature, 25 for IHDR (length 4, type 4, data 13, checksum
  // 4) and 12 for an empty IEND. A shorter frame would put the fixed offsets below outside it.
  ASSERT_GE(length, 8U + 25U + 12U) << label;
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), bytes.begin() + offset)) << label;
  EXPECT_EQ(readBe(bytes, offset + 8), 13U) << label;
  EXPECT_EQ(std::string(bytes.begin() + offset + 12, bytes.begin() + offset + 16), "IHDR");
  EXPECT_EQ(readBe(bytes, offset + 16), std::uint32_t(frame.size)) << label;
  EXPECT_EQ(readBe(bytes, offset + 20), std::uint32_t(frame.size)) << label;
  EXPECT_EQ(bytes.at(offset + 24), 8) << label << ": bits per channel";
  EXPECT_EQ(bytes.at(offset + 25), 6) << label << ": colour type RGBA";
  const std::size_t end = offset + length;
  // IEND ends with its 4-byte name and a 4-byte checksum, so the name starts 8 bytes before the
  // end.
  EXPECT_EQ(std::string(bytes.begin() + end - 8, bytes.begin() + end - 4), "IEND") << label;
}

// Reads least significant byte first, the order of ICO and DIB fields, by starting from the last
// byte: 00 01 gives 256. The result has room for a count of up to 4.
std::uint32_t readLe(const Bytes& bytes, std::size_t offset, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | bytes.at(offset + static_cast<std::size_t>(i));
  }
  return value;
}

// Adds the 40-byte header, a palette of 4 bytes per colour, and the colour and 1-bit mask rows,
// each padded to 4 bytes. A 32 x 32 frame at 4 bits gives 40 + 64 + (16 + 4) * 32 = 744; a 16 x 16
// one at 32 bits gives 40 + (64 + 4) * 16 = 1128.
std::uint32_t expectedFrameBytes(IconFrameCase frame) {
  const auto stride = [](int width, int bits) { return (width * bits + 31) / 32 * 4; };
  const int palette = frame.bitsPerPixel <= 8 ? 4 << frame.bitsPerPixel : 0;
  return static_cast<std::uint32_t>(
      40 + palette + (stride(frame.size, frame.bitsPerPixel) + stride(frame.size, 1)) * frame.size);
}

// windres copies each directory entry verbatim, so sizes and offsets must agree with the DIBs.
void expectIconFrames(const std::string& name, const std::vector<IconFrameCase>& frames) {
  const std::optional<Bytes> bytes = korvix::art::readFileBytes(assetPath(name));
  ASSERT_TRUE(bytes) << name;
  // The 6-byte header and the 16-byte entries must fit before they are read; four frames need 70
  // bytes.
  ASSERT_GE(bytes->size(), 6 + 16 * frames.size());
  EXPECT_EQ(readLe(*bytes, 0, 2), 0U);
  // Type 1 marks an icon; a cursor file has 2 here.
  EXPECT_EQ(readLe(*bytes, 2, 2), 1U);
  ASSERT_EQ(readLe(*bytes, 4, 2), frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const std::size_t entry = 6 + 16 * i;
    const IconFrameCase frame = frames[i];
    // The directory keeps the width in one byte, where 256 is stored as 0.
    EXPECT_EQ((*bytes)[entry], frame.size % 256) << name << " frame " << i;
    EXPECT_EQ(readLe(*bytes, entry + 6, 2), std::uint32_t(frame.bitsPerPixel));
    const std::uint32_t length = readLe(*bytes, entry + 8, 4);
    const std::uint32_t offset = readLe(*bytes, entry + 12, 4);
    // The frame must lie inside the file before its own bytes are read.
    ASSERT_LE(std::size_t{offset} + length, bytes->size());
    if (frame.format == FrameFormat::Png) {
      // A fatal failure in there returns from expectPngFrame alone, so the loop still reaches the
      // next frame.
      expectPngFrame(*bytes, offset, length, frame, name + " frame " + std::to_string(i));
      continue;
    }
    EXPECT_EQ(length, expectedFrameBytes(frame));
    EXPECT_EQ(readLe(*bytes, offset, 4), 40U);
    EXPECT_EQ(readLe(*bytes, offset + 4, 4), std::uint32_t(frame.size));
    // The header counts the mask rows too, so a 48-pixel frame states a height of 96.
    EXPECT_EQ(readLe(*bytes, offset + 8, 4), std::uint32_t(frame.size * 2))
        << "colour plus mask rows";
    EXPECT_EQ(readLe(*bytes, offset + 14, 2), std::uint32_t(frame.bitsPerPixel));
  }
}

class IconFile : public ::testing::TestWithParam<std::string> {};

// The 256 x 256 frame is a PNG: as a DIB it alone would outweigh the rest of the saver.
TEST_P(IconFile, HoldsSixteenColourAndTrueColourFrames) {
  // Order matters here, as directory entry i is compared with case i.
  expectIconFrames(GetParam(), {{16, 32}, {32, 4}, {48, 32}, {256, 32, FrameFormat::Png}});
}

INSTANTIATE_TEST_SUITE_P(Icons, IconFile, ::testing::Values("window.ico", "dialog.ico"),
                         [](const auto& info) {
                           return info.param.substr(0, info.param.find('.'));
                         });

TEST(Icons, WindowAndDialogIconsDiffer) {
  // If both reads come back empty, the two optionals compare equal and the test fails too.
  EXPECT_NE(korvix::art::readFileBytes(assetPath("window.ico")),
            korvix::art::readFileBytes(assetPath("dialog.ico")));
}

}  // namespace
