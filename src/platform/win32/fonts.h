// Fonts from their design.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32/gdi_objects.h"
#include "toolkit/design.h"

namespace korvix::win32 {

// A face this system has, and the character set it has it in.
struct InstalledFace {
  std::wstring face;
  BYTE charset = DEFAULT_CHARSET;
  bool fixed_pitch = false;
};

// The design's face where the system has it in the design's character set;
// otherwise a face of the design's pitch: Windows' Japanese faces, then any
// installed face of the design's set, then Latin faces (Consolas, Courier
// New, DejaVu Sans Mono, Liberation Mono for a fixed pitch), then any face;
// a face of the other pitch only after all those, in the same order. Each
// must have glyphs for the digits, letters and punctuation the race shows:
// for a face that is missing, GDI's mapper may pick one without them, which
// draws every text as boxes. The design's own face and set when no face has
// them.
InstalledFace ChooseInstalledFace(HDC dc, const FontDesign& font);

// The design's size and weight at `dpi_y`, in the face ChooseInstalledFace
// gives. An empty face stands for the dialog font, "MS Shell Dlg" in the
// default character set, which the system always maps.
OwnedFont CreateDesignFont(const FontDesign& font, int dpi_y);

// `font` in its own face, weight and set, `points` large at `dpi_y`: the
// face chosen once is not looked for again. Empty when `font` is unreadable.
OwnedFont ResizedFont(HFONT font, float points, int dpi_y);

}  // namespace korvix::win32
