// The thread's message queue, emptied on request.
#pragma once

#include <windows.h>

#include <functional>

namespace korvix::win32 {

// Takes a message before it is dispatched; true when it was taken.
using MessageTaker = std::function<bool(const MSG&)>;

// Dispatches the waiting messages that `filter` (PM_QS_... flags, 0 for
// all) selects, each offered to `take_first` first. WM_QUIT goes back into
// the queue for the outermost loop and stops the dispatching; false then.
bool DispatchWaitingMessages(UINT filter, const MessageTaker& take_first = {});

// Hands what has been drawn so far to the display, removing and dispatching
// nothing. Wine sends a window's drawing to the X server as one rectangle
// around everything drawn since the last hand-over, which a peek that finds
// no message makes: the clock at the top left and the cars far to the right
// would otherwise go as nearly the whole screen, every frame.
void HandOverDrawing();

}  // namespace korvix::win32
