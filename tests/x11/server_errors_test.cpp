// The server's errors: counted through Xlib's handler, and a stream of them
// told from the few a destroyed window leaves behind.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>

#include "platform/x11/display_connection.h"

namespace korvix::x11 {
namespace {

using Clock = ServerErrors::Clock;

// Counts X errors and judges whether they come as a stream. The first two tests hand ServerErrors
// made-up events at chosen times, so they need neither a server nor any waiting. The third opens a
// real connection and has the server refuse a request, which shows that errors reach the counter
// through Xlib.
XErrorEvent AnError(unsigned char code) {
  XErrorEvent error{};
  error.error_code = code;
  return error;
}

TEST(ServerErrors, AStreamIsMoreThanTheLimitWithinOneSecond) {
  ServerErrors errors;
  const Clock::time_point start{};
  for (int i = 0; i < ServerErrors::kStreamPerSecond; ++i) {
    // Whole milliseconds about 4.5 apart: i = 199 gives 199 * 900 / 200 = 895, still inside the
    // first second.
    errors.Count(AnError(BadWindow), start + std::chrono::milliseconds(i * 900 / 200));
  }
  EXPECT_FALSE(errors.Streaming());
  // One past the limit tips it over; the different code shows that last_code() follows the newest
  // error.
  errors.Count(AnError(BadDrawable), start + std::chrono::milliseconds(950));
  EXPECT_TRUE(errors.Streaming());
  EXPECT_EQ(errors.total(), ServerErrors::kStreamPerSecond + 1);
  EXPECT_EQ(errors.last_code(), BadDrawable);
}

TEST(ServerErrors, SpreadOverSecondsTheyAreNoStream) {
  ServerErrors errors;
  const Clock::time_point start{};
  // Many errors, but never more than half the limit in any second.
  for (int i = 0; i < 5 * ServerErrors::kStreamPerSecond; ++i) {
    // Ten milliseconds apart, which makes 100 errors in each second.
    errors.Count(AnError(BadWindow), start + std::chrono::milliseconds(i * 1000 / 100));
  }
  EXPECT_FALSE(errors.Streaming());
  EXPECT_EQ(errors.total(), 5 * ServerErrors::kStreamPerSecond);
}

TEST(ServerErrors, TheConnectionCountsWhatTheServerRefuses) {
  const auto connection = DisplayConnection::Open();
  ASSERT_NE(connection, nullptr) << "no X server on DISPLAY";
  Display* display = connection->display();
  const Window gone = XCreateSimpleWindow(display, connection->root(), 0, 0, 8, 8, 0, 0, 0);
  XDestroyWindow(display, gone);
  // Settles everything sent so far, so the count read next is a firm baseline.
  XSync(display, False);
  const int before = connection->errors().total();
  XMapWindow(display, gone);
  // Xlib buffers requests and errors arrive later; this round trip brings the refusal in before
  // the count is read.
  XSync(display, False);
  EXPECT_EQ(connection->errors().total(), before + 1);
  EXPECT_EQ(connection->errors().last_code(), BadWindow);
  EXPECT_NE(connection->ErrorName(BadWindow).find("BadWindow"), std::string::npos);
}

}  // namespace
}  // namespace korvix::x11
