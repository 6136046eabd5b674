// korvix.scr: the screen saver's entry point.
#include <windows.h>

#include "platform/win32/win32_toolkit.h"
#include "shell/saver.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  korvix::win32::Win32Toolkit toolkit(instance);
  korvix::Saver saver(toolkit.ports());
  saver.Run();
  return 0;
}
