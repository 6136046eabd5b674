/*
 * Maps the switch text to a mode; an empty switch selects the settings dialog, and any other text
 * not listed, such as "-s", gives kUnrecognised.
 */
#include "shell/startup_values.h"

namespace korvix {

SaverMode SaverModeOf(std::string_view saver_switch) {
  if (saver_switch == "/s" || saver_switch == "/S") return SaverMode::kFullScreen;
  if (saver_switch == "/p" || saver_switch == "/P") return SaverMode::kPreview;
  if (saver_switch == "/c" || saver_switch == "/C" || saver_switch.empty()) {
    return SaverMode::kSettings;
  }
  if (saver_switch == "/a" || saver_switch == "/A") return SaverMode::kPassword;
  return SaverMode::kUnrecognised;
}

}  // namespace korvix
