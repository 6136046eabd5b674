// The thread's message queue, emptied on request.
#pragma once

#include <windows.h>

#include <functional>

namespace korvix::win32 {

// Takes a message before it is dispatched; true when it was taken.
using MessageTaker = std::function<bool(const MSG&)>;

// What one look at the queue found.
enum class Dispatched {
  kOne,   // a message was dispatched (or taken)
  kNone,  // none waits that the filter selects
  kQuit,  // WM_QUIT, put back for the outermost loop
};

// Removes the first waiting message from `first` to `last` (0 and 0: any)
// in the queues `queues` (PM_QS_... flags, 0 for all) and dispatches it,
// offered to `take_first` first. Sent messages are handled on the way, as
// every look at the queue handles them.
Dispatched DispatchNext(UINT first, UINT last, UINT queues, const MessageTaker& take_first = {});

// Hands what has been drawn so far to the display, removing and dispatching
// nothing. Wine sends a window's drawing to the X server as one rectangle
// around everything drawn since the last hand-over: the clock at the top
// left and the cars far to the right would otherwise go as nearly the whole
// screen, every frame. Wine's key-state query hands the drawing over (after
// a look for display events) without the round trip to wineserver and the
// yield that an empty message peek costs; on Windows it only reads a key
// state.
void HandOverDrawing();

}  // namespace korvix::win32
