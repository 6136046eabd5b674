#include "platform/x11/input_events.h"

#include <X11/Xutil.h>

#include "platform/x11/keys.h"

namespace korvix::x11 {
namespace {

constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;
constexpr int kFirstExtraButton = 8;
constexpr int kSecondExtraButton = 16;

}  // namespace

int HandlerButton(unsigned int x_button) {
  switch (x_button) {
    case Button1:
      return kLeftHandlerButton;
    case Button2:
      return kMiddleButton;
    case Button3:
      return kRightButton;
    case 8:
      return kFirstExtraButton;
    case 9:
      return kSecondExtraButton;
  }
  return 0;
}

void DeliverKey(XKeyEvent key, RaceWindowEvents& events) {
  char text[8] = {};
  KeySym symbol = NoSymbol;
  const int length = XLookupString(&key, text, sizeof(text), &symbol, nullptr);
  events.OnKeyDown(KeyOfKeySym(symbol));
  if (length > 0) events.OnKeyPress(static_cast<unsigned char>(text[0]));
}

}  // namespace korvix::x11
