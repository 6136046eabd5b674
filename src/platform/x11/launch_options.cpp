/*
 * Reads the command line in one pass from left to right into a LaunchOptions. Each argument is
 * offered to the help and version checks, the options with a branch of their own, ReadHackOption
 * and last WindowsSwitch; a reader that takes a value moves the shared index `at` onto it. Help,
 * version or the first error ends the pass at once. Where the race is drawn is settled only after
 * the loop, when all the options are known.
 */
#include "platform/x11/launch_options.h"

#include <charconv>
#include <cstdint>

#include "platform/common/launch_words.h"

namespace korvix::x11 {
namespace {

constexpr unsigned long kLargestWindowId = 0xFFFFFFFFul;

// Starts from fresh options, so nothing read before the error is carried along.
LaunchOptions Error(std::string message) {
  LaunchOptions options;
  options.action = LaunchAction::kError;
  options.error = std::move(message);
  return options;
}

// An XScreenSaver hack option, with one dash or two: "fps" for "-fps" and
// "--fps"; empty for anything else.
std::string_view HackOptionName(std::string_view argument) {
  if (argument.size() < 2 || argument[0] != '-') return {};
  argument.remove_prefix(argument[1] == '-' ? 2 : 1);
  return argument;
}

// The standard options that change nothing here: the race window already is
// a window of its own, draws in colour on the visual it finds, and paces
// itself at the monitor's refresh.
bool IsIgnoredHackOption(std::string_view name) {
  return name == "window" || name == "install" || name == "mono";
}
// Each of these takes the next argument with it; listed with the ones above, its value would be
// read as an argument of its own.
bool IsIgnoredHackOptionWithValue(std::string_view name) {
  return name == "visual" || name == "geometry" || name == "delay";
}

std::optional<int> ParseInteger(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so "5x" yields 5 with `end` short of
  // the text, and comparing `end` refuses it. "-5" is accepted, "+5" is not.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// -fps, -nice N and the ignored ones; false for any other argument. An
// option that misses its value, or a -delay or -nice that is no whole
// number, is an error.
bool ReadHackOption(const std::vector<std::string>& arguments, std::size_t& at,
                    LaunchOptions& options) {
  const std::string_view name = HackOptionName(arguments[at]);
  if (name == "fps") {
    options.show_fps = true;
    return true;
  }
  if (IsIgnoredHackOption(name)) return true;
  if (!IsIgnoredHackOptionWithValue(name) && name != "nice") return false;
  if (at + 1 >= arguments.size()) {
    // The answer is true for an error too, since the argument was recognised; the caller tells the
    // two apart by options.action.
    options = Error(arguments[at] + " needs a value");
    return true;
  }
  const std::string& value = arguments[++at];
  // -visual and -geometry take free text; -delay goes on to the number check, though its value is
  // then dropped.
  if (name == "visual" || name == "geometry") return true;
  const std::optional<int> number = ParseInteger(value);
  if (!number) {
    options = Error("'" + value + "' after " + arguments[at - 1] + " is not a whole number");
  } else if (name == "nice") {
    options.nice_increment = *number;
  }
  return true;
}

// The Windows switches, as the .scr reads them: "/p 1234" and "/p:1234".
std::optional<LaunchOptions> WindowsSwitch(const std::vector<std::string>& arguments,
                                           std::size_t& at) {
  const std::string_view argument = arguments[at];
  LaunchOptions options;
  if (common::IsSwitch(argument, 's') || common::IsSwitch(argument, 'c') ||
      common::IsSwitch(argument, 'a')) {
    // Two characters, not a substring: GCC 12 reads past a short one.
    options.saver_arguments = {argument[0], argument[1]};
    return options;
  }
  if (!common::IsSwitch(argument, 'p')) return std::nullopt;
  // "/p:1234" holds its id from the fourth character on; "/p" is too short for one and takes the
  // next argument instead.
  std::string_view id_text = argument.size() > 3 ? argument.substr(3) : std::string_view();
  if (id_text.empty() && at + 1 < arguments.size()) id_text = arguments[++at];
  const std::optional<unsigned long> id = ParseWindowId(id_text);
  if (!id) return Error("/p needs the id of the window to draw the preview into");
  options.window_id = *id;
  // The id is written back in decimal whatever form it came in: "/p 0x4D2" becomes "/p 1234".
  options.saver_arguments = std::string(argument.substr(0, 2)) + " " + std::to_string(*id);
  return options;
}

}  // namespace

std::optional<unsigned long> ParseWindowId(std::string_view text) {
  int base = 10;
  // from_chars does not take the 0x prefix itself, so it is removed here. "0x" with nothing after
  // it stays decimal, stops at the x and is refused.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  // Wide enough for values past 32 bits, so 0x100000000 parses and is then refused by the range
  // check; a value past 64 bits comes back as an error from from_chars.
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value == 0 || value > kLargestWindowId) return std::nullopt;
  return static_cast<unsigned long>(value);
}

LaunchOptions ParseLaunchOptions(const std::vector<std::string>& arguments,
                                 const char* host_window) {
  LaunchOptions options;
  options.saver_arguments = "/s";
  bool root = false;
  bool window_given = false;
  bool switch_given = false;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    // Earlier arguments have been checked by now: an unknown one before the help request gives its
    // error, one after it is not read.
    if (common::IsHelpRequest(argument)) {
      options.action = LaunchAction::kHelp;
      return options;
    }
    if (common::IsVersionRequest(argument)) {
      options.action = LaunchAction::kVersion;
      return options;
    }
    if (argument == "-root" || argument == "--root") {
      root = true;
    } else if (argument == "-window-id" || argument == "--window-id") {
      if (at + 1 >= arguments.size()) return Error(argument + " needs a window id");
      const std::optional<unsigned long> id = ParseWindowId(arguments[++at]);
      if (!id)
        return Error("'" + arguments[at] + "' is not a window id (decimal, or hex after 0x)");
      options.window_id = *id;
      window_given = true;
    } else if (argument == "-display" || argument == "--display") {
      if (at + 1 >= arguments.size()) return Error(argument + " needs a display name");
      options.display_name = arguments[++at];
    } else if (ReadHackOption(arguments, at, options)) {
      if (options.action == LaunchAction::kError) return options;
    } else if (std::optional<LaunchOptions> windows = WindowsSwitch(arguments, at)) {
      if (windows->action == LaunchAction::kError) return *windows;
      // The same switch given twice is refused as well.
      if (switch_given) return Error("only one of /s, /p, /c and /a may be given");
      switch_given = true;
      // Only the switch's own fields are copied, so -fps, -nice or -display read earlier stay in
      // force.
      options.saver_arguments = windows->saver_arguments;
      // Setting bit 0x20 makes an ASCII letter lower case: 'P' (0x50) becomes 'p' (0x70). The
      // other switches leave window_id alone.
      if (!windows->saver_arguments.empty() && (windows->saver_arguments[1] | 0x20) == 'p') {
        options.window_id = windows->window_id;
      }
    } else {
      return Error("unknown argument '" + argument + "'");
    }
  }
  // Checked after the loop, so the order of the arguments does not matter.
  if (switch_given && (root || window_given)) {
    return Error("a Windows switch cannot be combined with -root or -window-id");
  }
  // -window-id wins over XSCREENSAVER_WINDOW, which wins over -root. The variable is not parsed
  // beside -window-id or a Windows switch, so junk in it is an error only where it would be used.
  // With /p the placement stays kOwnWindow although window_id is set.
  if (window_given) {
    options.placement = Placement::kHostWindow;
  } else if (!switch_given && host_window != nullptr && *host_window != '\0') {
    // The saver daemon names its window here, with or without -root.
    const std::optional<unsigned long> id = ParseWindowId(host_window);
    if (!id)
      return Error(std::string("XSCREENSAVER_WINDOW='") + host_window + "' is not a window id");
    options.window_id = *id;
    options.placement = Placement::kHostWindow;
  } else if (root) {
    options.placement = Placement::kRootWindow;
  }
  return options;
}

// The text is written by hand, not built from the parser: a change to the options above has to be
// repeated here.
std::string UsageText() {
  return "Usage: korvix [option]\n"
         "A motor race as a screen saver.\n"
         "\n"
         "  (nothing)          full screen in a window of its own; a key, a mouse\n"
         "                     button or a mouse movement ends it\n"
         "  -root              draw on the root window, or on $XSCREENSAVER_WINDOW\n"
         "  -window-id ID      draw into the X window ID (decimal, or hex after 0x)\n"
         "  -display NAME      the X display to use instead of $DISPLAY\n"
         "  -fps               show the frame rate in the bottom-left corner\n"
         "  -nice N            run at nice value N higher\n"
         "  -window, -install, -mono, -visual V, -geometry WxH, -delay N\n"
         "                     accepted, as every XScreenSaver hack does, and ignored:\n"
         "                     the race runs in a window of its own anyway, in colour\n"
         "                     on the visual it finds, paced by the monitor's refresh\n"
         "  /s                 full screen, as with nothing\n"
         "  /p ID              the preview card, drawn into the X window ID\n"
         "  /c                 the settings dialog\n"
         "  /a                 the password dialog\n"
         "  --help             this text\n"
         "  --version          the version\n"
         "  --wayland, --x11   run on Wayland or on X11 (by default Wayland where\n"
         "                     WAYLAND_DISPLAY is set and no X window is named)\n"
         "Every option may also be given with one dash or two (-fps, --fps).\n"
         "\n"
         "Drawing into another program's window (-root, -window-id, or\n"
         "XSCREENSAVER_WINDOW set by the saver daemon), input does not end it:\n"
         "SIGTERM or SIGINT does, at once, or the window going away.\n";
}

}  // namespace korvix::x11
