#include "platform/win32/message_queue.h"

namespace korvix::win32 {

Dispatched DispatchNext(UINT first, UINT last, UINT queues, const MessageTaker& take_first) {
  MSG message;
  if (!PeekMessageW(&message, nullptr, first, last, PM_REMOVE | queues)) return Dispatched::kNone;
  if (message.message == WM_QUIT) {
    PostQuitMessage(static_cast<int>(message.wParam));
    return Dispatched::kQuit;
  }
  if (take_first && take_first(message)) return Dispatched::kOne;
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return Dispatched::kOne;
}

void HandOverDrawing() {
  // A thread message no one posts: the peek always comes back empty.
  constexpr UINT kNeverPosted = WM_APP + 0x3FFF;
  MSG message;
  PeekMessageW(&message, reinterpret_cast<HWND>(-1), kNeverPosted, kNeverPosted,
               PM_NOREMOVE | PM_QS_POSTMESSAGE);
}

}  // namespace korvix::win32
