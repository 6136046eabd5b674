// A key as the core's neutral key, from the evdev code the compositor
// sends. Letters and digits by their place on a US keyboard (the keymap is
// not read: the core judges no key by its code), the few named keys, any
// other key Key::kOther.
#pragma once

#include <cstdint>

#include "toolkit/saver_core.h"

namespace korvix::wayland {

Key KeyOfEvdevCode(std::uint32_t code);

}  // namespace korvix::wayland
