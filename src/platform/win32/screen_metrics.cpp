/*
 * Converts rectangles and lengths between twips and pixels, both ways through one pair of per-axis
 * factors worked out at construction.
 */
#include "platform/win32/screen_metrics.h"

#include <cmath>

namespace korvix::win32 {
namespace {

constexpr float kTwipsPerInch = 1440.0f;

int Round(float value) { return static_cast<int>(std::lround(value)); }

}  // namespace

ScreenMetrics ScreenMetrics::OfSystem() {
  HDC screen = GetDC(nullptr);
  const int dpi_x = GetDeviceCaps(screen, LOGPIXELSX);
  const int dpi_y = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A DPI of 0 cannot be divided by; the fallback of 96 gives 1440 / 96 = 15 twips a pixel.
  return ScreenMetrics(dpi_x > 0 ? dpi_x : 96, dpi_y > 0 ? dpi_y : 96);
}

ScreenMetrics::ScreenMetrics(int dpi_x, int dpi_y)
    : dpi_x_(dpi_x),
      dpi_y_(dpi_y),
      scale_{kTwipsPerInch / static_cast<float>(dpi_x), kTwipsPerInch / static_cast<float>(dpi_y)} {
}

// Position and size are rounded separately, so edges can shift: at 15 twips a pixel, left 7 and
// width 7 both become 0, though 14 twips round to 1.
PixelBox ScreenMetrics::ToPixels(const TwipRect& place) const {
  return {PixelsX(place.left), PixelsY(place.top), PixelsX(place.width), PixelsY(place.height)};
}

TwipRect ScreenMetrics::ToTwips(const RECT& pixels) const {
  return {static_cast<float>(pixels.left) * scale_.x, static_cast<float>(pixels.top) * scale_.y,
          static_cast<float>(pixels.right - pixels.left) * scale_.x,
          static_cast<float>(pixels.bottom - pixels.top) * scale_.y};
}

int ScreenMetrics::PixelsX(float twips) const { return Round(twips / scale_.x); }
int ScreenMetrics::PixelsY(float twips) const { return Round(twips / scale_.y); }

}  // namespace korvix::win32
