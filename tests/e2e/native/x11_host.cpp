// Stands in for a program that hosts a screen saver in a window of its
// own: opens a window of the given size (an InputOnly one when the fifth
// argument is "input-only"), prints its id as JSON, then obeys
// lines on stdin ("resize W H" resizes the window, "destroy" takes it away;
// the end of input ends).
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  const int x = argc > 1 ? std::atoi(argv[1]) : 100;
  const int y = argc > 2 ? std::atoi(argv[2]) : 100;
  const int width = argc > 3 ? std::atoi(argv[3]) : 320;
  const int height = argc > 4 ? std::atoi(argv[4]) : 240;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  const bool input_only = argc > 5 && std::strcmp(argv[5], "input-only") == 0;
  // A dark grey background, so what the saver draws is told from it.
  const Window window =
      input_only ? XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0,
                                 CopyFromParent, InputOnly, CopyFromParent, 0, nullptr)
                 : XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0,
                                       0, 0x202020);
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  XChangeWindowAttributes(display, window, CWOverrideRedirect, &attributes);
  XStoreName(display, window, "korvix test host");
  XMapWindow(display, window);
  XSync(display, False);
  std::printf("{\"event\":\"window\",\"id\":%lu}\n", window);
  std::fflush(stdout);
  std::string line;
  while (std::getline(std::cin, line)) {
    int new_width = 0;
    int new_height = 0;
    if (std::sscanf(line.c_str(), "resize %d %d", &new_width, &new_height) == 2) {
      XResizeWindow(display, window, new_width, new_height);
      XSync(display, False);
      std::puts("{\"event\":\"resized\"}");
      std::fflush(stdout);
    }
    if (line == "destroy") {
      XDestroyWindow(display, window);
      XSync(display, False);
      std::puts("{\"event\":\"destroyed\"}");
      std::fflush(stdout);
    }
  }
  XCloseDisplay(display);
  return 0;
}
