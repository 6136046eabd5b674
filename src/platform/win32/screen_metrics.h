// Twips and pixels at the system DPI. The manifest declares system DPI
// awareness, so one pair of factors holds for every window while we run.
#pragma once

#include <windows.h>

#include "toolkit/design.h"
#include "toolkit/ports.h"

namespace korvix::win32 {

// A rectangle in whole pixels, as SetWindowPos takes it.
struct PixelBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class ScreenMetrics {
 public:
  // Reads the primary screen's DPI once.
  static ScreenMetrics OfSystem();

  int dpi_x() const { return dpi_x_; }
  int dpi_y() const { return dpi_y_; }
  TwipScale twip_scale() const { return scale_; }

  PixelBox ToPixels(const TwipRect& place) const;
  TwipRect ToTwips(const RECT& pixels) const;
  int PixelsX(float twips) const;
  int PixelsY(float twips) const;

 private:
  ScreenMetrics(int dpi_x, int dpi_y);

  int dpi_x_;
  int dpi_y_;
  TwipScale scale_;
};

}  // namespace korvix::win32
