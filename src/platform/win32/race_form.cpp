#include "platform/win32/race_form.h"

#include <string>
#include <utility>

#include "platform/win32/child_controls.h"
#include "platform/win32/fonts.h"
#include "platform/win32/keys.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/mouse_buttons.h"
#include "platform/win32/resource_ids.h"
#include "platform/win32/text.h"
#include "platform/win32/window_class.h"

namespace korvix::win32 {
namespace {

constexpr wchar_t kRaceWindowClass[] = L"KorvixRaceWindow";

// Rows of the timing list start a little in from its edge, as a list's do.
constexpr int kListTextIndent = 2;

int BitmapResource(const ControlDesign& design) {
  return design.picture == PictureSource::kCar ? KORVIX_BITMAP_FIRST_CAR + design.sprite
                                               : KORVIX_BITMAP_START_LIGHT;
}

std::wstring ListRow(HWND list, UINT index) {
  const LRESULT length = SendMessageW(list, LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR || length <= 0) return {};
  std::wstring row(static_cast<std::size_t>(length) + 1, L'\0');
  const LRESULT copied =
      SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(row.data()));
  row.resize(copied == LB_ERR ? 0 : static_cast<std::size_t>(copied));
  return row;
}

}  // namespace

RaceForm::RaceForm(HINSTANCE instance, const ScreenMetrics& screen, RaceWindowEvents& events)
    : instance_(instance), screen_(screen), events_(events) {}

RaceForm::~RaceForm() {
  // Picture boxes go first: their windows are children of ours.
  controls_.clear();
  if (window_ == nullptr) return;
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
}

bool RaceForm::RegisterClassOnce() const {
  WNDCLASSEXW window_class = OwnedWindowClass<RaceForm>(instance_, kRaceWindowClass);
  // One DC for the window's whole life: the race blits onto it every frame.
  window_class.style = CS_OWNDC;
  window_class.hIcon = LoadIconResource(instance_, KORVIX_ICON_WINDOW, SM_CXICON);
  window_class.hIconSm = LoadIconResource(instance_, KORVIX_ICON_WINDOW, SM_CXSMICON);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  return EnsureClassRegistered(window_class);
}

bool RaceForm::Create(const WindowDesign& design) {
  if (!RegisterClassOnce()) return false;
  back_ = design.back;
  window_font_design_ = design.font;
  window_font_ = CreateDesignFont(design.font, screen_.dpi_y());
  // Not in the taskbar; CW_USEDEFAULT puts a popup at the system's (0, 0).
  const int width = screen_.PixelsX(design.client.width);
  const int height = screen_.PixelsY(design.client.height);
  const POINT origin = TopLevelOrigin(design.centred, width, height);
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kRaceWindowClass, Widen(design.caption).c_str(),
                            WS_POPUP | WS_CLIPCHILDREN, origin.x, origin.y, width, height, nullptr,
                            nullptr, instance_, this);
  if (window_ == nullptr) return false;
  surface_ = GetDC(window_);
  for (const ControlDesign& control : design.controls) CreateControl(control);
  return true;
}

void RaceForm::CreateControl(const ControlDesign& design) {
  Control& control = controls_[design.id];
  control.design = design;
  // A control showing the window's font grows from that font when resized.
  if (!design.has_font) control.design.font = window_font_design_;
  const PixelBox place = screen_.ToPixels(design.place);
  ControlDesign hidden = design;
  hidden.visible = false;
  control.held = design.kind != ControlKind::kPicture;
  switch (design.kind) {
    case ControlKind::kLabel:
      control.window = CreateFittedLabel(instance_, window_, hidden, place);
      break;
    case ControlKind::kList:
      control.window = CreateOwnerDrawnList(instance_, window_, hidden, place);
      break;
    case ControlKind::kPicture:
      return;  // CreatePictures makes it
    case ControlKind::kButton:
      control.window = CreatePushButton(instance_, window_, design.id, hidden, place);
      break;
  }
  if (design.has_font) control.font = CreateDesignFont(design.font, screen_.dpi_y());
  SetControlFont(control.window, FontOf(control));
  if (design.kind == ControlKind::kLabel && design.auto_size) SizeLabelToText(control.window);
}

void RaceForm::CreatePictures() {
  if (window_ == nullptr) return;
  for (auto& [id, control] : controls_) {
    if (control.design.kind != ControlKind::kPicture || control.picture != nullptr) continue;
    control.picture = CreatePicture(control.design, screen_.ToPixels(control.design.place));
    control.window = control.picture->window();
  }
}

std::unique_ptr<PictureBox> RaceForm::CreatePicture(const ControlDesign& design,
                                                    PixelBox place) const {
  return std::make_unique<PictureBox>(instance_, window_, design.id, BitmapResource(design),
                                      POINT{place.x, place.y}, design.visible);
}

void RaceForm::SetControlVisible(ControlId id, bool visible) {
  const auto found = controls_.find(id);
  if (found == controls_.end()) return;
  found->second.design.visible = visible;
  if (found->second.held) return;  // ShowHeldControls shows it, if still visible then
  // A picture shown is made now; one hidden waits until it is needed.
  if (visible && found->second.design.kind == ControlKind::kPicture) CreatePictures();
  if (found->second.window != nullptr) SetVisibleStyle(found->second.window, visible);
}

void RaceForm::ShowHeldControls() {
  for (auto& [id, control] : controls_) {
    if (!control.held) continue;
    control.held = false;
    if (control.design.visible && control.window != nullptr) SetVisibleStyle(control.window, true);
  }
}

HFONT RaceForm::FontOf(const Control& control) const {
  return control.font.get() != nullptr ? control.font.get() : window_font_.get();
}

HWND RaceForm::ControlWindow(ControlId id) const {
  const auto found = controls_.find(id);
  return found == controls_.end() ? nullptr : found->second.window;
}

const PictureBox* RaceForm::Picture(ControlId id) {
  const auto found = controls_.find(id);
  if (found == controls_.end() || found->second.design.kind != ControlKind::kPicture)
    return nullptr;
  if (found->second.picture == nullptr) CreatePictures();
  return found->second.picture.get();
}

void RaceForm::QueueBlit(ControlId picture, POINT at) {
  const PictureBox* box = Picture(picture);
  if (box == nullptr || surface_ == nullptr) return;
  blits_.Add(picture, {at.x, at.y, at.x + box->size().cx, at.y + box->size().cy});
}

// Each group goes to the display on its own: Wine would otherwise hand over
// one rectangle around every car drawn since the last hand-over, both lanes
// and the whole screen's height, which grows with the screen while the
// cars do not. The last group goes with the wait that follows, which hands
// over too. A frame that shows only the clock hands it over with the wait,
// the one hand-over that frame needs.
void RaceForm::DrawQueuedBlits() {
  bool apart_from_labels = std::exchange(label_painted_, false);
  if (blits_.empty()) return;
  RECT client{};
  if (window_ == nullptr || !GetClientRect(window_, &client)) return;
  for (const Blit& blit : blits_.Take(client.right, client.bottom)) {
    if (blit.new_group || std::exchange(apart_from_labels, false)) HandOverDrawing();
    const PictureBox* box = Picture(blit.picture);
    if (box == nullptr) continue;
    ::BitBlt(surface_, blit.place.left, blit.place.top, box->size().cx, box->size().cy,
             box->surface(), 0, 0, SRCCOPY);
  }
}

void RaceForm::SetFontSize(ControlId id, float points) {
  const auto found = controls_.find(id);
  if (found == controls_.end() || found->second.window == nullptr) return;
  Control& control = found->second;
  if (control.font.get() != nullptr && control.design.font.points == points) return;
  control.design.font.points = points;
  OwnedFont resized = ResizedFont(FontOf(control), points, screen_.dpi_y());
  if (resized.get() == nullptr) resized = CreateDesignFont(control.design.font, screen_.dpi_y());
  SetControlFont(control.window, resized.get());
  // The control has let go of the old font: it may be deleted now.
  control.font = std::move(resized);
}

SIZE RaceForm::ScreenPixels() {
  const bool top_level =
      window_ != nullptr && (GetWindowLongPtrW(window_, GWL_STYLE) & WS_CHILD) == 0;
  if (!top_level || !screen_pixels_) {
    const SIZE pixels{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (!top_level) return pixels;
    screen_pixels_ = pixels;
  }
  return *screen_pixels_;
}

const RaceForm::Control* RaceForm::FindControl(HWND window) const {
  for (const auto& [id, control] : controls_) {
    if (control.window == window) return &control;
  }
  return nullptr;
}

LRESULT RaceForm::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_ERASEBKGND:
      blits_.Forget();
      return EraseClientArea(window, reinterpret_cast<HDC>(wparam), brushes_.For(back_));
    case WM_PAINT:
      blits_.Forget();
      return OnPaint(window);
    case WM_WINDOWPOSCHANGED:
      blits_.Forget();
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
      return OnControlColour(reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam));
    case WM_MEASUREITEM:
      return OnMeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lparam));
    case WM_DRAWITEM:
      return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
    case WM_COMMAND:
      return OnCommand(wparam, reinterpret_cast<HWND>(lparam));
    case WM_KEYDOWN:
      input_.Handle(KeyDownEvent(KeyOfVirtualKey(wparam), 0));
      return 0;
    case WM_SYSKEYDOWN:
      input_.Handle(KeyDownEvent(KeyOfVirtualKey(wparam), 0));
      break;  // the system still sees Alt+F4 and the like
    case WM_CHAR:
      input_.Handle(KeyTypedEvent(static_cast<char32_t>(wparam)));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
      input_.Handle(ButtonEvent(ButtonOf(message, wparam), message != WM_LBUTTONUP));
      return 0;
    case WM_XBUTTONDOWN:
      input_.Handle(ButtonEvent(ButtonOf(message, wparam), true));
      return TRUE;
    case WM_MOUSEMOVE:
      return OnMouseMove(lparam);
    case WM_DISPLAYCHANGE:
      screen_pixels_.reset();
      blits_.Forget();
      input_.Handle(DisplayChangedEvent());
      break;
    case WM_CLOSE:
      return OnClose(window);
    case WM_DESTROY:
      return OnDestroy();
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Nothing the race draws is retained: a repaint shows the background only.
// BeginPaint still erases it where the system asks.
LRESULT RaceForm::OnPaint(HWND window) {
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
  return 0;
}

LRESULT RaceForm::OnControlColour(HDC dc, HWND control_window) {
  const Control* control = FindControl(control_window);
  const Colour fore = control != nullptr ? control->design.fore : kWhite;
  const Colour back = control != nullptr ? control->design.back : back_;
  SetTextColor(dc, fore);
  SetBkColor(dc, back);
  return reinterpret_cast<LRESULT>(brushes_.For(back));
}

// Sent while the list is being created, before it is among our controls:
// its rows are one line of the window's font high.
LRESULT RaceForm::OnMeasureItem(MEASUREITEMSTRUCT& item) const {
  HDC dc = GetDC(nullptr);
  HGDIOBJ font_before = SelectObject(dc, window_font_.get());
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, font_before);
  ReleaseDC(nullptr, dc);
  item.itemHeight = static_cast<UINT>(metrics.tmHeight > 0 ? metrics.tmHeight : 12);
  return TRUE;
}

LRESULT RaceForm::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const Control* control = FindControl(item.hwndItem);
  if (control == nullptr) return FALSE;
  if (item.CtlType == ODT_STATIC) return DrawLabel(*control, item);
  if (item.CtlType == ODT_LISTBOX) return DrawListRow(*control, item);
  return FALSE;
}

LRESULT RaceForm::DrawLabel(const Control& control, const DRAWITEMSTRUCT& item) const {
  const std::wstring text = StoredWindowText(item.hwndItem);
  const FontSelection font(item.hDC, FontOf(control));
  SetTextColor(item.hDC, control.design.fore);
  SetBkColor(item.hDC, control.design.back);
  DrawFittedText(item.hDC, item.rcItem, text);
  return TRUE;
}

// The list's rows in its designed colours, never highlighted: the list is
// a display, not a choice.
LRESULT RaceForm::DrawListRow(const Control& control, const DRAWITEMSTRUCT& item) const {
  if (item.itemAction == ODA_FOCUS) return TRUE;
  const bool no_row = item.itemID == static_cast<UINT>(-1);
  const std::wstring row = no_row ? std::wstring() : ListRow(item.hwndItem, item.itemID);
  const FontSelection font(item.hDC, FontOf(control));
  SetTextColor(item.hDC, control.design.fore);
  SetBkColor(item.hDC, control.design.back);
  ExtTextOutW(item.hDC, item.rcItem.left + kListTextIndent, item.rcItem.top,
              ETO_OPAQUE | ETO_CLIPPED, &item.rcItem, row.c_str(), static_cast<UINT>(row.size()),
              nullptr);
  return TRUE;
}

LRESULT RaceForm::OnCommand(WPARAM wparam, HWND control_window) {
  const Control* list = FindControl(control_window);
  if (list != nullptr && list->design.kind == ControlKind::kList &&
      HIWORD(wparam) == LBN_SELCHANGE) {
    InputEvent click;
    click.kind = InputEvent::Kind::kListClick;
    input_.Handle(click);
  }
  return 0;
}

LRESULT RaceForm::OnMouseMove(LPARAM lparam) {
  const TwipScale scale = screen_.twip_scale();
  const auto x = static_cast<short>(LOWORD(lparam));
  const auto y = static_cast<short>(HIWORD(lparam));
  input_.Handle(PointerMoveOf(static_cast<float>(x) * scale.x, static_cast<float>(y) * scale.y));
  return 0;
}

// Closed from outside (WM_CLOSE, the system's close command). The core
// hears of it before the window is destroyed: it normally ends the program
// then, and the window goes with the process. Destroying it first would hide
// it first, and Wine holds the hiding of a full-screen window for two
// seconds while it waits for a window manager that a bare X server lacks.
LRESULT RaceForm::OnClose(HWND window) {
  input_.Handle(WindowClosedEvent());
  DestroyWindow(window);
  return 0;
}

// Destroyed from outside, e.g. with the preview pane it lives in. The core
// normally ends the program here; if it does not, the event loop ends. The
// normaliser tells a window closed first and destroyed then only once.
LRESULT RaceForm::OnDestroy() {
  window_ = nullptr;
  surface_ = nullptr;
  input_.Handle(WindowClosedEvent());
  PostQuitMessage(0);
  return 0;
}

}  // namespace korvix::win32
