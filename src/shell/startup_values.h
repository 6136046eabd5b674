// What start-up learns once and the rest of the saver reads.
#pragma once

#include <string>

#include "window/toolkit.h"

namespace korvix {

inline constexpr char kSaverCaption[] = "Korvixｽｸﾘｰﾝｾｰﾊﾞ";
inline constexpr char kPreviewCaption[] = "Korvixﾌﾟﾚﾋﾞｭｰ";
inline constexpr char kPropsTitleSpaced[] = "画面 のﾌﾟﾛﾊﾟﾃｨ";
inline constexpr char kPropsTitle[] = "画面のﾌﾟﾛﾊﾟﾃｨ";

struct StartupValues {
  // The first two characters of the argument text.
  std::string SaverSwitch;
  // The title the host's display-properties window is looked up by.
  std::string PropsTitle = kPropsTitle;
  // The preview pane from the command line; 0 outside preview mode.
  WindowHandle PreviewParent = 0;

  bool IsPreview() const { return SaverSwitch == "/p" || SaverSwitch == "/P"; }
};

}  // namespace korvix
