// Dialogs.
#include "platform/win32/win32_toolkit.h"

#include "platform/win32/handles.h"
#include "platform/win32/visual_styles.h"

namespace korvix::win32 {

// Runs its own message loop; the race window's loop resumes after it. The
// button's kEndNow ends the process there, as every handler's does.
Verdict Win32Toolkit::RunModalDialog(const WindowDesign& design, DialogEvents& events) {
  const VisualStyles styles(instance_);
  ModalDialog dialog(instance_, screen_, events, EndProcess);
  if (!dialog.Create(design)) return Verdict::kGoOn;
  ModalDialog* const outer_dialog = open_dialog_;
  open_dialog_ = &dialog;
  if (dialog.window() != nullptr) {
    SetWindowPos(dialog.window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    dialog.Show();
    dialog.RunUntilClosed();
  }
  open_dialog_ = outer_dialog;
  return Verdict::kGoOn;
}

}  // namespace korvix::win32
