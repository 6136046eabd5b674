/*
 * Turns an image into a complete PNG held in memory, using no compression library. Both encoders
 * flatten their pixels into scanlines, then assemblePng compresses those into a zlib stream and
 * wraps it in chunks. The two compressors differ in how they look for earlier copies of the coming
 * bytes, but share the match test, the symbol writer and the fixed Huffman codes. The checksums
 * cover different data: Adler-32 the uncompressed scanlines, CRC-32 a chunk's type and payload.
 */
#include "png.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace korvix::art {
namespace {

// Fills each byte from its lowest bit up, as deflate requires. Between calls current_ holds the
// used_ bits not yet stored, and used_ stays within 0 to 7.
class BitWriter {
 public:
  // Header fields and extra bits go least significant bit first, the reverse of code(), so the two
  // are not interchangeable.
  void bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      bit((value >> i) & 1U);
    }
  }

  // Huffman codes go most significant bit first.
  void code(std::uint32_t value, int length) {
    for (int i = length - 1; i >= 0; --i) {
      bit((value >> i) & 1U);
    }
  }

  // Call once, after the last symbol: it stores the partial byte, high bits zero, without
  // resetting used_.
  Bytes finish() {
    if (used_ > 0) {
      out_.push_back(current_);
    }
    return out_;
  }

 private:
  void bit(std::uint32_t value) {
    current_ = static_cast<std::uint8_t>(current_ | (value << used_));
    if (++used_ == 8) {
      out_.push_back(current_);
      current_ = 0;
      used_ = 0;
    }
  }

  Bytes out_;
  std::uint8_t current_ = 0;
  int used_ = 0;
};

// Smallest length for each of the symbols 257 to 285. Length 258 has its own last entry without
// extra bits, so it never uses the 227 entry.
constexpr std::array<int, 29> lengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                         15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                         67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> lengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The same scheme for distances: the last base, 24577, plus 13 extra bits reaches 32768, the
// window size.
constexpr std::array<int, 30> distanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> distanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Symbols below 256 are literal bytes, 256 ends the block, and lengths start at 257. Length 4 is
// symbol 258, sent as the seven bits 0000010.
void writeSymbol(BitWriter& out, int symbol) {
  if (symbol < 144) {
    out.code(static_cast<std::uint32_t>(0x30 + symbol), 8);
  } else if (symbol < 256) {
    out.code(static_cast<std::uint32_t>(0x190 + symbol - 144), 9);
  } else if (symbol < 280) {
    out.code(static_cast<std::uint32_t>(symbol - 256), 7);
  } else {
    out.code(static_cast<std::uint32_t>(0xC0 + symbol - 280), 8);
  }
}

// Finds the last base not above value. The value must be at least the first base, or the caller's
// offset would go negative.
template <std::size_t N>
int bucketOf(const std::array<int, N>& bases, int value) {
  int index = 0;
  while (index + 1 < static_cast<int>(N) && bases[static_cast<std::size_t>(index + 1)] <= value) {
    ++index;
  }
  return index;
}

// Length 20 at distance 100 becomes symbol 269 with offset 1 in two bits, then distance code 13
// with offset 3 in five bits.
void writeMatch(BitWriter& out, int length, int distance) {
  const int lengthCode = bucketOf(lengthBase, length);
  writeSymbol(out, 257 + lengthCode);
  out.bits(static_cast<std::uint32_t>(length - lengthBase[static_cast<std::size_t>(lengthCode)]),
           lengthExtra[static_cast<std::size_t>(lengthCode)]);
  const int distanceCode = bucketOf(distanceBase, distance);
  out.code(static_cast<std::uint32_t>(distanceCode), 5);
  out.bits(
      static_cast<std::uint32_t>(distance - distanceBase[static_cast<std::size_t>(distanceCode)]),
      distanceExtra[static_cast<std::size_t>(distanceCode)]);
}

// Distance must not be zero, or the bytes would match themselves. A match may run into its own
// output: in five equal bytes, position 1 at distance 1 matches 4, because a decoder has written
// each byte before it copies it.
int matchLength(const Bytes& data, std::size_t at, std::size_t distance) {
  constexpr std::size_t window = 32768;
  if (distance > at || distance > window) {
    return 0;
  }
  int length = 0;
  while (length < 258 && at + static_cast<std::size_t>(length) < data.size() &&
         data[at + static_cast<std::size_t>(length)] ==
             data[at + static_cast<std::size_t>(length) - distance]) {
    ++length;
  }
  return length;
}

// The match found at `at` when it is worth one (three bytes or more), else
// the byte there alone; returns where the next symbol starts.
std::size_t writeMatchOrLiteral(BitWriter& out, const Bytes& data, std::size_t at, int length,
                                std::size_t distance) {
  // Deflate has no code for shorter matches. This also keeps out the distance of 0 that comes with
  // a length of 0.
  if (length >= 3) {
    writeMatch(out, length, static_cast<int>(distance));
    return at + static_cast<std::size_t>(length);
  }
  writeSymbol(out, data[at]);
  return at + 1;
}

// Sprites scaled up by whole factors repeat pixels and whole rows, so trying just
// those distances finds nearly every match worth having.
Bytes deflate(const Bytes& data, std::size_t pixelBytes, std::size_t rowBytes) {
  BitWriter out;
  out.bits(1, 1);  // final block
  out.bits(1, 2);  // fixed Huffman codes
  std::size_t at = 0;
  while (at < data.size()) {
    int bestLength = 0;
    std::size_t bestDistance = 0;
    // rowBytes counts the filter byte, so it points at the same pixel one row up. On equal lengths
    // the earlier distance in this list wins.
    for (const std::size_t distance : {rowBytes, pixelBytes, std::size_t{1}}) {
      const int length = matchLength(data, at, distance);
      if (length > bestLength) {
        bestLength = length;
        bestDistance = distance;
      }
    }
    at = writeMatchOrLiteral(out, data, at, bestLength, bestDistance);
  }
  // The end-of-block symbol is needed even when data is empty.
  writeSymbol(out, 256);
  return out.finish();
}

// Smooth, anti-aliased drawings repeat at all sorts of distances: this one looks
// back through every earlier place its next three bytes occurred (the newest
// first, up to a limit) and takes the longest match.
Bytes deflateSearching(const Bytes& data) {
  constexpr std::size_t window = 32768;
  constexpr int maxCandidates = 256;
  constexpr std::size_t noPlace = static_cast<std::size_t>(-1);
  // Together these form chains: newest has the latest place for a hash, previous the place before
  // it with the same hash, and noPlace ends the chain.
  std::vector<std::size_t> newest(1 << 16, noPlace);
  std::vector<std::size_t> previous(data.size(), noPlace);
  // Reads three bytes, so at + 2 must be inside data. Different bytes may share a hash;
  // matchLength compares the real ones.
  const auto hashAt = [&data](std::size_t at) {
    return ((data[at] << 8) ^ (data[at + 1] << 4) ^ data[at + 2]) & 0xFFFF;
  };
  std::size_t hashed = 0;
  // Enters each place once, in order, including those a match jumped over, so later searches can
  // find them.
  const auto hashUpTo = [&](std::size_t end) {
    for (; hashed < end && hashed + 2 < data.size(); ++hashed) {
      const auto hash = static_cast<std::size_t>(hashAt(hashed));
      previous[hashed] = newest[hash];
      newest[hash] = hashed;
    }
  };
  BitWriter out;
  out.bits(1, 1);  // final block
  out.bits(1, 2);  // fixed Huffman codes
  std::size_t at = 0;
  while (at < data.size()) {
    int bestLength = 0;
    std::size_t bestDistance = 0;
    if (at + 2 < data.size()) {
      // Stops short of `at` itself, which would otherwise be its own candidate at distance 0.
      hashUpTo(at);
      std::size_t candidate = newest[static_cast<std::size_t>(hashAt(at))];
      for (int tried = 0; candidate != noPlace && tried < maxCandidates; ++tried) {
        const std::size_t distance = at - candidate;
        // Chains lead steadily further back, so all later candidates are too far as well.
        if (distance > window) {
          break;
        }
        const int length = matchLength(data, at, distance);
        if (length > bestLength) {
          bestLength = length;
          bestDistance = distance;
        }
        candidate = previous[candidate];
      }
    }
    at = writeMatchOrLiteral(out, data, at, bestLength, bestDistance);
  }
  writeSymbol(out, 256);
  return out.finish();
}

std::uint32_t crc32(const Bytes& data, std::size_t from) {
  std::uint32_t crc = 0xFFFFFFFFU;
  for (std::size_t i = from; i < data.size(); ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) {
      // The subtraction gives an all-ones mask when the low bit is set and zero otherwise,
      // applying the polynomial without a branch.
      crc = (crc >> 1) ^ (0xEDB88320U & (0U - (crc & 1U)));
    }
  }
  return ~crc;
}

std::uint32_t adler32(const Bytes& data) {
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : data) {
    // Reducing at each step keeps both sums below 65521, so each fits its 16-bit half of the
    // result.
    a = (a + byte) % 65521U;
    b = (b + a) % 65521U;
  }
  return (b << 16) | a;
}

void putBe(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void putChunk(Bytes& out, std::string_view type, const Bytes& payload) {
  putBe(out, static_cast<std::uint32_t>(payload.size()));
  // Taken after the length is written, since the CRC leaves that field out.
  const std::size_t typeStart = out.size();
  for (const char letter : type) {
    out.push_back(static_cast<std::uint8_t>(letter));
  }
  out.insert(out.end(), payload.begin(), payload.end());
  putBe(out, crc32(out, typeStart));
}

Bytes scanlines(const Image& image) {
  Bytes raw;
  raw.reserve(static_cast<std::size_t>((image.width() * 3 + 1) * image.height()));
  for (int y = 0; y < image.height(); ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < image.width(); ++x) {
      const Rgb pixel = image.at(x, y);
      raw.insert(raw.end(), {pixel.r, pixel.g, pixel.b});
    }
  }
  return raw;
}

Bytes scanlines(const RgbaImage& image) {
  Bytes raw;
  raw.reserve(static_cast<std::size_t>((image.size() * 4 + 1) * image.size()));
  for (int y = 0; y < image.size(); ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < image.size(); ++x) {
      const Rgba pixel = image.at(x, y);
      raw.insert(raw.end(), {pixel.r, pixel.g, pixel.b, pixel.a});
    }
  }
  return raw;
}

// colourType 2 is RGB, 6 is RGB with alpha; 8 bits a channel either way.
Bytes assemblePng(const Bytes& raw, int width, int height, int channels, std::uint8_t colourType,
                  bool search) {
  Bytes zlib{0x78, 0x01};
  // The row size must equal what scanlines produced: channels bytes a pixel plus one filter byte.
  const Bytes compressed = search ? deflateSearching(raw)
                                  : deflate(raw, static_cast<std::size_t>(channels),
                                            static_cast<std::size_t>(width * channels + 1));
  zlib.insert(zlib.end(), compressed.begin(), compressed.end());
  putBe(zlib, adler32(raw));

  Bytes header;
  putBe(header, static_cast<std::uint32_t>(width));
  putBe(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, colourType, 0, 0, 0});  // deflate, no interlace

  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", zlib);
  putChunk(png, "IEND", {});
  return png;
}

}  // namespace

// The channel count and colour type must agree with the scanlines overload chosen by the image's
// type.
Bytes encodePng(const Image& image) {
  return assemblePng(scanlines(image), image.width(), image.height(), 3, 2, false);
}

// Icon frames are smooth drawings, not blocky sheets: a wider match search pays off there.
Bytes encodePng(const RgbaImage& image) {
  return assemblePng(scanlines(image), image.size(), image.size(), 4, 6, true);
}

}  // namespace korvix::art
