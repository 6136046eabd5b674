/*
 * Offers the start light's picture and its side in pixels.
 */
#pragma once

#include "bmp.h"
#include "toolkit/race_constants.h"

namespace korvix::art {

constexpr int startLightSize = kStartLightSize;

Image paintStartLight();

}  // namespace korvix::art
