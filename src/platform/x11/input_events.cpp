/*
 * Translates X button and key events into toolkit events, with no state kept between calls.
 */
#include "platform/x11/input_events.h"

#include <X11/Xutil.h>

#include "platform/x11/keys.h"

namespace korvix::x11 {

Button ButtonOf(unsigned int x_button) {
  switch (x_button) {
    case Button1:
      return Button::kLeft;
    case Button2:
      return Button::kMiddle;
    case Button3:
      return Button::kRight;
    case 8:
      return Button::kBack;
    case 9:
      return Button::kForward;
  }
  return Button::kOther;
}

InputEvent ButtonEventOf(const XButtonEvent& button, bool pressed) {
  return ButtonEvent(ButtonOf(button.button), pressed);
}

InputEvent KeyDownOf(XKeyEvent key) {
  char text[8] = {};
  KeySym symbol = NoSymbol;
  // XLookupString applies the modifiers, so Shift changes the character; only the first byte is
  // passed on, and 0 stands for a key without text.
  const int length = XLookupString(&key, text, sizeof(text), &symbol, nullptr);
  return KeyDownEvent(KeyOfKeySym(symbol), length > 0 ? static_cast<unsigned char>(text[0]) : 0);
}

}  // namespace korvix::x11
