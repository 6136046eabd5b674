// The black windows over every monitor but the primary one in full-screen
// mode. They draw nothing and decide nothing: their input goes to the race
// window's handlers, pointer positions in screen pixels.
#pragma once

#include <windows.h>

#include <vector>

#include "toolkit/input.h"
#include "toolkit/ports.h"

namespace korvix::win32 {

class CoverWindows {
 public:
  CoverWindows(HINSTANCE instance, RaceWindowEvents& events);
  ~CoverWindows();
  CoverWindows(const CoverWindows&) = delete;
  CoverWindows& operator=(const CoverWindows&) = delete;

  // Moves the open windows onto `places`, opens what more is needed and
  // closes the rest.
  void Place(const std::vector<PixelRect>& places);

  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  bool RegisterClassOnce();
  HWND Open(const PixelRect& place);
  void CloseLast();
  LRESULT OnMouseMove(HWND window, LPARAM lparam);
  LRESULT OnNonClientDestroy(HWND window);

  HINSTANCE instance_;
  RaceWindowEvents& events_;
  InputNormaliser input_{events_};
  bool class_registered_ = false;
  std::vector<HWND> windows_;
};

}  // namespace korvix::win32
