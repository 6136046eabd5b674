// The native program's command line: the X11 screen-saver conventions
// (-root, -window-id, XSCREENSAVER_WINDOW and the options every XScreenSaver
// hack accepts) beside the Windows switches.
// Plain text in, plain data out; no X connection is needed to read it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvix::x11 {

enum class LaunchAction { kRun, kHelp, kVersion, kError };

// Where the race is drawn.
enum class Placement {
  kOwnWindow,   // a full-screen window of our own, or the Windows switches
  kHostWindow,  // into a window another program owns: `window_id`
  kRootWindow,  // -root without XSCREENSAVER_WINDOW: the screen's root
};

struct LaunchOptions {
  LaunchAction action = LaunchAction::kRun;
  std::string error;  // for kError: what was wrong, in a sentence
  Placement placement = Placement::kOwnWindow;
  unsigned long window_id = 0;  // kHostWindow; also the /p pane
  std::string display_name;     // -display; empty: $DISPLAY
  // The argument text the saver's start-up reads ("/s", "/p 1234", "/c").
  std::string saver_arguments;
  // -fps: the frame-rate overlay in the bottom-left corner.
  bool show_fps = false;
  // -nice N: added to the process's nice value before anything runs.
  int nice_increment = 0;
  bool hosted() const { return placement != Placement::kOwnWindow; }
};

// A window id as X tools print them: decimal, or hex after 0x. Nothing for
// junk, an empty text, 0 or a value beyond X's 32-bit ids.
std::optional<unsigned long> ParseWindowId(std::string_view text);

// `arguments` are argv[1..]; `host_window` is XSCREENSAVER_WINDOW, or
// nullptr when it is not set.
LaunchOptions ParseLaunchOptions(const std::vector<std::string>& arguments,
                                 const char* host_window);

// The text --help prints.
std::string UsageText();

}  // namespace korvix::x11
