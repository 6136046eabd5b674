#include "platform/x11/launch_target.h"

#include <cstdio>

namespace korvix::x11 {

std::string MissingTargetError(const DisplayConnection& connection, const LaunchOptions& options) {
  const std::string& switch_text = options.saver_arguments;
  const bool preview = switch_text.size() >= 2 && (switch_text[1] == 'p' || switch_text[1] == 'P');
  if (options.placement != Placement::kHostWindow && !preview) return {};
  if (connection.Exists(options.window_id)) return {};
  char message[96];
  std::snprintf(message, sizeof(message), "there is no window 0x%lx (%lu) on the display",
                options.window_id, options.window_id);
  return message;
}

}  // namespace korvix::x11
