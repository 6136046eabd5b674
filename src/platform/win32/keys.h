// A virtual-key code as the core's neutral key. For letters and digits the
// virtual-key code is the upper-case character; the named keys have the
// codes the core's Key gives them.
#pragma once

#include <windows.h>

#include "toolkit/saver_core.h"

namespace korvix::win32 {

inline Key KeyOfVirtualKey(WPARAM virtual_key) {
  switch (virtual_key) {
    case VK_BACK:
      return Key::kBackspace;
    case VK_TAB:
      return Key::kTab;
    case VK_RETURN:
      return Key::kEnter;
    case VK_ESCAPE:
      return Key::kEscape;
    case VK_SPACE:
      return Key::kSpace;
    default:
      return KeyOfCharacter(static_cast<std::uint32_t>(virtual_key));
  }
}

}  // namespace korvix::win32
