#include "window/race_clock.h"

#include "toolkit/number_text.h"
#include "window/race_window.h"

namespace korvix {

std::string RaceClockText(std::int16_t Hours, std::int16_t Minutes, std::int16_t Seconds,
                          std::int16_t Milliseconds) {
  return std::to_string(Hours) + ":" + PadNumber(Minutes, 2) + ":" + PadNumber(Seconds, 2) + ":" +
         PadNumber(Milliseconds, 3);
}

void ShowRaceClock(RaceView& view, std::int16_t Hours, std::int16_t Minutes, std::int16_t Seconds,
                   std::int16_t Milliseconds) {
  view.SetText(kLabel1, RaceClockText(Hours, Minutes, Seconds, Milliseconds));
}

}  // namespace korvix
