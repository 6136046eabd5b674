#include <gtest/gtest.h>

#include "xvfb_environment.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Owned by GoogleTest from here on.
  ::testing::AddGlobalTestEnvironment(new korvix::x11_testing::XvfbEnvironment);
  return RUN_ALL_TESTS();
}
