#include "platform/wayland/callback_clock.h"

namespace korvix::wayland {
namespace {

// Milliseconds from `from` to `to`, across the timestamps' wrap.
std::int32_t Since(std::uint32_t from, std::uint32_t to) {
  return static_cast<std::int32_t>(to - from);
}

}  // namespace

// A gap out of a refresh's range (a hidden surface, a compositor that
// stamps nothing) starts the count again.
void CallbackClock::OnCallback(std::uint32_t ms, std::int64_t now, bool as_it_came) {
  if (count_ > 0) {
    const std::int32_t gap = Since(stamps_[newest_], ms);
    if (gap < kShortestPeriodMs || gap > kLongestPeriodMs) {
      count_ = 0;
      placed_now_.reset();
    }
  }
  newest_ = count_ == 0 ? 0 : (newest_ + 1) % kKept;
  stamps_[newest_] = ms;
  if (count_ < kKept) ++count_;
  if (as_it_came) {
    placed_now_ = now;
    placed_ms_ = ms;
  }
}

std::optional<std::int64_t> CallbackClock::NextDue() const {
  if (count_ < 4 || !placed_now_) return std::nullopt;
  const std::uint32_t newest = stamps_[newest_];
  const std::uint32_t oldest = stamps_[(newest_ + kKept + 1 - count_) % kKept];
  const std::int32_t placed_ago = Since(placed_ms_, newest);
  if (placed_ago < 0 || placed_ago > kPlaceHeldMs) return std::nullopt;
  // The mean period, in nanoseconds: single periods are whole milliseconds.
  const std::int64_t period =
      std::int64_t{Since(oldest, newest)} * 1'000'000 / static_cast<std::int64_t>(count_ - 1);
  return *placed_now_ + std::int64_t{placed_ago} * 1'000'000 + period + kSlackNanoseconds;
}

}  // namespace korvix::wayland
