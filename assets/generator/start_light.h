#pragma once

#include "bmp.h"

namespace korvix::art {

constexpr int startLightSize = 40;

Image paintStartLight();

}  // namespace korvix::art
