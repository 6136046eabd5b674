// The race view: the window, its controls, the pictures and the blit.
#include "platform/win32/win32_toolkit.h"

#include "platform/win32/child_controls.h"
#include "platform/win32/handles.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/text.h"

namespace korvix::win32 {

HWND Win32Toolkit::FormWindow() const { return form_ != nullptr ? form_->window() : nullptr; }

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
  MoveInParent(FormWindow(), screen_.ToPixels(place));
}

TwipRect Win32Toolkit::Placement() const { return screen_.ToTwips(RectInParent(FormWindow())); }

// A preview inside its pane is shown without activation: the host, or a
// full-screen saver beside it, keeps the keyboard. The window is put on top
// while it is still hidden and shown once: Wine restacks a shown full-screen
// window at the X server, a few milliseconds before the first frame.
void Win32Toolkit::Show(bool on_top) {
  if (on_top) {
    SetWindowPos(FormWindow(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  const bool child = (GetWindowLongPtrW(FormWindow(), GWL_STYLE) & WS_CHILD) != 0;
  ::ShowWindow(FormWindow(), child ? SW_SHOWNA : SW_SHOW);
  UpdateWindow(FormWindow());
}

// Erases to black and repaints the controls before returning.
void Win32Toolkit::Blank() {
  RedrawWindow(FormWindow(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The clock is rewritten every frame: an unchanged text is not set again.
// A label paints itself as its text is set; that drawing goes to the screen
// on its own, apart from the cars drawn next.
void Win32Toolkit::ShowText(ControlId label, std::string_view text) {
  if (SetTextIfChanged(ControlWindow(label), Widen(text))) HandOverDrawing();
}

// Places in the race window's client coordinates.
void Win32Toolkit::Arrange(const std::vector<ControlLayout>& controls) {
  if (form_ == nullptr) return;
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

namespace {

// Each blit goes to the display on its own: Wine would otherwise hand over
// one rectangle around every car drawn since the last hand-over, both lanes
// and the whole screen's height, which grows with the screen while the
// cars do not. Wine's key-state query hands the drawing over (after a look
// for display events) without the round trip to wineserver and the yield
// that an empty message peek costs; on Windows it only reads a key state.
void HandOverBlit() { GetAsyncKeyState(0); }

}  // namespace

// From the picture's memory DC (the bitmap selected into it) onto the
// window's CS_OWNDC device context, got once; it clips the child controls
// away. Nothing when its resource is missing.
void Win32Toolkit::DrawPicture(ControlId picture, std::int32_t x, std::int32_t y) {
  const PictureBox* box = form_ != nullptr ? form_->Picture(picture) : nullptr;
  if (box == nullptr || form_->surface() == nullptr) return;
  ::BitBlt(form_->surface(), x, y, box->size().cx, box->size().cy, box->surface(), 0, 0, SRCCOPY);
  HandOverBlit();
}

}  // namespace korvix::win32
