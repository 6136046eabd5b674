/*
 * Builds the clock text from four time parts in a single string, zero-padded by AppendPadded, and
 * shows it in the label kLabel1.
 */
#include "window/race_clock.h"

#include <charconv>

#include "window/race_window.h"

namespace korvix {
namespace {

// As PadNumber, appended in place: the clock is written every frame.
void AppendPadded(std::string& text, int value, int digits) {
  // The sign is not counted in the width: -5 with two digits gives "-05".
  if (value < 0) text += '-';
  // The parts come from 16-bit values, whose largest magnitude, 32768, takes five characters.
  char magnitude[8];
  const char* end =
      std::to_chars(magnitude, magnitude + sizeof magnitude, value < 0 ? -value : value).ptr;
  const int length = static_cast<int>(end - magnitude);
  // A value longer than the width is kept whole: 100 with two digits stays "100".
  if (length < digits) text.append(static_cast<std::size_t>(digits - length), '0');
  text.append(magnitude, static_cast<std::size_t>(length));
}

}  // namespace

std::string RaceClockText(std::int16_t Hours, std::int16_t Minutes, std::int16_t Seconds,
                          std::int16_t Milliseconds) {
  std::string text;
  AppendPadded(text, Hours, 1);
  text += ':';
  AppendPadded(text, Minutes, 2);
  text += ':';
  AppendPadded(text, Seconds, 2);
  text += ':';
  AppendPadded(text, Milliseconds, 3);
  return text;
}

void ShowRaceClock(RaceView& view, std::int16_t Hours, std::int16_t Minutes, std::int16_t Seconds,
                   std::int16_t Milliseconds) {
  view.ShowText(kLabel1, RaceClockText(Hours, Minutes, Seconds, Milliseconds));
}

}  // namespace korvix
