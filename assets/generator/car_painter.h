/*
 * Sizes the car sprite from the shared race constants and declares its painter.
 */
#pragma once

#include "bmp.h"
#include "livery.h"
#include "toolkit/race_constants.h"

namespace korvix::art {

constexpr int carSpriteWidth = kCarSpriteWidthPixels;
constexpr int carSpriteHeight = kCarSpriteHeightPixels;

Image paintCar(const Livery& livery);

}  // namespace korvix::art
