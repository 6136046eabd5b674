#include "platform/x11/launch_options.h"

#include <charconv>
#include <cstdint>

namespace korvix::x11 {
namespace {

constexpr unsigned long kLargestWindowId = 0xFFFFFFFFul;

LaunchOptions Error(std::string message) {
  LaunchOptions options;
  options.action = LaunchAction::kError;
  options.error = std::move(message);
  return options;
}

bool IsSwitch(std::string_view argument, char letter) {
  return argument.size() >= 2 && argument[0] == '/' &&
         (argument[1] == letter || argument[1] == letter - 'a' + 'A') &&
         (argument.size() == 2 || argument[2] == ':');
}

// The Windows switches, as the .scr reads them: "/p 1234" and "/p:1234".
std::optional<LaunchOptions> WindowsSwitch(const std::vector<std::string>& arguments,
                                           std::size_t& at) {
  const std::string_view argument = arguments[at];
  LaunchOptions options;
  if (IsSwitch(argument, 's') || IsSwitch(argument, 'c') || IsSwitch(argument, 'a')) {
    // Two characters, not a substring: GCC 12 reads past a short one.
    options.saver_arguments = {argument[0], argument[1]};
    return options;
  }
  if (!IsSwitch(argument, 'p')) return std::nullopt;
  std::string_view id_text = argument.size() > 3 ? argument.substr(3) : std::string_view();
  if (id_text.empty() && at + 1 < arguments.size()) id_text = arguments[++at];
  const std::optional<unsigned long> id = ParseWindowId(id_text);
  if (!id) return Error("/p needs the id of the window to draw the preview into");
  options.window_id = *id;
  options.saver_arguments = std::string(argument.substr(0, 2)) + " " + std::to_string(*id);
  return options;
}

}  // namespace

std::optional<unsigned long> ParseWindowId(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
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
    if (argument == "--help" || argument == "-help" || argument == "-h") {
      options.action = LaunchAction::kHelp;
      return options;
    }
    if (argument == "--version" || argument == "-version") {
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
    } else if (std::optional<LaunchOptions> windows = WindowsSwitch(arguments, at)) {
      if (windows->action == LaunchAction::kError) return *windows;
      if (switch_given) return Error("only one of /s, /p, /c and /a may be given");
      switch_given = true;
      options.saver_arguments = windows->saver_arguments;
      if (!windows->saver_arguments.empty() && (windows->saver_arguments[1] | 0x20) == 'p') {
        options.window_id = windows->window_id;
      }
    } else {
      return Error("unknown argument '" + argument + "'");
    }
  }
  if (switch_given && (root || window_given)) {
    return Error("a Windows switch cannot be combined with -root or -window-id");
  }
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

std::string UsageText() {
  return "Usage: korvix [option]\n"
         "A motor race as a screen saver.\n"
         "\n"
         "  (nothing)          full screen in a window of its own; a key, a mouse\n"
         "                     button or a mouse movement ends it\n"
         "  -root              draw on the root window, or on $XSCREENSAVER_WINDOW\n"
         "  -window-id ID      draw into the X window ID (decimal, or hex after 0x)\n"
         "  -display NAME      the X display to use instead of $DISPLAY\n"
         "  /s                 full screen, as with nothing\n"
         "  /p ID              the preview card, drawn into the X window ID\n"
         "  /c                 the settings dialog\n"
         "  /a                 the password dialog\n"
         "  --help             this text\n"
         "  --version          the version\n"
         "\n"
         "Drawing into another program's window (-root, -window-id, or\n"
         "XSCREENSAVER_WINDOW set by the saver daemon), input does not end it:\n"
         "SIGTERM or SIGINT does, at once, or the window going away.\n";
}

}  // namespace korvix::x11
