/*
 * Removes and handles at most one waiting message per call, reporting which way it went.
 */
#include "platform/win32/message_queue.h"

namespace korvix::win32 {

Dispatched DispatchNext(UINT first, UINT last, UINT queues, const MessageTaker& take_first) {
  MSG message;
  if (!PeekMessageW(&message, nullptr, first, last, PM_REMOVE | queues)) return Dispatched::kNone;
  if (message.message == WM_QUIT) {
    // WM_QUIT comes through whatever the message range; posting it again keeps its exit code.
    PostQuitMessage(static_cast<int>(message.wParam));
    return Dispatched::kQuit;
  }
  if (take_first && take_first(message)) return Dispatched::kOne;
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return Dispatched::kOne;
}

void HandOverDrawing() { GetAsyncKeyState(0); }

}  // namespace korvix::win32
