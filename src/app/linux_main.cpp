// korvix: the native program's entry point, on X11 and on Wayland. The
// system calls it when the program starts (XScreenSaver's daemon, an idle
// daemon on a Wayland desk, a user); it chooses the backend and hands the
// rest of the command line to that backend's program, which runs the saver.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/backend_choice.h"
#include "platform/x11/entry.h"
#include "platform/x11/standard_descriptors.h"
#ifdef KORVIX_WITH_WAYLAND
#include "platform/wayland/entry.h"
#endif

int main(int argc, char** argv) {
  // Before anything opens a descriptor, whichever backend runs.
  korvix::x11::OpenClosedStandardDescriptors();
  const korvix::common::BackendChoice choice = korvix::common::ChooseBackend(
      std::vector<std::string>(argv + 1, argv + argc), std::getenv("WAYLAND_DISPLAY"),
      std::getenv("XSCREENSAVER_WINDOW"));
  if (!choice.error.empty()) {
    std::fprintf(stderr, "korvix: %s\n", choice.error.c_str());
    return 2;
  }
  if (choice.backend == korvix::common::Backend::kX11) {
    return korvix::x11::RunProgram(choice.arguments);
  }
#ifdef KORVIX_WITH_WAYLAND
  return korvix::wayland::RunProgram(choice.arguments);
#else
  std::fputs("korvix: this build has no Wayland backend; use --x11\n", stderr);
  return 2;
#endif
}
