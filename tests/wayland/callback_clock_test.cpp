// When the next frame callback is looked for: after it came, never more
// than a little after, and only while the callbacks come steadily.
#include "platform/wayland/callback_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "case_names.h"

namespace korvix::wayland {
namespace {

struct CallbackRun {
  const char* what;
  std::int64_t period;  // nanoseconds between callbacks
  int callbacks;
  // The compositor's milliseconds at our clock's 0 (its timestamps wrap).
  std::uint32_t base_ms;
  // Callbacks from this one on are read late, at a wake that found them.
  int found_from;
  // A gap of this many periods before this callback (none: 0).
  int gap_before;
  int gap_periods;
  // The compositor stamps every callback 0.
  bool no_stamps;
  bool looked_for;
};

void PrintTo(const CallbackRun& run, std::ostream* out) { *out << run.what; }

class CallbackRuns : public ::testing::TestWithParam<CallbackRun> {};

TEST_P(CallbackRuns, LooksForTheNextOnceItCame) {
  const CallbackRun& run = GetParam();
  CallbackClock clock;
  const std::int64_t start = 5'000'000'000;
  std::int64_t came = start;
  for (int i = 0; i < run.callbacks; ++i) {
    came += run.period * (i == run.gap_before && run.gap_periods > 0 ? run.gap_periods : 1);
    const bool found = i >= run.found_from;
    const auto ms = run.no_stamps ? 0u
                                  : static_cast<std::uint32_t>(
                                        run.base_ms + static_cast<std::uint32_t>(came / 1'000'000));
    // Read as it came, or at the end of a sleep that looked for it.
    clock.OnCallback(ms, came + (found ? 1'400'000 : 40'000), !found);
  }
  const std::optional<std::int64_t> due = clock.NextDue();
  ASSERT_EQ(due.has_value(), run.looked_for) << run.what;
  if (!due) return;
  const std::int64_t next = came + run.period;
  // Whole milliseconds on both ends of the reckoning: a millisecond either
  // way, besides the slack.
  EXPECT_GE(*due, next + CallbackClock::kSlackNanoseconds - 1'100'000) << run.what;
  EXPECT_LE(*due, next + CallbackClock::kSlackNanoseconds + 1'100'000) << run.what;
  EXPECT_GT(*due, next) << run.what << ": looked for before it came";
}

constexpr std::int64_t k60Hz = 16'666'667;
constexpr std::int64_t k144Hz = 6'944'444;

INSTANTIATE_TEST_SUITE_P(
    Refreshes, CallbackRuns,
    ::testing::Values(
        CallbackRun{"60 Hz", k60Hz, 30, 777, 99, 0, 0, false, true},
        CallbackRun{"144 Hz", k144Hz, 30, 777, 99, 0, 0, false, true},
        CallbackRun{"timestamps that wrap", k60Hz, 30, 0xFFFFFFFFu - 5'100, 99, 0, 0, false, true},
        CallbackRun{"too few to know the period", k60Hz, 3, 777, 99, 0, 0, false, false},
        CallbackRun{"found at wakes after it came", k60Hz, 30, 777, 20, 0, 0, false, true},
        CallbackRun{"never seen as it came", k60Hz, 30, 777, 0, 0, 0, false, false},
        CallbackRun{"seen as it came too long ago", k60Hz, 200, 777, 10, 0, 0, false, false},
        CallbackRun{"hidden a while, then three more", k60Hz, 30, 777, 99, 27, 20, false, false},
        CallbackRun{"hidden a while, then steady again", k60Hz, 30, 777, 99, 20, 20, false, true},
        CallbackRun{"a compositor that stamps nothing", k60Hz, 30, 777, 99, 0, 0, true, false},
        CallbackRun{"a refresh slower than any output's", 80'000'000, 30, 777, 99, 0, 0, false,
                    false}),
    korvix::testing::PrintedCaseName());

}  // namespace
}  // namespace korvix::wayland
