/*
 * Drains the calling thread's waiting messages without blocking and tells the caller whether to go
 * on.
 */
#include "window/win32/message_queue.h"

namespace korvix::win32 {

bool DispatchWaitingMessages(UINT filter) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | filter)) {
    if (message.message == WM_QUIT) {
      // PM_REMOVE has already taken WM_QUIT out, so it is posted again with its exit code.
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

}  // namespace korvix::win32
