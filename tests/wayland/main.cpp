#include <gtest/gtest.h>

#include "sway_environment.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Owned by GoogleTest from here on.
  ::testing::AddGlobalTestEnvironment(new korvix::wayland_testing::SwayEnvironment);
  return RUN_ALL_TESTS();
}
