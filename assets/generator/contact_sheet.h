#pragma once

#include <vector>

#include "bmp.h"

namespace korvix::art {

// Lays sprites out in a grid, scaled up with nearest-neighbour, for review by eye.
Image makeContactSheet(const std::vector<Image>& sprites, int scale, int columns);

}  // namespace korvix::art
