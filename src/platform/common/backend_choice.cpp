/*
 * Splits the command line in one pass: the words that force a backend are noted and dropped, the
 * others are kept in order for the backend's program. The choice is settled after the pass, so the
 * position of a word does not matter.
 */
#include "platform/common/backend_choice.h"

#include "platform/common/launch_words.h"

namespace korvix::common {
namespace {

// An empty value counts as unset.
bool Set(const char* value) { return value != nullptr && *value != '\0'; }

bool NamesAnXWindow(const std::string& argument) {
  if (argument == "-root" || argument == "--root" || argument == "-window-id" ||
      argument == "--window-id") {
    return true;
  }
  return IsSwitch(argument, 'p');
}

}  // namespace

BackendChoice ChooseBackend(const std::vector<std::string>& arguments, const char* wayland_display,
                            const char* xscreensaver_window) {
  BackendChoice choice;
  bool wayland = false;
  bool x11 = false;
  bool x_window = Set(xscreensaver_window);
  for (const std::string& argument : arguments) {
    if (argument == "--wayland" || argument == "-wayland") {
      wayland = true;
    } else if (argument == "--x11" || argument == "-x11") {
      x11 = true;
    } else {
      x_window = x_window || NamesAnXWindow(argument);
      choice.arguments.push_back(argument);
    }
  }
  if (wayland && x11) {
    choice.error = "--wayland and --x11 cannot both be given";
  } else if (wayland) {
    // Forcing outranks an X window: --wayland with -root gives Wayland, and -root stays among the
    // arguments.
    choice.backend = Backend::kWayland;
  } else if (!x11 && !x_window && Set(wayland_display)) {
    choice.backend = Backend::kWayland;
  }
  return choice;
}

}  // namespace korvix::common
