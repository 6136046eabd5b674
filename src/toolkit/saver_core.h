// What the platform calls on the saver: its load, one frame at a time, the
// idle preview's watch, and the race window's events. Every call returns
// quickly. Ending the program is a value, kEndNow, that the platform acts on:
// no further handler runs and nothing of the core is called again.
#pragma once

#include <cstdint>

namespace korvix {

enum class Verdict { kGoOn, kEndNow };

// A key as every backend reports it. Letters come as 'A'..'Z' whatever the
// shift state, digits as '0'..'9'; the few named keys below have their own
// codes; any other key is kOther. The core judges no key by its code today:
// the type exists so that no backend's own codes (virtual-key codes,
// KeySyms) reach it.
enum class Key : std::uint32_t {
  kOther = 0,
  kBackspace = 0x08,
  kTab = 0x09,
  kEnter = 0x0D,
  kEscape = 0x1B,
  kSpace = 0x20,
};

// Key::kOther for a code that is no letter, digit or named key.
constexpr Key KeyOfCharacter(std::uint32_t upper_case) {
  const bool letter = upper_case >= 'A' && upper_case <= 'Z';
  const bool digit = upper_case >= '0' && upper_case <= '9';
  return letter || digit ? static_cast<Key>(upper_case) : Key::kOther;
}

// The race window's events (and the covers'). A backend reports what its
// system tells as InputEvents to an InputNormaliser (toolkit/input.h), which
// alone makes these calls: on the one thread, from the event loop only.
class RaceWindowEvents {
 public:
  virtual ~RaceWindowEvents() = default;
  virtual Verdict OnKeyDown(Key key) = 0;
  // The character a key typed, when its key-down did not end the program.
  virtual Verdict OnKeyPress(char32_t character) = 0;
  // Any mouse button pressed anywhere over the window, controls included.
  virtual Verdict OnMouseDown(int button) = 0;
  // Pointer position in twips of the window's client area.
  virtual Verdict OnMouseMove(float x_twips, float y_twips) = 0;
  // A press and release of a button over the window.
  virtual Verdict OnClick() = 0;
  // A click that the list control reports as its own.
  virtual Verdict OnListClick() = 0;
  // The window (or a cover) was closed or destroyed from outside, e.g. by
  // the host closing the preview pane it lives in; told once.
  virtual Verdict OnDestroyed() = 0;
  // A pointer move over a cover window, in screen pixels.
  virtual Verdict OnCoverMouseMove(std::int32_t screen_x, std::int32_t screen_y) = 0;
  // The desktop's monitors changed (one plugged in or out, a resolution, the
  // host's window resized). Screen::Monitors() and Size() already tell the
  // new layout.
  virtual Verdict OnDisplayChange() = 0;
};

// The whole saver as its platform drives it.
class SaverCore : public RaceWindowEvents {
 public:
  // Once, by Platform::Run, after the race window and its controls exist and
  // before it is shown. Start-up: the mode, the window's place, a dialog.
  virtual Verdict OnLoad() = 0;
  // By the platform's loop while WantsFrames(): one frame at each frame
  // deadline, never more. Draws that frame and returns.
  virtual Verdict OnFrame() = 0;
  // By the platform's loop before each wait: is a frame wanted at the next
  // deadline? Once false it stays false.
  virtual bool WantsFrames() const = 0;
  // By the platform's loop while no frame is wanted: call OnWatch this many
  // milliseconds apart; 0 for no watch.
  virtual int WatchIntervalMs() const = 0;
  // By the platform's loop, about every WatchIntervalMs(), even when the
  // program has no window left.
  virtual Verdict OnWatch() = 0;
};

}  // namespace korvix
