#include "platform/wayland/dialog_size.h"

#include <algorithm>
#include <cmath>

namespace korvix::wayland {

// A whole scale makes buffers of whole multiples (set_buffer_scale asks for
// no less); a fractional one is rounded, so the length is found by trying.
int LogicalLengthHolding(int pixels, const BufferScale& scale) {
  if (!(scale.factor >= 1.0 / 120)) return std::max(1, pixels);
  int logical = std::max(1, static_cast<int>(std::floor(pixels / scale.factor)));
  while (ScaledLength(logical, scale) < pixels) ++logical;
  return logical;
}

DialogSize DialogSizeHolding(int pixel_width, int pixel_height, const BufferScale& scale) {
  return {LogicalLengthHolding(pixel_width, scale), LogicalLengthHolding(pixel_height, scale)};
}

}  // namespace korvix::wayland
