#pragma once

#include "ico.h"

namespace korvix::art {

// Resolution-independent motifs, rendered afresh at every icon size.
RgbaImage paintChequeredFlag(int size);
RgbaImage paintSteeringWheel(int size);

}  // namespace korvix::art
