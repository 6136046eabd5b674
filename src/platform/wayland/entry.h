// The Wayland half of the korvix program, called by its main
// (src/app/linux_main.cpp) when the backend choice is Wayland.
#pragma once

#include <string>
#include <vector>

namespace korvix::wayland {

// `arguments` are argv[1..] without --wayland; the process's exit status.
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace korvix::wayland
