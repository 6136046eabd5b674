/*
 * Maps KeySyms to keys by range for letters and digits and by case for the rest; keypad digits
 * have KeySyms of their own and become kOther.
 */
#include "platform/x11/keys.h"

#include <X11/keysym.h>

namespace korvix::x11 {

Key KeyOfKeySym(KeySym symbol) {
  // XK_c is 2 past XK_a, so it gives 'A' + 2, which is 'C'.
  if (symbol >= XK_a && symbol <= XK_z) return KeyOfCharacter('A' + (symbol - XK_a));
  if ((symbol >= XK_A && symbol <= XK_Z) || (symbol >= XK_0 && symbol <= XK_9)) {
    return KeyOfCharacter(static_cast<std::uint32_t>(symbol));
  }
  switch (symbol) {
    case XK_BackSpace:
      return Key::kBackspace;
    case XK_Tab:
      return Key::kTab;
    case XK_Return:
    case XK_KP_Enter:
      return Key::kEnter;
    case XK_Escape:
      return Key::kEscape;
    case XK_space:
      return Key::kSpace;
    default:
      return Key::kOther;
  }
}

}  // namespace korvix::x11
