#include "platform/win32/fonts.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/text.h"

namespace korvix::win32 {
namespace {

constexpr wchar_t kDialogFace[] = L"MS Shell Dlg";

// Japanese faces of Windows and its supplemental fonts, then Latin faces
// that Windows, Wine's hosts or Wine itself have, each list of one pitch.
constexpr std::initializer_list<const wchar_t*> kJapaneseFixedPitch = {L"MS Gothic"};
constexpr std::initializer_list<const wchar_t*> kJapaneseProportional = {
    L"MS PGothic", L"MS UI Gothic", L"Yu Gothic", L"Meiryo"};
constexpr std::initializer_list<const wchar_t*> kLatinFixedPitch = {
    L"Consolas", L"Courier New", L"DejaVu Sans Mono", L"Liberation Mono"};
constexpr std::initializer_list<const wchar_t*> kLatinProportional = {
    L"Segoe UI", L"Arial", L"Tahoma", L"DejaVu Sans", L"Liberation Sans"};

// What the clock, the banner and the tower show: a face without one of
// these would draw it as an empty box.
constexpr wchar_t kShownCharacters[] =
    L"0123456789:-! ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Negative: a character height, as the point size means, not a cell height.
int FontHeight(float points, int dpi_y) {
  const int decipoints = static_cast<int>(std::lround(points * 10.0f));
  return -MulDiv(decipoints, dpi_y, 720);
}

int CALLBACK OnFaceFound(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
  const bool fixed_pitch = (font->lfPitchAndFamily & 0x3) == FIXED_PITCH;
  reinterpret_cast<std::vector<InstalledFace>*>(found)->push_back(
      {font->lfFaceName, font->lfCharSet, fixed_pitch});
  return 1;
}

// Every face installed in `charset` (DEFAULT_CHARSET: in any set), once per
// set; only `face` when it is given. Vertical faces ("@...") are left out.
std::vector<InstalledFace> InstalledFaces(HDC dc, const std::wstring& face, BYTE charset) {
  LOGFONTW wanted{};
  wanted.lfCharSet = charset;
  face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  std::vector<InstalledFace> found;
  EnumFontFamiliesExW(dc, &wanted, OnFaceFound, reinterpret_cast<LPARAM>(&found), 0);
  std::erase_if(found, [](const InstalledFace& each) { return each.face.starts_with(L'@'); });
  return found;
}

bool HasShownCharacters(HDC dc, const InstalledFace& candidate) {
  HFONT font =
      CreateFontW(0, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, candidate.charset, OUT_DEFAULT_PRECIS,
                  CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, candidate.face.c_str());
  if (font == nullptr) return false;
  HGDIOBJ before = SelectObject(dc, font);
  constexpr int kCount = static_cast<int>(std::size(kShownCharacters)) - 1;
  WORD glyphs[kCount] = {};
  const bool mapped = GetGlyphIndicesW(dc, kShownCharacters, kCount, glyphs,
                                       GGI_MARK_NONEXISTING_GLYPHS) == static_cast<DWORD>(kCount);
  SelectObject(dc, before);
  DeleteObject(font);
  if (!mapped) return false;
  for (WORD glyph : glyphs) {
    if (glyph == 0xFFFF) return false;
  }
  return true;
}

// How far a search reaches: only the design's character set, or any.
enum class Sets { kDesignOnly, kAny };

// `face` as installed (any face when empty) that shows the texts, in
// `charset` where it has it, else (kAny) in any set; with `fixed_pitch`,
// only a face of that pitch.
bool FindUsable(HDC dc, const std::wstring& face, BYTE charset, InstalledFace& usable,
                std::optional<bool> fixed_pitch = std::nullopt, Sets sets = Sets::kAny) {
  for (BYTE asked : {charset, static_cast<BYTE>(DEFAULT_CHARSET)}) {
    if (asked != charset && sets == Sets::kDesignOnly) break;
    for (const InstalledFace& found : InstalledFaces(dc, face, asked)) {
      if (fixed_pitch && found.fixed_pitch != *fixed_pitch) continue;
      if (HasShownCharacters(dc, found)) {
        usable = found;
        return true;
      }
    }
  }
  return false;
}

bool FindFirstUsable(HDC dc, std::initializer_list<const wchar_t*> faces, BYTE charset,
                     InstalledFace& usable) {
  for (const wchar_t* face : faces) {
    if (FindUsable(dc, face, charset, usable)) return true;
  }
  return false;
}

// The faces of one pitch: Windows' Japanese ones, any installed Japanese
// face (IPAGothic on Debian), the Latin ones, then any face at all.
bool FindOfPitch(HDC dc, bool fixed_pitch, BYTE charset, InstalledFace& usable) {
  return FindFirstUsable(dc, fixed_pitch ? kJapaneseFixedPitch : kJapaneseProportional, charset,
                         usable) ||
         FindUsable(dc, L"", charset, usable, fixed_pitch, Sets::kDesignOnly) ||
         FindFirstUsable(dc, fixed_pitch ? kLatinFixedPitch : kLatinProportional, charset,
                         usable) ||
         FindUsable(dc, L"", charset, usable, fixed_pitch);
}

}  // namespace

// The design's pitch before everything else: the tower's columns line up
// only in a fixed-pitch face.
InstalledFace ChooseInstalledFace(HDC dc, const FontDesign& font) {
  const InstalledFace design{Widen(font.face), static_cast<BYTE>(font.charset)};
  InstalledFace usable;
  if (FindUsable(dc, design.face, design.charset, usable)) return usable;
  if (FindOfPitch(dc, font.fixed_pitch, design.charset, usable)) return usable;
  if (FindOfPitch(dc, !font.fixed_pitch, design.charset, usable)) return usable;
  return design;
}

namespace {

// Each design face is looked for once a run: the clock and the banner share
// one, and the search costs font enumerations the first frame waits for.
InstalledFace ChosenFace(const FontDesign& font) {
  struct Choice {
    std::string face;
    int charset;
    bool fixed_pitch;
    InstalledFace chosen;
  };
  static std::vector<Choice> made;
  for (const Choice& choice : made) {
    if (choice.face == font.face && choice.charset == font.charset &&
        choice.fixed_pitch == font.fixed_pitch) {
      return choice.chosen;
    }
  }
  HDC screen = GetDC(nullptr);
  const InstalledFace chosen = ChooseInstalledFace(screen, font);
  ReleaseDC(nullptr, screen);
  made.push_back({font.face, font.charset, font.fixed_pitch, chosen});
  return chosen;
}

}  // namespace

OwnedFont CreateDesignFont(const FontDesign& font, int dpi_y) {
  const InstalledFace chosen =
      font.face.empty() ? InstalledFace{kDialogFace, DEFAULT_CHARSET} : ChosenFace(font);
  const DWORD pitch_and_family =
      font.fixed_pitch ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS);
  return OwnedFont(CreateFontW(FontHeight(font.points, dpi_y), 0, 0, 0,
                               font.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, chosen.charset,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                               pitch_and_family, chosen.face.c_str()));
}

OwnedFont ResizedFont(HFONT font, float points, int dpi_y) {
  LOGFONTW logfont{};
  if (font == nullptr || GetObjectW(font, sizeof(logfont), &logfont) == 0) return OwnedFont();
  logfont.lfHeight = FontHeight(points, dpi_y);
  logfont.lfWidth = 0;
  return OwnedFont(CreateFontIndirectW(&logfont));
}

}  // namespace korvix::win32
