#include "toolkit/input.h"

#include <utility>

namespace korvix {

int HandlerButton(Button button) {
  switch (button) {
    case Button::kLeft:
      return 1;
    case Button::kRight:
      return 2;
    case Button::kMiddle:
      return 4;
    case Button::kBack:
      return 8;
    case Button::kForward:
      return 16;
    case Button::kOther:
      break;
  }
  return 0;
}

Verdict InputNormaliser::Handle(const InputEvent& event) {
  using Kind = InputEvent::Kind;
  switch (event.kind) {
    case Kind::kKeyDown: {
      const Verdict verdict = events_.OnKeyDown(event.key);
      if (verdict == Verdict::kEndNow || event.typed == 0) return verdict;
      return events_.OnKeyPress(event.typed);
    }
    case Kind::kKeyTyped:
      return events_.OnKeyPress(event.typed);
    case Kind::kButtonDown:
      return OnButton(event.button, true);
    case Kind::kButtonUp:
      return OnButton(event.button, false);
    case Kind::kPointerMove:
      return events_.OnMouseMove(event.x, event.y);
    case Kind::kCoverPointerMove:
      return events_.OnCoverMouseMove(static_cast<std::int32_t>(event.x),
                                      static_cast<std::int32_t>(event.y));
    case Kind::kTouchDown:
      return events_.OnMouseDown(HandlerButton(Button::kLeft));
    case Kind::kListClick:
      return events_.OnListClick();
    case Kind::kWindowClosed:
      // A window's close and then its destruction, or a cover's and then the
      // race window's, are one ending.
      if (std::exchange(told_closed_, true)) return Verdict::kGoOn;
      return events_.OnDestroyed();
    case Kind::kDisplayChanged:
      return events_.OnDisplayChange();
  }
  return Verdict::kGoOn;
}

// Only the left button's release after its press is a click; a button that
// does not count (a wheel turn) is no press either.
Verdict InputNormaliser::OnButton(Button button, bool pressed) {
  if (!pressed) {
    if (button != Button::kLeft || !left_pressed_) return Verdict::kGoOn;
    left_pressed_ = false;
    return events_.OnClick();
  }
  const int number = HandlerButton(button);
  if (number == 0) return Verdict::kGoOn;
  if (button == Button::kLeft) left_pressed_ = true;
  return events_.OnMouseDown(number);
}

}  // namespace korvix
