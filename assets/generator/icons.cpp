/*
 * Draws the icons from formulas over the unit square, so a motif has no fixed pixel size. Each
 * pixel asks the motif for a colour at a 4 by 4 grid of points; the colours found are averaged and
 * the share of points hit becomes the alpha, which smooths the edges. Within a motif the first
 * shape that claims a point wins, so the order of the tests is the stacking order.
 */
#include "icons.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "shading.h"

namespace korvix::art {
namespace {

constexpr int samplesPerAxis = 4;

// A motif maps a point of the unit square (y down) to a colour, or nothing if empty.
template <typename Motif>
Rgba sampleCoverage(const Motif& motif, int x, int y, int size) {
  double r = 0;
  double g = 0;
  double b = 0;
  int hits = 0;
  for (int sy = 0; sy < samplesPerAxis; ++sy) {
    for (int sx = 0; sx < samplesPerAxis; ++sx) {
      // The half step puts samples in the middle of their sub-cells: at size 16 the first one is
      // at 0.5 / 4 / 16, about 0.008.
      const double u = (x + (sx + 0.5) / samplesPerAxis) / size;
      const double v = (y + (sy + 0.5) / samplesPerAxis) / size;
      if (const std::optional<Rgb> colour = motif(u, v)) {
        r += colour->r;
        g += colour->g;
        b += colour->b;
        ++hits;
      }
    }
  }
  if (hits == 0) {
    return {};
  }
  // Divides by the hits and not by all 16 samples, so edge pixels keep their full colour and only
  // the alpha drops: 8 hits give 255 * 8 / 16 = 127.
  const auto average = [hits](double sum) { return static_cast<std::uint8_t>(sum / hits + 0.5); };
  return {average(r), average(g), average(b),
          static_cast<std::uint8_t>(255 * hits / (samplesPerAxis * samplesPerAxis))};
}

template <typename Motif>
RgbaImage render(int size, const Motif& motif) {
  RgbaImage image(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      image.set(x, y, sampleCoverage(motif, x, y, size));
    }
  }
  return image;
}

// Light from the upper left: brighter where a surface leans that way.
Rgb litTowardsUpperLeft(Rgb base, double dx, double dy) {
  // For an offset no longer than 1 this lies between -1 and 1, reaching 1 when the surface points
  // straight to the upper left.
  const double facing = -(dx + dy) / std::numbers::sqrt2;
  return facing >= 0 ? lighten(base, 0.35 * facing) : darken(base, -0.35 * facing);
}

std::optional<Rgb> flagPole(double u, double v) {
  // Tested before the pole so that the ball covers the pole's top end.
  if (std::hypot(u - 0.13, v - 0.07) <= 0.05) {
    return litTowardsUpperLeft(Rgb{232, 186, 48}, (u - 0.13) / 0.05, (v - 0.07) / 0.05);
  }
  if (u >= 0.105 && u <= 0.165 && v >= 0.07 && v <= 0.95) {
    return u < 0.125 ? grey(236) : grey(150);
  }
  return std::nullopt;
}

std::optional<Rgb> flagCloth(double u, double v) {
  constexpr double left = 0.165;
  constexpr double right = 0.93;
  constexpr double depth = 0.5;
  if (u < left || u > right) {
    return std::nullopt;
  }
  // Runs from 0 at the pole to 1 at the free end. The sine moves the top edge, and as across is
  // measured from that edge, the checks ride along with the wave.
  const double along = (u - left) / (right - left);
  const double phase = along * 2.0 * std::numbers::pi * 1.1;
  const double top = 0.14 + 0.05 * std::sin(phase);
  const double across = (v - top) / depth;
  if (across < 0 || across > 1) {
    return std::nullopt;
  }
  const int column = static_cast<int>(along * 5);
  const int row = static_cast<int>(across * 4);
  const Rgb cell = (column + row) % 2 == 0 ? grey(246) : grey(26);
  // The cosine follows the slope of the wave, so the shading changes together with the folds.
  const double slope = std::cos(phase);
  return slope >= 0 ? lighten(cell, 0.12 * slope) : darken(cell, -0.3 * slope);
}

std::optional<Rgb> chequeredFlag(double u, double v) {
  if (const auto pole = flagPole(u, v)) {
    return pole;
  }
  return flagCloth(u, v);
}

std::optional<Rgb> steeringWheel(double u, double v) {
  const double dx = u - 0.5;
  const double dy = v - 0.5;
  const double distance = std::hypot(dx, dy);
  const double angle = std::atan2(dy, dx);
  // The exact centre has no direction; zero avoids dividing by zero and leaves the colour
  // unshaded.
  const double nx = distance > 0 ? dx / distance : 0;
  const double ny = distance > 0 ? dy / distance : 0;
  if (distance >= 0.33 && distance <= 0.48) {
    // With y pointing down, the top of the wheel is at -pi/2. The marker extends 0.16 radians,
    // about 9 degrees, to each side.
    const bool topMarker = std::abs(angle + std::numbers::pi / 2) < 0.16;
    return litTowardsUpperLeft(topMarker ? Rgb{236, 40, 36} : grey(104), nx, ny);
  }
  if (distance <= 0.08) {
    return litTowardsUpperLeft(Rgb{214, 28, 34}, nx, ny);
  }
  if (distance <= 0.16) {
    return grey(44);
  }
  // Spokes run to 0.34, just past the rim's inner edge at 0.33, so no gap opens between them; the
  // rim was tested earlier and stays on top.
  const bool horizontalSpoke = std::abs(dy) <= 0.06 && distance < 0.34;
  const bool lowerSpoke = std::abs(dx) <= 0.065 && dy > 0 && distance < 0.34;
  if (horizontalSpoke || lowerSpoke) {
    const bool litEdge = horizontalSpoke ? dy < -0.02 : dx < -0.025;
    return litEdge ? grey(232) : grey(184);
  }
  return std::nullopt;
}

}  // namespace

RgbaImage paintChequeredFlag(int size) { return render(size, chequeredFlag); }
RgbaImage paintSteeringWheel(int size) { return render(size, steeringWheel); }

}  // namespace korvix::art
