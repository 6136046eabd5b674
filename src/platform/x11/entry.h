// The X11 half of the korvix program, called by its main
// (src/app/linux_main.cpp) when the backend choice is X11.
#pragma once

#include <string>
#include <vector>

namespace korvix::x11 {

// `arguments` are argv[1..] without --x11; the process's exit status.
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace korvix::x11
