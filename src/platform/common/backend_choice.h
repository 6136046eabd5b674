// Which backend the one korvix program runs on: Wayland when WAYLAND_DISPLAY
// is set, X11 otherwise; --wayland and --x11 force one. A request to draw into
// an X window (-root, -window-id, /p, or XSCREENSAVER_WINDOW from the daemon)
// means X11 wherever WAYLAND_DISPLAY leaks into the hack's environment.
#pragma once

#include <string>
#include <vector>

namespace korvix::common {

enum class Backend { kX11, kWayland };

struct BackendChoice {
  Backend backend = Backend::kX11;
  // The arguments without --wayland and --x11.
  std::vector<std::string> arguments;
  std::string error;  // both forced: what was wrong, in a sentence
};

// `arguments` are argv[1..]; the environment's values are nullptr when unset.
BackendChoice ChooseBackend(const std::vector<std::string>& arguments, const char* wayland_display,
                            const char* xscreensaver_window);

}  // namespace korvix::common
