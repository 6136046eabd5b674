// The sprites the program carries: the same bitmaps as the assets folder,
// compiled in, decoded to pixels once at start.
#pragma once

#include "toolkit/bitmap.h"
#include "toolkit/design.h"

namespace korvix::common {

// The picture a picture box of this design shows; empty for kNone.
RgbImage EmbeddedPicture(PictureSource source, int sprite);

}  // namespace korvix::common
