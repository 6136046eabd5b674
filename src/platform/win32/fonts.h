// Fonts from their design.
#pragma once

#include <windows.h>

#include "platform/win32/gdi_objects.h"
#include "toolkit/design.h"

namespace korvix::win32 {

// The design's face, size and weight at `dpi_y`. An empty face stands for
// the dialog font, "MS Shell Dlg" in the default character set. The pitch
// and family hints let a system without the face still pick a font that
// covers the design's character set.
OwnedFont CreateDesignFont(const FontDesign& font, int dpi_y);

}  // namespace korvix::win32
