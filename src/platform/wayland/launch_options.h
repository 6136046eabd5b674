// The command line of korvix on Wayland: the Windows switches, as in the
// X11 program, and the output the race goes on. Plain text in, plain data
// out.
#pragma once

#include <string>
#include <vector>

namespace korvix::wayland {

enum class LaunchAction { kRun, kHelp, kVersion, kError };

struct LaunchOptions {
  LaunchAction action = LaunchAction::kRun;
  std::string error;  // for kError: what was wrong, in a sentence
  // The output that shows the race; empty: the first the compositor lists.
  std::string output_name;
  // The argument text the saver's start-up reads ("/s", "/c", "/a").
  std::string saver_arguments = "/s";
};

// `arguments` are argv[1..], with --wayland already taken out.
LaunchOptions ParseLaunchOptions(const std::vector<std::string>& arguments);

// The text --help prints.
std::string UsageText();

}  // namespace korvix::wayland
