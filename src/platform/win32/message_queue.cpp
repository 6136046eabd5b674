#include "platform/win32/message_queue.h"

namespace korvix::win32 {

bool DispatchWaitingMessages(UINT filter, const MessageTaker& take_first) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | filter)) {
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (take_first && take_first(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return true;
}

void HandOverDrawing() {
  // A thread message no one posts: the peek always comes back empty.
  constexpr UINT kNeverPosted = WM_APP + 0x3FFF;
  MSG message;
  PeekMessageW(&message, reinterpret_cast<HWND>(-1), kNeverPosted, kNeverPosted,
               PM_NOREMOVE | PM_QS_POSTMESSAGE);
}

}  // namespace korvix::win32
