#pragma once

#include "bmp.h"
#include "ico.h"

namespace korvix::art {

// Truecolour PNG with a small fixed-Huffman deflate, enough for blocky review sheets.
Bytes encodePng(const Image& image);

// The same with an alpha channel: the form icon files keep their 256 x 256 frames in.
Bytes encodePng(const RgbaImage& image);

}  // namespace korvix::art
