/*
 * Creates the system's STATIC, LISTBOX and BUTTON child windows from a design and a pixel box, and
 * measures, moves, paints and hides windows. The creation functions differ in class and style bits
 * and share one path through CreateChild, which returns null when the system refuses the window.
 * No state is kept between calls. A label's font has to be set before SizeLabelToText, which
 * measures with the font the label reports.
 */
#include "platform/win32/child_controls.h"

#include <string>
#include <vector>

#include "platform/win32/text.h"

namespace korvix::win32 {
namespace {

DWORD CommonStyle(const ControlDesign& design) {
  return WS_CHILD | (design.visible ? WS_VISIBLE : 0) | (design.enabled ? 0 : WS_DISABLED);
}

// For a child window the menu argument of CreateWindowExW carries the control id; INT_PTR widens
// it to pointer size before the cast.
HMENU ControlMenuId(int control_id) {
  return reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id));
}

HWND CreateChild(HINSTANCE instance, HWND parent, const wchar_t* window_class,
                 const std::wstring& text, DWORD style, int control_id, PixelBox place) {
  return CreateWindowExW(0, window_class, text.c_str(), style, place.x, place.y, place.width,
                         place.height, parent, ControlMenuId(control_id), instance, nullptr);
}

}  // namespace

HWND CreateLabel(HINSTANCE instance, HWND parent, const ControlDesign& design, PixelBox place) {
  const DWORD style = CommonStyle(design) | SS_LEFT | SS_NOPREFIX;
  return CreateChild(instance, parent, L"STATIC", Widen(design.text), style, design.id, place);
}

HWND CreateFittedLabel(HINSTANCE instance, HWND parent, const ControlDesign& design,
                       PixelBox place) {
  // SS_OWNERDRAW is a value of the same type field as SS_LEFT, not a flag to add to it.
  const DWORD style = CommonStyle(design) | SS_OWNERDRAW | SS_NOPREFIX;
  return CreateChild(instance, parent, L"STATIC", Widen(design.text), style, design.id, place);
}

void DrawFittedText(HDC dc, const RECT& box, std::wstring_view text) {
  const int count = static_cast<int>(text.size());
  // One spare element keeps the buffer pointer valid for empty text.
  std::vector<INT> ends(text.size() + 1, 0);
  SIZE extent{};
  GetTextExtentExPointW(dc, text.data(), count, 0, nullptr, ends.data(), &extent);
  const int width = box.right - box.left;
  std::vector<INT> advances(text.size(), 0);
  const bool squeeze = extent.cx > width && extent.cx > 0;
  int previous = 0;
  for (int i = 0; i < count; ++i) {
    // The running ends are scaled, not the single advances, so rounding errors don't add up: ends
    // 10, 20, 30 in a width of 20 become 7, 13, 20, hence advances 7, 6, 7.
    const int end = squeeze ? MulDiv(ends[i], width, extent.cx) : ends[i];
    advances[i] = end - previous;
    previous = end;
  }
  // Runs for empty text too: the opaque fill is what erases the former text.
  ExtTextOutW(dc, box.left, box.top, ETO_OPAQUE | ETO_CLIPPED, &box, text.data(),
              static_cast<UINT>(count), count > 0 ? advances.data() : nullptr);
}

HWND CreateOwnerDrawnList(HINSTANCE instance, HWND parent, const ControlDesign& design,
                          PixelBox place) {
  // Without LBS_HASSTRINGS an owner-drawn list keeps no strings, and LB_GETTEXT could not return
  // them.
  const DWORD style =
      CommonStyle(design) | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;
  return CreateChild(instance, parent, L"LISTBOX", L"", style, design.id, place);
}

HWND CreatePushButton(HINSTANCE instance, HWND parent, int control_id, const ControlDesign& design,
                      PixelBox place) {
  const DWORD style = CommonStyle(design) | BS_PUSHBUTTON | WS_TABSTOP;
  return CreateChild(instance, parent, L"BUTTON", Widen(design.text), style, control_id, place);
}

// The control does not take ownership: the font must outlive its use there.
void SetControlFont(HWND control, HFONT font) {
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void SizeLabelToText(HWND label) {
  const std::wstring text = WindowText(label);
  HDC dc = GetDC(label);
  const auto font = reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0));
  // A null answer means the system font, which a fresh DC already has selected.
  HGDIOBJ font_before = font != nullptr ? SelectObject(dc, font) : nullptr;
  RECT bounds{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds,
            DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
  if (font_before != nullptr) SelectObject(dc, font_before);
  ReleaseDC(label, dc);
  SetWindowPos(label, nullptr, 0, 0, bounds.right, bounds.bottom,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

POINT TopLevelOrigin(bool centred, int width, int height) {
  if (!centred) return {CW_USEDEFAULT, CW_USEDEFAULT};
  return {(GetSystemMetrics(SM_CXSCREEN) - width) / 2,
          (GetSystemMetrics(SM_CYSCREEN) - height) / 2};
}

RECT RectInParent(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  // GA_PARENT gives the desktop for a top-level window, where GetParent could give its owner.
  MapWindowPoints(HWND_DESKTOP, GetAncestor(window, GA_PARENT), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void MoveInParent(HWND window, PixelBox place) {
  SetWindowPos(window, nullptr, place.x, place.y, place.width, place.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetVisibleStyle(HWND window, bool visible) {
  ::ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

void TakeOffScreen(HWND window) {
  // The system owns the region once it is set.
  HRGN nothing = CreateRectRgn(0, 0, 0, 0);
  // A zero result leaves the region ours to delete.
  if (nothing != nullptr && SetWindowRgn(window, nothing, TRUE) == 0) DeleteObject(nothing);
}

bool SetTextIfChanged(HWND window, std::wstring_view text) {
  if (StoredWindowText(window) == text) return false;
  // The copy supplies the terminating null a view may lack. A failed set also returns false.
  return SetWindowTextW(window, std::wstring(text).c_str()) != FALSE;
}

}  // namespace korvix::win32
