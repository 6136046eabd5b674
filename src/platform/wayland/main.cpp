// korvix on Wayland: connects, finds the race's output and runs the saver.
// An entry point: the one file of this layer that knows the shell.
#include <cstdio>
#include <cstdlib>

#include "korvix_version.h"
#include "platform/wayland/entry.h"
#include "platform/wayland/launch_options.h"
#include "platform/wayland/wayland_connection.h"
#include "platform/wayland/wayland_toolkit.h"
#include "shell/saver.h"

namespace korvix::wayland {

// Returns 0 after help, version or a finished run, 2 for a bad command line, and 1 when the
// connection or the toolkit's start fails. Help, version and errors are answered before
// connecting, so they need no compositor.
int RunProgram(const std::vector<std::string>& arguments) {
  LaunchOptions options = ParseLaunchOptions(arguments);
  switch (options.action) {
    case LaunchAction::kHelp:
      std::fputs(UsageText().c_str(), stdout);
      return 0;
    case LaunchAction::kVersion:
      std::printf("korvix %s\n", KORVIX_VERSION);
      return 0;
    case LaunchAction::kError:
      std::fprintf(stderr, "korvix: %s\nTry 'korvix --wayland --help'.\n", options.error.c_str());
      return 2;
    case LaunchAction::kRun:
      break;
  }
  // Read just for the message below; "wayland-0" is the name libwayland falls back to when the
  // variable is unset.
  const char* display_name = std::getenv("WAYLAND_DISPLAY");
  const auto connection = WaylandConnection::Open({});
  if (connection == nullptr) {
    std::fprintf(stderr, "korvix: cannot connect to the Wayland compositor '%s'\n",
                 display_name != nullptr ? display_name : "wayland-0");
    return 1;
  }
  // The toolkit is built on the connection and the saver on the toolkit's ports; as locals they
  // are destroyed in reverse, each before what it was built on.
  WaylandToolkit toolkit(*connection, std::move(options));
  // An empty string means the start succeeded; any other text is the reason to print.
  const std::string refused = toolkit.Start();
  if (!refused.empty()) {
    std::fprintf(stderr, "korvix: %s\n", refused.c_str());
    return 1;
  }
  Saver saver(toolkit.ports());
  saver.Run();
  return 0;
}

}  // namespace korvix::wayland
