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
  events.OnLoad();
  if (dialog.window() != nullptr) {
    dialog.Show();
    dialog.RunUntilClosed();
  }
  open_dialog_ = outer_dialog;
  return Verdict::kGoOn;
}

void Win32Toolkit::KeepDialogOnTop() {
  if (open_dialog_ != nullptr) {
    SetWindowPos(open_dialog_->window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
}

void Win32Toolkit::CloseDialog() {
  if (open_dialog_ != nullptr) open_dialog_->Close();
}

}  // namespace korvix::win32
