/*
 * Arranges sprites in a grid on a dark sheet, each enlarged by a whole factor. The largest width
 * and height set one cell size for all, so sprites of mixed sizes still line up.
 */
#include "contact_sheet.h"

#include <algorithm>

namespace korvix::art {
namespace {

constexpr int gap = 8;
constexpr Rgb background{36, 38, 44};

void blitScaled(Image& sheet, const Image& sprite, int scale, int left, int top) {
  for (int y = 0; y < sprite.height() * scale; ++y) {
    for (int x = 0; x < sprite.width() * scale; ++x) {
      // Integer division repeats each source pixel scale times in both directions.
      sheet.set(left + x, top + y, sprite.at(x / scale, y / scale));
    }
  }
}

}  // namespace

Image makeContactSheet(const std::vector<Image>& sprites, int scale, int columns) {
  int cellWidth = 0;
  int cellHeight = 0;
  for (const Image& sprite : sprites) {
    cellWidth = std::max(cellWidth, sprite.width() * scale);
    cellHeight = std::max(cellHeight, sprite.height() * scale);
  }
  const int count = static_cast<int>(sprites.size());
  // Rounds up: with 6 columns, 12 sprites take 2 rows and 13 take 3. The column count must be
  // positive.
  const int rows = (count + columns - 1) / columns;
  Image sheet(gap + columns * (cellWidth + gap), gap + rows * (cellHeight + gap));
  for (int y = 0; y < sheet.height(); ++y) {
    for (int x = 0; x < sheet.width(); ++x) {
      sheet.set(x, y, background);
    }
  }
  for (int i = 0; i < count; ++i) {
    const Image& sprite = sprites[static_cast<std::size_t>(i)];
    // Narrow sprites are centred across their cell but stay aligned to its top.
    const int left =
        gap + (i % columns) * (cellWidth + gap) + (cellWidth - sprite.width() * scale) / 2;
    const int top = gap + (i / columns) * (cellHeight + gap);
    blitScaled(sheet, sprite, scale, left, top);
  }
  return sheet;
}

}  // namespace korvix::art
