#pragma once

#include "bmp.h"

namespace korvix::art {

// Truecolour PNG with a small fixed-Huffman deflate, enough for blocky review sheets.
Bytes encodePng(const Image& image);

}  // namespace korvix::art
