// korvix on X11: reads the command line, opens the display and runs the
// saver. An entry point: the one file of this layer that knows the shell.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "korvix_version.h"
#include "platform/x11/display_connection.h"
#include "platform/x11/entry.h"
#include "platform/x11/launch_options.h"
#include "platform/x11/launch_target.h"
#include "platform/x11/x11_toolkit.h"
#include "shell/saver.h"

using korvix::x11::LaunchAction;
using korvix::x11::LaunchOptions;

int korvix::x11::RunProgram(const std::vector<std::string>& arguments) {
  const LaunchOptions options =
      korvix::x11::ParseLaunchOptions(arguments, std::getenv("XSCREENSAVER_WINDOW"));
  switch (options.action) {
    case LaunchAction::kHelp:
      std::fputs(korvix::x11::UsageText().c_str(), stdout);
      return 0;
    case LaunchAction::kVersion:
      std::printf("korvix %s\n", KORVIX_VERSION);
      return 0;
    case LaunchAction::kError:
      std::fprintf(stderr, "korvix: %s\nTry 'korvix --help'.\n", options.error.c_str());
      return 2;
    case LaunchAction::kRun:
      break;
  }
  // -nice N as the hacks take it; a value the system refuses leaves the
  // program at the one it has.
  if (options.nice_increment != 0) {
    setpriority(PRIO_PROCESS, 0, getpriority(PRIO_PROCESS, 0) + options.nice_increment);
  }
  const auto connection = korvix::x11::DisplayConnection::Open(options.display_name);
  if (connection == nullptr) {
    std::fprintf(stderr, "korvix: cannot open the X display '%s'\n",
                 options.display_name.empty()
                     ? (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "")
                     : options.display_name.c_str());
    return 1;
  }
  for (const std::string& unusable : {korvix::x11::MissingTargetError(*connection, options),
                                      korvix::x11::UnusableVisualError(*connection, options)}) {
    if (unusable.empty()) continue;
    std::fprintf(stderr, "korvix: %s\n", unusable.c_str());
    return 1;
  }
  korvix::x11::X11Toolkit toolkit(*connection, options);
  korvix::Saver saver(toolkit.ports());
  saver.Run();
  return 0;
}
