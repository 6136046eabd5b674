#include "platform/win32/fonts.h"

#include <cmath>
#include <string>

#include "platform/win32/text.h"

namespace korvix::win32 {
namespace {

constexpr wchar_t kDialogFace[] = L"MS Shell Dlg";

// Negative: a character height, as the point size means, not a cell height.
int FontHeight(float points, int dpi_y) {
  const int decipoints = static_cast<int>(std::lround(points * 10.0f));
  return -MulDiv(decipoints, dpi_y, 720);
}

}  // namespace

OwnedFont CreateDesignFont(const FontDesign& font, int dpi_y) {
  const bool dialog_font = font.face.empty();
  const std::wstring face = dialog_font ? std::wstring(kDialogFace) : Widen(font.face);
  const DWORD charset = dialog_font ? DEFAULT_CHARSET : static_cast<DWORD>(font.charset);
  const DWORD pitch_and_family =
      font.fixed_pitch ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
  return OwnedFont(CreateFontW(FontHeight(font.points, dpi_y), 0, 0, 0,
                               font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, charset,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               pitch_and_family, face.c_str()));
}

}  // namespace korvix::win32
