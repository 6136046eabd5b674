// When the compositor's next frame callback will have come, on our
// monotonic clock. A compositor releases the buffer a frame replaced just
// after the commit and sends the callback a refresh later: a wait that
// sleeps until the callback is due reads both at one wake, where waiting
// on the connection wakes for each. The callbacks' timestamps (the
// compositor's milliseconds, of no given base) give their period; one seen
// as it came places them on our clock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace korvix::wayland {

class CallbackClock {
 public:
  // How long after its due time a callback is looked for: the timestamps
  // are whole milliseconds, and a compositor's frame comes a little late.
  static constexpr std::int64_t kSlackNanoseconds = 1'500'000;

  // A frame callback of timestamp `ms`, read at `now` (nanoseconds);
  // `as_it_came`: the wait was woken by it, so it came at `now`.
  void OnCallback(std::uint32_t ms, std::int64_t now, bool as_it_came);
  // When to read the next one; none while the callbacks do not come at a
  // steady period, or none was seen as it came lately.
  std::optional<std::int64_t> NextDue() const;

 private:
  // The periods a refresh can have, in milliseconds: 20 to 250 Hz.
  static constexpr std::int32_t kShortestPeriodMs = 4;
  static constexpr std::int32_t kLongestPeriodMs = 50;
  // A place on our clock holds this long; then a callback is waited for as
  // it comes, so that a drift between the clocks never adds up.
  static constexpr std::int32_t kPlaceHeldMs = 2000;
  static constexpr std::size_t kKept = 8;

  std::array<std::uint32_t, kKept> stamps_{};
  std::size_t count_ = 0;
  std::size_t newest_ = 0;
  std::optional<std::int64_t> placed_now_;
  std::uint32_t placed_ms_ = 0;
};

}  // namespace korvix::wayland
