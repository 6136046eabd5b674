/*
 * Packs icon frames into one ICO file: a header, a directory with one entry per frame, then the
 * frame data in the same order. Frames are encoded before the directory is written, because each
 * entry needs its frame's length and offset. The palette search and the alpha threshold are shared
 * with toPalette16(), so the preview picks the same colours as the paletted frame.
 */
#include "ico.h"

#include "png.h"

#include <array>
#include <limits>

namespace korvix::art {
namespace {

constexpr int directoryHeaderSize = 6;
constexpr int directoryEntrySize = 16;
constexpr int infoHeaderSize = 40;
// Alpha 127 counts as transparent and 128 as opaque, in the mask and the paletted pixels alike.
constexpr std::uint8_t opaqueThreshold = 128;

// A position here is the index stored in the pixels, so the order matters. Black has to stay at 0,
// the index given to transparent pixels: the mask leaves the screen as it is there only if the
// colour is black.
std::array<Rgb, 16> standardPalette() {
  return {{{0, 0, 0},
           {128, 0, 0},
           {0, 128, 0},
           {128, 128, 0},
           {0, 0, 128},
           {128, 0, 128},
           {0, 128, 128},
           {192, 192, 192},
           {128, 128, 128},
           {255, 0, 0},
           {0, 255, 0},
           {255, 255, 0},
           {0, 0, 255},
           {255, 0, 255},
           {0, 255, 255},
           {255, 255, 255}}};
}

int nearestPaletteIndex(Rgba colour, const std::array<Rgb, 16>& palette) {
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  for (int i = 0; i < 16; ++i) {
    const Rgb p = palette[static_cast<std::size_t>(i)];
    const int dr = p.r - colour.r;
    const int dg = p.g - colour.g;
    const int db = p.b - colour.b;
    const int distance = dr * dr + dg * dg + db * db;
    // On a tie the lower index wins: grey 160 is equally far from 192 and 128 and becomes index 7,
    // the 192 entry.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

void putLe(Bytes& out, std::uint32_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

int bitsPerPixel(IconDepth depth) { return depth == IconDepth::Palette16 ? 4 : 32; }
// DIB rows are padded to 32 bits. A mask row 48 pixels wide needs 6 bytes and takes (48 + 31) / 32
// * 4 = 8.
int strideBytes(int width, int bits) { return (width * bits + 31) / 32 * 4; }

void putInfoHeader(Bytes& out, int size, int bits, std::uint32_t imageBytes) {
  putLe(out, infoHeaderSize, 4);
  putLe(out, static_cast<std::uint32_t>(size), 4);
  putLe(out, static_cast<std::uint32_t>(size * 2), 4);  // colour rows plus mask rows
  putLe(out, 1, 2);
  putLe(out, static_cast<std::uint32_t>(bits), 2);
  putLe(out, 0, 4);
  putLe(out, imageBytes, 4);
  putLe(out, 0, 4);
  putLe(out, 0, 4);
  putLe(out, 0, 4);
  putLe(out, 0, 4);
}

void putPalette16Pixels(Bytes& out, const RgbaImage& image) {
  const auto palette = standardPalette();
  for (const Rgb colour : palette) {
    out.insert(out.end(), {colour.b, colour.g, colour.r, 0});
  }
  const int stride = strideBytes(image.size(), 4);
  for (int y = image.size() - 1; y >= 0; --y) {
    Bytes row(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x < image.size(); ++x) {
      const Rgba pixel = image.at(x, y);
      const int index = pixel.a >= opaqueThreshold ? nearestPaletteIndex(pixel, palette) : 0;
      std::uint8_t& pair = row[static_cast<std::size_t>(x / 2)];
      // Two pixels share a byte, the left one in the high half: indices 9 and 12 give 0x9C.
      pair = static_cast<std::uint8_t>(pair | (x % 2 == 0 ? index << 4 : index));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

// Four bytes per pixel always make a multiple of four, so these rows need no padding.
void putBgraPixels(Bytes& out, const RgbaImage& image) {
  for (int y = image.size() - 1; y >= 0; --y) {
    for (int x = 0; x < image.size(); ++x) {
      const Rgba pixel = image.at(x, y);
      out.insert(out.end(), {pixel.b, pixel.g, pixel.r, pixel.a});
    }
  }
}

void putMask(Bytes& out, const RgbaImage& image) {
  const int stride = strideBytes(image.size(), 1);
  for (int y = image.size() - 1; y >= 0; --y) {
    Bytes row(static_cast<std::size_t>(stride), 0);
    for (int x = 0; x < image.size(); ++x) {
      if (image.at(x, y).a < opaqueThreshold) {
        std::uint8_t& bits = row[static_cast<std::size_t>(x / 8)];
        // A set bit means transparent, and the leftmost pixel takes the highest bit.
        bits = static_cast<std::uint8_t>(bits | (0x80 >> (x % 8)));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

Bytes encodeFrame(const IconFrame& frame) {
  // A PNG carries its own size and alpha, so it gets neither the DIB header nor the mask.
  if (frame.depth == IconDepth::Png32) {
    return encodePng(frame.image);
  }
  const int size = frame.image.size();
  const int bits = bitsPerPixel(frame.depth);
  // Counts colour and mask rows but not the palette. A 32-pixel paletted frame gives (16 + 4) * 32
  // = 640.
  const auto imageBytes =
      static_cast<std::uint32_t>((strideBytes(size, bits) + strideBytes(size, 1)) * size);
  Bytes out;
  putInfoHeader(out, size, bits, imageBytes);
  if (frame.depth == IconDepth::Palette16) {
    putPalette16Pixels(out, frame.image);
  } else {
    putBgraPixels(out, frame.image);
  }
  putMask(out, frame.image);
  return out;
}

}  // namespace

Bytes encodeIco(const std::vector<IconFrame>& frames) {
  std::vector<Bytes> encoded;
  for (const IconFrame& frame : frames) {
    encoded.push_back(encodeFrame(frame));
  }
  Bytes out;
  putLe(out, 0, 2);
  putLe(out, 1, 2);  // icon, not cursor
  putLe(out, static_cast<std::uint32_t>(frames.size()), 2);
  // Data starts right after the directory: with four frames that is 6 + 16 * 4 = 70. Each entry
  // then moves the offset on by its frame's length.
  auto offset =
      static_cast<std::uint32_t>(directoryHeaderSize + directoryEntrySize * frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const int size = frames[i].image.size();
    // The field is one byte wide, and the format reads 0 as 256.
    const auto sizeByte = static_cast<std::uint8_t>(size >= 256 ? 0 : size);
    const bool paletted = frames[i].depth == IconDepth::Palette16;
    out.insert(out.end(), {sizeByte, sizeByte, static_cast<std::uint8_t>(paletted ? 16 : 0), 0});
    putLe(out, 1, 2);
    putLe(out, static_cast<std::uint32_t>(bitsPerPixel(frames[i].depth)), 2);
    putLe(out, static_cast<std::uint32_t>(encoded[i].size()), 4);
    putLe(out, offset, 4);
    offset += static_cast<std::uint32_t>(encoded[i].size());
  }
  for (const Bytes& frame : encoded) {
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

RgbaImage toPalette16(const RgbaImage& image) {
  const auto palette = standardPalette();
  // Starts fully transparent, so pixels below the threshold can simply be skipped.
  RgbaImage snapped(image.size());
  for (int y = 0; y < image.size(); ++y) {
    for (int x = 0; x < image.size(); ++x) {
      const Rgba pixel = image.at(x, y);
      if (pixel.a >= opaqueThreshold) {
        const Rgb p = palette[static_cast<std::size_t>(nearestPaletteIndex(pixel, palette))];
        snapped.set(x, y, Rgba{p.r, p.g, p.b, 255});
      }
    }
  }
  return snapped;
}

}  // namespace korvix::art
