// A KeySym as the core's neutral key: letters upper case whatever the
// shift state, digits, the few named keys, anything else Key::kOther.
#pragma once

#include <X11/X.h>

#include "toolkit/saver_core.h"

namespace korvix::x11 {

Key KeyOfKeySym(KeySym symbol);

}  // namespace korvix::x11
