/*
 * Reads the arguments once from left to right into a LaunchOptions, and returns at the first help
 * request, version request or error. What comes after that point is not looked at, so an earlier
 * mistake wins over a later --help. With no arguments the defaults stand: a run with "/s" on the
 * first output.
 */
#include "platform/wayland/launch_options.h"

#include <string_view>

#include "platform/common/launch_words.h"

namespace korvix::wayland {
namespace {

// Starts from fresh options, so nothing parsed before the error reaches the caller.
LaunchOptions Error(std::string message) {
  LaunchOptions options;
  options.action = LaunchAction::kError;
  options.error = std::move(message);
  return options;
}

}  // namespace

LaunchOptions ParseLaunchOptions(const std::vector<std::string>& arguments) {
  LaunchOptions options;
  bool switch_given = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (common::IsHelpRequest(argument)) {
      options.action = LaunchAction::kHelp;
      return options;
    }
    if (common::IsVersionRequest(argument)) {
      options.action = LaunchAction::kVersion;
      return options;
    }
    // The next argument is taken as the name whatever it looks like: "--output --help" names an
    // output "--help". If the option is repeated, the last name holds.
    if (argument == "--output") {
      if (at + 1 >= arguments.size() || arguments[at + 1].empty()) {
        return Error("--output needs the name of an output");
      }
      // Moves the loop's index on as well, so that the name is not then parsed as an argument of
      // its own.
      options.output_name = arguments[++at];
    } else if (argument.rfind("--output=", 0) == 0) {
      // 9 is the length of "--output=", so "--output=DP-1" leaves "DP-1".
      options.output_name = argument.substr(9);
      if (options.output_name.empty()) return Error("--output needs the name of an output");
    } else if (common::IsSwitch(argument, 's') || common::IsSwitch(argument, 'c') ||
               common::IsSwitch(argument, 'a')) {
      // The same switch given twice is refused too, as the flag does not record which one came.
      if (switch_given) return Error("only one of /s, /c and /a may be given");
      switch_given = true;
      // Keeps the first two characters, the switch mark and its letter, as the text for the
      // saver's start-up.
      options.saver_arguments = {argument[0], argument[1]};
    } else if (common::IsSwitch(argument, 'p')) {
      return Error("the preview (/p) draws into a host's X11 window: use --x11");
    } else {
      return Error("unknown argument '" + argument + "'");
    }
  }
  return options;
}

std::string UsageText() {
  return "Usage: korvix --wayland [option]\n"
         "A motor race as a screen saver, on a Wayland desk.\n"
         "\n"
         "  (nothing)          the race on the first output, every other output\n"
         "                     black; a key, a mouse button or a mouse movement\n"
         "                     ends it\n"
         "  --output NAME      the race on the output NAME (as swaymsg -t\n"
         "                     get_outputs names them)\n"
         "  /s                 as with nothing\n"
         "  /c                 the settings dialog\n"
         "  /a                 the password dialog\n"
         "  --x11              the X11 program instead (see korvix --x11 --help)\n"
         "  --help             this text\n"
         "  --version          the version\n"
         "\n"
         "korvix runs on Wayland when WAYLAND_DISPLAY is set, on X11 otherwise.\n"
         "SIGTERM or SIGINT ends it, as input does. For an idle daemon:\n"
         "  swayidle -w timeout 600 'korvix --wayland'\n";
}

}  // namespace korvix::wayland
