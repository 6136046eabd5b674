// Whether the window a launch draws into is there: checked once, before
// anything is drawn, so a wrong id ends with a message, not a blank run.
#pragma once

#include <string>

#include "platform/x11/display_connection.h"
#include "platform/x11/launch_options.h"

namespace korvix::x11 {

// Empty when the launch can go ahead; otherwise the sentence to print.
std::string MissingTargetError(const DisplayConnection& connection, const LaunchOptions& options);

// Empty when the window drawn into (the host's, the root, or one of our
// own on the screen) has a visual the race can be shown in.
std::string UnusableVisualError(const DisplayConnection& connection, const LaunchOptions& options);

}  // namespace korvix::x11
