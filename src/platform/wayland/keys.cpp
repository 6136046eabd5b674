/*
 * Turns an evdev code into a neutral key: 1 to 9 by arithmetic, 0 and the named keys by a switch,
 * then letters by their offset in a keyboard row. A code none of these claims gives Key::kOther.
 */
#include "platform/wayland/keys.h"

#include <linux/input-event-codes.h>

#include <string_view>

namespace korvix::wayland {
namespace {

// The letter rows of a US keyboard, each from its first evdev code.
constexpr std::string_view kTopRow = "QWERTYUIOP";
constexpr std::string_view kHomeRow = "ASDFGHJKL";
constexpr std::string_view kBottomRow = "ZXCVBNM";

// The codes of a row are consecutive, so the offset picks the letter: KEY_W is KEY_Q + 1 and gives
// row[1], 'W'. The range test must come first, as the index itself is unchecked.
Key InRow(std::uint32_t code, std::uint32_t first, std::string_view row) {
  return code >= first && code < first + row.size() ? KeyOfCharacter(row[code - first])
                                                    : Key::kOther;
}

}  // namespace

Key KeyOfEvdevCode(std::uint32_t code) {
  // KEY_0 comes after KEY_9 in evdev's order, not before KEY_1, so the switch handles it.
  if (code >= KEY_1 && code <= KEY_9) return KeyOfCharacter('1' + (code - KEY_1));
  switch (code) {
    case KEY_0:
      return KeyOfCharacter('0');
    case KEY_BACKSPACE:
      return Key::kBackspace;
    case KEY_TAB:
      return Key::kTab;
    case KEY_ENTER:
    case KEY_KPENTER:
      return Key::kEnter;
    case KEY_ESC:
      return Key::kEscape;
    case KEY_SPACE:
      return Key::kSpace;
  }
  for (const Key key : {InRow(code, KEY_Q, kTopRow), InRow(code, KEY_A, kHomeRow),
                        InRow(code, KEY_Z, kBottomRow)}) {
    if (key != Key::kOther) return key;
  }
  return Key::kOther;
}

}  // namespace korvix::wayland
