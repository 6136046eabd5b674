// The standard child windows both our windows are built of, and the calls
// that place them. Real system controls, so that another process can read
// them back (WM_GETTEXT, LB_GETCOUNT, LB_GETTEXT).
#pragma once

#include <windows.h>

#include <string_view>

#include "platform/win32/screen_metrics.h"
#include "toolkit/design.h"

namespace korvix::win32 {

// A STATIC label. Without SS_NOTIFY it is transparent to the mouse, so
// clicks on it reach the window beneath.
HWND CreateLabel(HINSTANCE instance, HWND parent, const ControlDesign& design, PixelBox place);

// An owner-drawn STATIC: its parent paints the text, squeezed to fit when a
// substitute for the designed face runs wider than the label. It still
// answers WM_GETTEXT like any label.
HWND CreateFittedLabel(HINSTANCE instance, HWND parent, const ControlDesign& design,
                       PixelBox place);

// Draws `text` left-aligned in `box` with the selected font, over the
// background colour; narrows the spacing when the text is wider than `box`.
void DrawFittedText(HDC dc, const RECT& box, std::wstring_view text);

// An owner-drawn LISTBOX: its parent paints the rows, so a disabled list
// still shows its designed colours.
HWND CreateOwnerDrawnList(HINSTANCE instance, HWND parent, const ControlDesign& design,
                          PixelBox place);

// A plain BUTTON, neither default nor cancel, the one tab stop.
HWND CreatePushButton(HINSTANCE instance, HWND parent, int control_id, const ControlDesign& design,
                      PixelBox place);

void SetControlFont(HWND control, HFONT font);

// Sizes a label to its text in its own font, top-left corner kept.
void SizeLabelToText(HWND label);

// Where a top-level window `width` x `height` pixels large opens: centred on
// the primary screen, or where the system chooses (CW_USEDEFAULT).
POINT TopLevelOrigin(bool centred, int width, int height);

// Rectangle in the client coordinates of the window's parent (the screen
// for a top-level window).
RECT RectInParent(HWND window);
void MoveInParent(HWND window, PixelBox place);

// The window's own visibility flag, whatever its parent's.
void SetVisibleStyle(HWND window, bool visible);

// Takes a window off the screen at once by giving it an empty region; it
// stays, to be destroyed later or with the process. Hiding a full-screen
// window would do the same on Windows, but Wine then waits up to two
// seconds for a window manager to withdraw it, and a bare X server has none.
void TakeOffScreen(HWND window);

// Sets the text unless it already reads so: repainting is not free. True
// when it was set.
bool SetTextIfChanged(HWND window, std::wstring_view text);

}  // namespace korvix::win32
