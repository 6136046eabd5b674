// Dialogs.
#include "platform/win32/win32_toolkit.h"

#include "platform/win32/handles.h"
#include "platform/win32/visual_styles.h"

namespace korvix::win32 {

// Runs its own message loop; the race window's loop resumes after it.
void Win32Toolkit::ShowModalDialog(const WindowDesign& design, DialogEvents& events) {
  const VisualStyles styles(instance_);
  ModalDialog dialog(instance_, screen_, events);
  if (!dialog.Create(design)) return;
  ModalDialog* const outer_dialog = open_dialog_;
  open_dialog_ = &dialog;
  events.OnLoad(ToWindowHandle(dialog.window()));
  if (dialog.window() != nullptr) {
    dialog.Show();
    dialog.RunUntilClosed();
  }
  open_dialog_ = outer_dialog;
}

void Win32Toolkit::UnloadDialog() {
  if (open_dialog_ != nullptr) open_dialog_->Close();
}

}  // namespace korvix::win32
