// Which installed family stands for a design face, through fontconfig. The
// design names the Japanese system faces; where they are missing the IPA
// Gothic faces stand in, and failing those any face that covers Japanese,
// so the texts always render. Shared by the X11 and Wayland layers, so both
// show the same faces.
#pragma once

#include <string>

#include "toolkit/design.h"

namespace korvix::common {

// Pixels of an em at the saver's 96 dots per inch.
double PixelSizeOfPoints(float points);

// The family fontconfig will open for `font`: the design face if it is
// installed, else IPA Gothic (fixed or proportional as the design asks),
// else a family with Japanese coverage; empty when there is none at all.
std::string ChooseFamily(const FontDesign& font);

}  // namespace korvix::common
