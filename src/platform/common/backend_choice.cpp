#include "platform/common/backend_choice.h"

namespace korvix::common {
namespace {

bool Set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

BackendChoice ChooseBackend(const std::vector<std::string>& arguments,
                            const char* wayland_display) {
  BackendChoice choice;
  bool wayland = false;
  bool x11 = false;
  for (const std::string& argument : arguments) {
    if (argument == "--wayland") {
      wayland = true;
    } else if (argument == "--x11") {
      x11 = true;
    } else {
      choice.arguments.push_back(argument);
    }
  }
  if (wayland && x11) {
    choice.error = "--wayland and --x11 cannot both be given";
  } else if (wayland) {
    choice.backend = Backend::kWayland;
  } else if (!x11 && Set(wayland_display)) {
    choice.backend = Backend::kWayland;
  }
  return choice;
}

}  // namespace korvix::common
