/*
 * Builds a modal dialog from a design and pumps messages until its window is gone. Create makes
 * the hidden frame, then its controls; Show and RunUntilClosed follow in that order. window_ is
 * the shared state that ends it: WM_DESTROY sets it to null, and the loop stops at its next test.
 * Colours, brushes and fonts live in the object, since the controls go on using them between
 * messages.
 */
#include "platform/win32/modal_dialog.h"

#include "platform/win32/child_controls.h"
#include "platform/win32/fonts.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/text.h"
#include "platform/win32/window_class.h"

namespace korvix::win32 {
namespace {

constexpr wchar_t kDialogClass[] = L"KorvixDialog";

// The button answers to IDOK: IsDialogMessageW turns Enter on the focused
// button into WM_COMMAND IDOK, so both arrive as the same click.
constexpr int kButtonId = IDOK;

DWORD FrameStyle(BorderStyle border) {
  return border == BorderStyle::kFixedSingle ? (WS_CAPTION | WS_SYSMENU | WS_BORDER) : WS_POPUP;
}

// Owned windows stay out of the taskbar; the owner is never shown.
HWND CreateHiddenOwner(HINSTANCE instance) {
  return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance,
                         nullptr);
}

}  // namespace

ModalDialog::ModalDialog(HINSTANCE instance, const ScreenMetrics& screen, DialogEvents& events,
                         void (*end)())
    : instance_(instance), screen_(screen), events_(events), end_(end) {}

ModalDialog::~ModalDialog() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  // The owner goes last, since destroying it would destroy the dialog it owns too.
  if (hidden_owner_ != nullptr) DestroyWindow(hidden_owner_);
}

bool ModalDialog::RegisterClassOnce() const {
  return EnsureClassRegistered(OwnedWindowClass<ModalDialog>(instance_, kDialogClass));
}

bool ModalDialog::Create(const WindowDesign& design) {
  if (!RegisterClassOnce()) return false;
  window_colours_ = ColoursFor(design.system_colours, kBlack, design.back);
  window_font_ = CreateDesignFont(design.font, screen_.dpi_y());
  // Made before the frame, which takes it as its owner; it stays null for a dialog with a taskbar
  // button.
  if (!design.in_taskbar) hidden_owner_ = CreateHiddenOwner(instance_);
  window_ = CreateFrame(design);
  if (window_ == nullptr) return false;
  SetIcon(design.icon);
  for (const ControlDesign& control : design.controls) CreateControl(control);
  return true;
}

HWND ModalDialog::CreateFrame(const WindowDesign& design) {
  const DWORD style = FrameStyle(design.border) | WS_CLIPCHILDREN;
  const DWORD ex_style = WS_EX_CONTROLPARENT | (design.in_taskbar ? WS_EX_APPWINDOW : 0);
  RECT frame{0, 0, screen_.PixelsX(design.client.width), screen_.PixelsY(design.client.height)};
  // The design gives the client area; this grows the rectangle outwards, so left and top can turn
  // negative. Edges at -3 and 203 make a width of 206 for a 200-pixel client.
  AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  const POINT origin = TopLevelOrigin(design.centred, width, height);
  return CreateWindowExW(ex_style, kDialogClass, Widen(design.caption).c_str(), style, origin.x,
                         origin.y, width, height, hidden_owner_, nullptr, instance_, this);
}

// Labels and the one button: all a dialog of ours holds.
void ModalDialog::CreateControl(const ControlDesign& design) {
  const PixelBox place = screen_.ToPixels(design.place);
  HWND control = nullptr;
  if (design.kind == ControlKind::kLabel) {
    control = CreateLabel(instance_, window_, design, place);
  } else if (design.kind == ControlKind::kButton) {
    control = button_ = CreatePushButton(instance_, window_, kButtonId, design, place);
  }
  if (control == nullptr) return;
  // Colours asked for before this entry exists fall back to the window's own in OnControlColour.
  control_colours_[control] = ColoursFor(design.system_colours, design.fore, design.back);
  HFONT font = window_font_.get();
  if (design.has_font) {
    // The map owns the font and keeps it alive while the control draws with it.
    font = (control_fonts_[control] = CreateDesignFont(design.font, screen_.dpi_y())).get();
  }
  SetControlFont(control, font);
  if (design.kind == ControlKind::kLabel && design.auto_size) SizeLabelToText(control);
}

void ModalDialog::SetIcon(IconId icon) {
  const int id = icon == IconId::kDialog ? KORVIX_ICON_DIALOG : KORVIX_ICON_WINDOW;
  SendMessageW(window_, WM_SETICON, ICON_BIG,
               reinterpret_cast<LPARAM>(LoadIconResource(instance_, id, SM_CXICON)));
  SendMessageW(window_, WM_SETICON, ICON_SMALL,
               reinterpret_cast<LPARAM>(LoadIconResource(instance_, id, SM_CXSMICON)));
}

ModalDialog::Colours ModalDialog::ColoursFor(bool system_colours, Colour fore, Colour back) {
  if (system_colours) {
    // The system owns this brush, so it stays out of the cache, which deletes what it holds.
    return {GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE),
            GetSysColorBrush(COLOR_BTNFACE)};
  }
  return {fore, back, brushes_.For(back)};
}

void ModalDialog::Show() {
  ::ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  if (button_ != nullptr) SetFocus(button_);
}

void ModalDialog::RunUntilClosed() {
  MSG message;
  while (window_ != nullptr) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // 0 means WM_QUIT, which the loop outside still has to see; -1 is an error and ends this loop
    // without a repost.
    if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
    if (got <= 0) return;
    // Keys such as Tab and Enter are handled in here; a message it took must not be dispatched a
    // second time.
    if (IsDialogMessageW(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void ModalDialog::Close() {
  // Sends WM_DESTROY before it returns, so window_ is null by then and a second Close does
  // nothing.
  if (window_ != nullptr) DestroyWindow(window_);
}

LRESULT ModalDialog::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      return EraseClientArea(window, reinterpret_cast<HDC>(wparam), window_colours_.brush);
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return OnControlColour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_COMMAND:
      return OnCommand(wparam);
    case WM_SETFOCUS:
      if (button_ != nullptr) SetFocus(button_);
      return 0;
    case WM_DESTROY:
      window_ = nullptr;  // ends the modal loop, and only it
      return 0;
  }
  // The close box's WM_CLOSE ends up here: the default answer destroys the window, and WM_DESTROY
  // follows.
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT ModalDialog::OnControlColour(HDC dc, HWND control) {
  const auto found = control_colours_.find(control);
  const Colours& colours = found != control_colours_.end() ? found->second : window_colours_;
  SetTextColor(dc, colours.fore);
  SetBkColor(dc, colours.back);
  return reinterpret_cast<LRESULT>(colours.brush);
}

// Esc arrives as IDCANCEL and does nothing: only the close box closes.
LRESULT ModalDialog::OnCommand(WPARAM wparam) {
  // Enter's WM_COMMAND has 0 in its high word, the value of BN_CLICKED, and so passes like a mouse
  // click. Esc brings IDCANCEL (2) instead of IDOK (1) and stops here.
  if (LOWORD(wparam) != kButtonId || HIWORD(wparam) != BN_CLICKED) return 0;
  if (events_.OnButtonClick() == Verdict::kEndNow) {
    Close();
    end_();
  }
  return 0;
}

}  // namespace korvix::win32
