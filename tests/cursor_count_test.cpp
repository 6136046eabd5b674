// The Win32 layer's rule for ShowCursor's display count, on a counter as
// the system keeps it.
#include <gtest/gtest.h>

#include <ostream>

#include "case_names.h"
#include "win32/cursor_count.h"

namespace korvix::win32 {
namespace {

struct CountCase {
  int counter;
  int calls;
  int after;
};

// This text also becomes the test name, -3 giving count_minus3, so the counters within one suite
// must differ.
void PrintTo(const CountCase& c, std::ostream* out) { *out << "count " << c.counter; }

// Like the system's ShowCursor, a call moves the count by one and returns the new value.
struct DisplayCounter {
  int counter = 0;
  int calls = 0;
  int operator()(bool show) {
    ++calls;
    counter += show ? 1 : -1;
    return counter;
  }
};

class HideCursor : public ::testing::TestWithParam<CountCase> {};

TEST_P(HideCursor, CallsUntilTheCountIsNegative) {
  DisplayCounter system{GetParam().counter};
  // The lambda holds system by reference, so the values checked below are the ones the rule
  // changed.
  HideCursorFully([&system](bool show) { return system(show); });
  EXPECT_EQ(system.calls, GetParam().calls);
  EXPECT_EQ(system.counter, GetParam().after);
}

// A count already below zero still gets one call, -3 ending at -4. From 2 it takes three, through
// 1 and 0 to -1.
INSTANTIATE_TEST_SUITE_P(Counts, HideCursor,
                         ::testing::Values(CountCase{-3, 1, -4}, CountCase{-1, 1, -2},
                                           CountCase{0, 1, -1}, CountCase{2, 3, -1}),
                         korvix::testing::PrintedCaseName());

class ShowCursor : public ::testing::TestWithParam<CountCase> {};

TEST_P(ShowCursor, CallsUntilTheCountIsZeroOrMore) {
  DisplayCounter system{GetParam().counter};
  ShowCursorAgain([&system](bool show) { return system(show); });
  EXPECT_EQ(system.calls, GetParam().calls);
  EXPECT_EQ(system.counter, GetParam().after);
}

// From -2 it takes two calls, through -1 to 0; a count of 0 still gets one and ends at 1.
INSTANTIATE_TEST_SUITE_P(Counts, ShowCursor,
                         ::testing::Values(CountCase{-2, 2, 0}, CountCase{-1, 1, 0},
                                           CountCase{0, 1, 1}, CountCase{1, 1, 2}),
                         korvix::testing::PrintedCaseName());

}  // namespace
}  // namespace korvix::win32
