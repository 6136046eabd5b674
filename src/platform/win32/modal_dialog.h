// A dialog window built from its design and run modally: its own message
// loop until the dialog is destroyed. Closing it ends only the loop, never
// the program.
#pragma once

#include <windows.h>

#include <map>

#include "platform/win32/gdi_objects.h"
#include "platform/win32/screen_metrics.h"
#include "toolkit/design.h"
#include "toolkit/ports.h"

namespace korvix::win32 {

class ModalDialog {
 public:
  // `end` ends the program at once, for a button that answers kEndNow.
  ModalDialog(HINSTANCE instance, const ScreenMetrics& screen, DialogEvents& events, void (*end)());
  ~ModalDialog();
  ModalDialog(const ModalDialog&) = delete;
  ModalDialog& operator=(const ModalDialog&) = delete;

  // Creates the dialog, hidden and centred on the screen, with its controls.
  bool Create(const WindowDesign& design);
  // nullptr once the dialog is destroyed.
  HWND window() const { return window_; }
  // Shows the dialog and gives its button the focus.
  void Show();
  // Dispatches messages until the dialog is destroyed, or WM_QUIT arrives
  // (posted again for the loop outside).
  void RunUntilClosed();
  void Close();

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  struct Colours {
    COLORREF fore;
    COLORREF back;
    HBRUSH brush;
  };

  bool RegisterClassOnce() const;
  HWND CreateFrame(const WindowDesign& design);
  void CreateControl(const ControlDesign& design);
  void SetIcon(IconId icon);
  Colours ColoursFor(bool system_colours, Colour fore, Colour back);

  LRESULT OnControlColour(HDC dc, HWND control);
  LRESULT OnCommand(WPARAM wparam);

  HINSTANCE instance_;
  const ScreenMetrics& screen_;
  DialogEvents& events_;
  void (*end_)();
  BrushCache brushes_;
  Colours window_colours_{};
  OwnedFont window_font_;
  std::map<HWND, OwnedFont> control_fonts_;
  std::map<HWND, Colours> control_colours_;
  HWND hidden_owner_ = nullptr;
  HWND window_ = nullptr;
  HWND button_ = nullptr;
};

}  // namespace korvix::win32
