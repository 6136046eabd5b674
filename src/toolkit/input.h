// Input and the race window's own events as every backend reports them, and
// the one place they become the race window's handler calls: a press and
// its release make a click, the buttons that count get the handlers'
// numbers, a key's typed character follows its key-down, a tap is a press
// of the left button, and a window closed from outside is told once.
#pragma once

#include <cstdint>

#include "toolkit/saver_core.h"

namespace korvix {

// A pointer button as the system names it.
enum class Button { kLeft, kRight, kMiddle, kBack, kForward, kOther };

struct InputEvent {
  enum class Kind {
    kKeyDown,           // `key`, and `typed` when it types a character (else 0)
    kKeyTyped,          // `typed`, where the system tells it apart from its key-down
    kButtonDown,        // `button` pressed
    kButtonUp,          // `button` released
    kPointerMove,       // at (x, y), twips of the race window
    kCoverPointerMove,  // at (x, y), screen pixels, over a cover
    kTouchDown,         // a finger put down on any of our surfaces
    kListClick,         // the list control reports a click of its own
    kWindowClosed,      // the race window or a cover closed or destroyed from outside
    kDisplayChanged,    // the monitors, the race's output or the host's window changed size
  };
  Kind kind = Kind::kKeyDown;
  Key key = Key::kOther;
  char32_t typed = 0;
  Button button = Button::kOther;
  float x = 0.0f;
  float y = 0.0f;
};

inline InputEvent PointerMoveOf(float x_twips, float y_twips) {
  InputEvent event;
  event.kind = InputEvent::Kind::kPointerMove;
  event.x = x_twips;
  event.y = y_twips;
  return event;
}

inline InputEvent CoverPointerMoveOf(std::int32_t screen_x, std::int32_t screen_y) {
  InputEvent event;
  event.kind = InputEvent::Kind::kCoverPointerMove;
  event.x = static_cast<float>(screen_x);
  event.y = static_cast<float>(screen_y);
  return event;
}

inline InputEvent ButtonEvent(Button button, bool pressed) {
  InputEvent event;
  event.kind = pressed ? InputEvent::Kind::kButtonDown : InputEvent::Kind::kButtonUp;
  event.button = button;
  return event;
}

inline InputEvent WindowClosedEvent() {
  InputEvent event;
  event.kind = InputEvent::Kind::kWindowClosed;
  return event;
}

// Told once Screen::Monitors() and Size() tell the new layout.
inline InputEvent DisplayChangedEvent() {
  InputEvent event;
  event.kind = InputEvent::Kind::kDisplayChanged;
  return event;
}

// The character a key types where the system tells none: a letter in lower
// case, a digit, and the named keys' own codes; 0 for any other key.
constexpr char32_t TypedCharacterOf(Key key) {
  const auto code = static_cast<char32_t>(key);
  if (code >= 'A' && code <= 'Z') return code - 'A' + 'a';
  return key == Key::kOther ? 0 : code;
}

inline InputEvent KeyTypedEvent(char32_t typed) {
  InputEvent event;
  event.kind = InputEvent::Kind::kKeyTyped;
  event.typed = typed;
  return event;
}

inline InputEvent KeyDownEvent(Key key, char32_t typed) {
  InputEvent event;
  event.key = key;
  event.typed = typed;
  return event;
}

// One per race window (its covers included), fed by the backend's event
// dispatch in the order the system told the events. Every call of the race
// window's handlers comes from here.
class InputNormaliser {
 public:
  explicit InputNormaliser(RaceWindowEvents& events) : events_(events) {}
  // Hands `event` to the race window's handlers; kEndNow as soon as one
  // answers so, and nothing further of that event is told.
  Verdict Handle(const InputEvent& event);

 private:
  Verdict OnButton(Button button, bool pressed);

  RaceWindowEvents& events_;
  bool left_pressed_ = false;
  bool told_closed_ = false;
};

// The number a race-window handler knows a button by (1 left, 2 right, 4
// middle, 8 and 16 the side buttons); 0 for a button that does not count.
int HandlerButton(Button button);

}  // namespace korvix
