/*
 * Paints the start light as a shaded red disc, pixel by pixel. Pixels outside the radius are left
 * unset; the others are coloured by their distance from the centre and from a hot spot 4 pixels up
 * and left of it.
 */
#include "start_light.h"

#include <cmath>

#include "shading.h"

namespace korvix::art {
namespace {

constexpr double centre = (startLightSize - 1) / 2.0;
constexpr double radius = 18.0;
constexpr double rimWidth = 1.6;

// Brightest towards the upper-left hot spot, fading to deep red at the rim.
Rgb lampColour(double x, double y) {
  const double distance = std::hypot(x - centre, y - centre);
  if (distance > radius - rimWidth) {
    return {120, 0, 0};
  }
  const double hotSpot = std::hypot(x - (centre - 4.0), y - (centre - 4.0)) / radius;
  if (hotSpot < 0.18) {
    return {255, 236, 220};
  }
  const Rgb glow{255, 64, 40};
  const Rgb edge{178, 0, 0};
  const double falloff = std::min(1.0, distance / (radius - rimWidth));
  // Squaring keeps the glow wide: halfway out, the edge colour has a weight of just a quarter.
  const Rgb body = mix(glow, edge, falloff * falloff);
  return hotSpot < 0.34 ? mix(body, Rgb{255, 200, 170}, 0.6) : body;
}

}  // namespace

Image paintStartLight() {
  Image image(startLightSize, startLightSize);
  for (int y = 0; y < startLightSize; ++y) {
    for (int x = 0; x < startLightSize; ++x) {
      if (std::hypot(x - centre, y - centre) <= radius) {
        image.set(x, y, lampColour(x, y));
      }
    }
  }
  return image;
}

}  // namespace korvix::art
