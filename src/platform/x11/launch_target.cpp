/*
 * Two checks made on the open display, each giving an empty string to let the launch go on or a
 * sentence for the caller to print. The first asks only whether a window id that was handed in
 * exists; the second asks whether the window drawn into can show colour. main calls both before it
 * looks at either result, so the second must also cope with an id that names nothing.
 */
#include "platform/x11/launch_target.h"

#include <cstdio>

#include "platform/x11/visual_format.h"

namespace korvix::x11 {

std::string MissingTargetError(const DisplayConnection& connection, const LaunchOptions& options) {
  const std::string& switch_text = options.saver_arguments;
  // Only the second character counts, so "/p" and "-P" both match; the size test keeps index 1 in
  // range.
  const bool preview = switch_text.size() >= 2 && (switch_text[1] == 'p' || switch_text[1] == 'P');
  if (options.placement != Placement::kHostWindow && !preview) return {};
  if (connection.Exists(options.window_id)) return {};
  char message[96];
  std::snprintf(message, sizeof(message), "there is no window 0x%lx (%lu) on the display",
                options.window_id, options.window_id);
  return message;
}

std::string UnusableVisualError(const DisplayConnection& connection, const LaunchOptions& options) {
  Display* display = connection.display();
  if (!options.hosted()) {
    bool created = false;
    const auto format = OwnWindowFormat(display, connection.screen(), connection.root(), &created);
    // The format is only tried here, so a colormap made for the trial is freed at once.
    if (format && created) XFreeColormap(display, format->colormap);
    if (format) return {};
    return NoColourVisualMessage(display, connection.screen());
  }
  const Window host =
      options.placement == Placement::kRootWindow ? connection.root() : options.window_id;
  XWindowAttributes attributes{};
  // No attributes means no such window: left to MissingTargetError, whose sentence fits better.
  if (XGetWindowAttributes(display, host, &attributes) == 0) return {};
  if (attributes.c_class == InputOnly) {
    char message[96];
    std::snprintf(message, sizeof(message),
                  "the window 0x%lx is InputOnly: it cannot hold a window that draws", host);
    return message;
  }
  if (DrawsInColour(attributes.visual)) return {};
  char message[160];
  std::snprintf(message, sizeof(message),
                "the window 0x%lx has a %s visual; korvix draws on TrueColor or DirectColor only",
                host, VisualClassName(attributes.visual).c_str());
  return message;
}

}  // namespace korvix::x11
