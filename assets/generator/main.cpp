// Writes Korvix's sprites, icons and a review sheet into the folder given on the command line.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bmp.h"
#include "car_painter.h"
#include "contact_sheet.h"
#include "ico.h"
#include "icons.h"
#include "livery.h"
#include "png.h"
#include "start_light.h"

namespace {

using namespace korvix::art;
namespace fs = std::filesystem;

constexpr int sheetScale = 4;
constexpr int sheetColumns = 6;

// Remembers failure across calls: one file that cannot be written is reported and the rest are
// still tried, but ok() stays false from then on.
class AssetWriter {
 public:
  explicit AssetWriter(fs::path folder) : folder_(std::move(folder)) {}

  bool ok() const { return ok_; }

  void write(const std::string& name, const Bytes& bytes) {
    std::ofstream file(folder_ / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A file that failed to open also fails the write, so this one test covers both.
    if (!file) {
      std::fprintf(stderr, "korvix_spritegen: cannot write %s\n",
                   (folder_ / name).string().c_str());
      ok_ = false;
    }
  }

 private:
  fs::path folder_;
  bool ok_ = true;
};

// Teams count from 0 and are padded to two digits: 3 gives car03.bmp and 10 gives car10.bmp.
std::string carFileName(int team) {
  return "car" + std::string(team < 10 ? "0" : "") + std::to_string(team) + ".bmp";
}

// The 32-pixel frame is the paletted one; iconPreview() repeats that choice, so the two must
// change together.
std::vector<IconFrame> iconFrames(RgbaImage (*paint)(int)) {
  return {{paint(16), IconDepth::Bgra32},
          {paint(32), IconDepth::Palette16},
          {paint(48), IconDepth::Bgra32},
          {paint(256), IconDepth::Png32}};
}

// Returns the cars in team order with the start light last, the order in which they appear on the
// contact sheet.
std::vector<Image> writeSprites(AssetWriter& writer) {
  std::vector<Image> sprites;
  const auto liveries = teamLiveries();
  for (int team = 0; team < teamCount; ++team) {
    sprites.push_back(paintCar(liveries[static_cast<std::size_t>(team)]));
    writer.write(carFileName(team), encodeBmp(sprites.back()));
  }
  sprites.push_back(paintStartLight());
  writer.write("startlight.bmp", encodeBmp(sprites.back()));
  return sprites;
}

// Icons composited over a dark grey, each size at 4x and the 4 bpp frame as it will really look.
Image iconPreview() {
  std::vector<Image> tiles;
  for (const auto paint : {paintChequeredFlag, paintSteeringWheel}) {
    for (const int size : {16, 32, 48}) {
      const RgbaImage icon = size == 32 ? toPalette16(paint(size)) : paint(size);
      Image tile(size, size);
      for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
          const Rgba p = icon.at(x, y);
          const auto over = [&p](std::uint8_t c) {
            // Blends with a background of 60 by alpha: white at alpha 127 gives (255 * 127 + 60 *
            // 128) / 255 = 157.
            return static_cast<std::uint8_t>((c * p.a + 60 * (255 - p.a)) / 255);
          };
          tile.set(x, y, Rgb{over(p.r), over(p.g), over(p.b)});
        }
      }
      tiles.push_back(tile);
    }
  }
  // Three columns match the three sizes, so each motif gets a row of its own.
  return makeContactSheet(tiles, sheetScale, 3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: korvix_spritegen <output folder> [icon preview .png]\n");
    return 2;
  }
  const fs::path folder = argv[1];
  std::error_code error;
  // Passing an error code keeps this from throwing. If the folder cannot be made, the writes below
  // fail and are reported one by one.
  fs::create_directories(folder, error);
  AssetWriter writer(folder);

  const std::vector<Image> sprites = writeSprites(writer);
  writer.write("window.ico", encodeIco(iconFrames(paintChequeredFlag)));
  writer.write("dialog.ico", encodeIco(iconFrames(paintSteeringWheel)));
  writer.write("contact-sheet.png", encodePng(makeContactSheet(sprites, sheetScale, sheetColumns)));
  if (argc >= 3) {
    AssetWriter(fs::path(argv[2]).parent_path())
        .write(fs::path(argv[2]).filename().string(), encodePng(iconPreview()));
  }
  // Exit code 1 means a write to the output folder failed, as opposed to 2 for a missing argument.
  return writer.ok() ? 0 : 1;
}
