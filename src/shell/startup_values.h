// What start-up learns once and the rest of the saver reads.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "toolkit/ports.h"

namespace korvix {

inline constexpr char kPropsTitleSpaced[] = "画面 のﾌﾟﾛﾊﾟﾃｨ";
inline constexpr char kPropsTitle[] = "画面のﾌﾟﾛﾊﾟﾃｨ";

// The mode the screen-saver switch selects.
enum class SaverMode { kFullScreen, kPreview, kSettings, kPassword, kUnrecognised };

// The switch compared exactly and case-sensitively; the first match decides.
SaverMode SaverModeOf(std::string_view saver_switch);

struct StartupValues {
  StartupValues() = default;
  explicit StartupValues(std::string saver_switch)
      : SaverSwitch(std::move(saver_switch)), Mode(SaverModeOf(SaverSwitch)) {}

  // The first two characters of the argument text.
  std::string SaverSwitch;
  // Decided once, from SaverSwitch.
  SaverMode Mode = SaverMode::kSettings;
  // The title the host's display-properties window is looked up by.
  std::string PropsTitle = kPropsTitle;
  // The preview pane from the command line; 0 outside preview mode.
  WindowHandle PreviewParent = 0;

  bool IsPreview() const { return Mode == SaverMode::kPreview; }
};

}  // namespace korvix
