// The race view: the window, its controls, the pictures and the blit.
#include "platform/win32/win32_toolkit.h"

#include "platform/win32/child_controls.h"
#include "platform/win32/handles.h"
#include "platform/win32/text.h"

namespace korvix::win32 {

HWND Win32Toolkit::FormWindow() const { return form_ != nullptr ? form_->window() : nullptr; }

// What the race queued goes on the window before anything else draws there.
void Win32Toolkit::DrawQueuedBlits() {
  if (form_ != nullptr) form_->DrawQueuedBlits();
}

HWND Win32Toolkit::ControlWindow(ControlId control) const {
  return form_ != nullptr ? form_->ControlWindow(control) : nullptr;
}

// The caption is how other processes find a running saver (FindWindowW).
void Win32Toolkit::SetCaption(std::string_view caption) {
  SetWindowTextW(FormWindow(), Widen(caption).c_str());
}

// In the client coordinates of the parent once the window lives in a
// preview pane; on the screen before.
void Win32Toolkit::SetPlacement(const TwipRect& place) {
  DrawQueuedBlits();
  MoveInParent(FormWindow(), screen_.ToPixels(place));
}

TwipRect Win32Toolkit::Placement() const { return screen_.ToTwips(RectInParent(FormWindow())); }

// A preview inside its pane is shown without activation: the host, or a
// full-screen saver beside it, keeps the keyboard. The window is put on top
// while it is still hidden and shown once: Wine restacks a shown full-screen
// window at the X server, a few milliseconds before the first frame. The
// update takes the window's exposure before it paints, so the hand-over
// sends the black window once; its controls follow (RaceForm::
// ShowHeldControls).
void Win32Toolkit::Show(bool on_top) {
  DrawQueuedBlits();
  if (on_top) {
    SetWindowPos(FormWindow(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  const bool child = (GetWindowLongPtrW(FormWindow(), GWL_STYLE) & WS_CHILD) != 0;
  ::ShowWindow(FormWindow(), child ? SW_SHOWNA : SW_SHOW);
  UpdateWindow(FormWindow());
  HandOverDrawing();
  if (form_ != nullptr) form_->ShowHeldControls();
  UpdateWindow(FormWindow());
}

// Erases to black and repaints the controls before returning.
void Win32Toolkit::Blank() {
  DrawQueuedBlits();
  RedrawWindow(FormWindow(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The clock is rewritten every frame: an unchanged text is not set again.
// A label paints itself as its text is set; that drawing goes to the screen
// on its own, apart from the cars drawn next (RaceForm::DrawQueuedBlits).
void Win32Toolkit::ShowText(ControlId label, std::string_view text) {
  if (form_ != nullptr && SetTextIfChanged(ControlWindow(label), Widen(text))) {
    form_->NoteLabelPainted();
  }
}

// Places in the race window's client coordinates. A control moved or
// hidden uncovers what it clipped away from the blits.
void Win32Toolkit::Arrange(const std::vector<ControlLayout>& controls) {
  if (form_ == nullptr) return;
  form_->DrawQueuedBlits();
  form_->ForgetShownBlits();
  for (const ControlLayout& layout : controls) {
    if (layout.place) MoveInParent(ControlWindow(layout.control), screen_.ToPixels(*layout.place));
    if (layout.points) form_->SetFontSize(layout.control, *layout.points);
    if (layout.visible) form_->SetControlVisible(layout.control, *layout.visible);
  }
}

// The list is unsorted (no LBS_SORT): rows stay in the order given.
void Win32Toolkit::ShowTowerRow(ControlId list, int row, std::string_view text) {
  const std::wstring wide = Widen(text);
  SendMessageW(ControlWindow(list), LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  SendMessageW(ControlWindow(list), LB_INSERTSTRING, static_cast<WPARAM>(row),
               reinterpret_cast<LPARAM>(wide.c_str()));
}

void Win32Toolkit::ShowGrid(ControlId list, const std::vector<std::string>& rows) {
  SendMessageW(ControlWindow(list), LB_RESETCONTENT, 0, 0);
  for (const std::string& row : rows) {
    const std::wstring wide = Widen(row);
    SendMessageW(ControlWindow(list), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }
}

// Queued: the frame's blits are drawn together before the thread waits
// (RaceForm::DrawQueuedBlits). The window's CS_OWNDC device context, got
// once, clips the child controls away.
void Win32Toolkit::DrawPicture(ControlId picture, std::int32_t x, std::int32_t y) {
  if (form_ != nullptr) form_->QueueBlit(picture, {x, y});
}

}  // namespace korvix::win32
