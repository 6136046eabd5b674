// The system's visual style for the controls created while one lives: an
// activation context built from our visual-styles manifest. Only the dialogs
// use it, so the full-screen race never loads Common Controls 6.
#pragma once

#include <windows.h>

namespace korvix::win32 {

class VisualStyles {
 public:
  explicit VisualStyles(HINSTANCE instance);
  ~VisualStyles();
  VisualStyles(const VisualStyles&) = delete;
  VisualStyles& operator=(const VisualStyles&) = delete;

 private:
  HANDLE context_ = INVALID_HANDLE_VALUE;
  ULONG_PTR cookie_ = 0;
  bool active_ = false;
};

}  // namespace korvix::win32
