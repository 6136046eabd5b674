// The thread's message queue, emptied on request.
#pragma once

#include <windows.h>

namespace korvix::win32 {

// Dispatches the waiting messages that `filter` (PM_QS_... flags, 0 for
// all) selects. WM_QUIT goes back into the queue for the outermost loop
// and stops the dispatching; false then.
bool DispatchWaitingMessages(UINT filter);

}  // namespace korvix::win32
