// The command-line words the X11 and the Wayland program read alike: the
// requests for the help text and the version, and the Windows switches.
#pragma once

#include <string_view>

namespace korvix::common {

bool IsHelpRequest(std::string_view argument);
bool IsVersionRequest(std::string_view argument);

// "/s", "/S", or the letter with ":..." after it, as the .scr reads them.
// `letter` is lower case.
bool IsSwitch(std::string_view argument, char letter);

}  // namespace korvix::common
