#pragma once

#include "bmp.h"
#include "livery.h"

namespace korvix::art {

constexpr int carSpriteWidth = 45;
constexpr int carSpriteHeight = 100;

Image paintCar(const Livery& livery);

}  // namespace korvix::art
