// A dialog's size on a scaled output: its client area is laid out in
// pixels at the dots per inch of the scale it starts at, as the Windows
// dialog is at that many dots per inch, and its toplevel takes the least
// logical size whose buffers hold all of those pixels, one for one.
#pragma once

#include "platform/wayland/output_surface.h"

namespace korvix::wayland {

struct DialogSize {
  // The toplevel's size in logical pixels.
  int width = 0;
  int height = 0;
};

// The least logical length whose buffer at `scale` has `pixels` or more.
int LogicalLengthHolding(int pixels, const BufferScale& scale);
DialogSize DialogSizeHolding(int pixel_width, int pixel_height, const BufferScale& scale);

}  // namespace korvix::wayland
