// The least a saver showing the race's picture must do, to measure the saver
// against: a black full-screen topmost window, 22 blits of a 45 x 100 sprite
// per frame rising 2 pixels a frame, three labels set once a frame, and the
// saver's own frame pacing. A key ends it at once; WM_CLOSE ends it the
// plain way (DestroyWindow, then the loop sees WM_QUIT).
#include <windows.h>

#include <cwchar>

#include "platform/win32/frame_pacer.h"
#include "platform/win32/message_queue.h"

namespace {

constexpr wchar_t kClassName[] = L"KorvixBaseline";
constexpr int kSprites = 22;
constexpr int kSpriteWidth = 45;
constexpr int kSpriteHeight = 100;
constexpr int kRisePerFrame = 2;
constexpr int kTailRows = 15;  // black rows at the sprite's foot, as the cars have
constexpr int kLabels = 3;

struct LabelPlace {
  int x, y, width, height;
  int points;
  bool fixed_pitch;
  COLORREF colour;
};

// Where and how the saver shows its clock, lap banner and a tower row.
constexpr LabelPlace kLabelPlaces[kLabels] = {
    {20, 7, 147, 33, 18, false, RGB(255, 255, 255)},
    {20, 40, 133, 33, 12, false, RGB(255, 0, 0)},
    {20, 60, 353, 16, 9, true, RGB(255, 255, 255)},
};

class Baseline {
 public:
  explicit Baseline(HINSTANCE instance) : instance_(instance) {}
  ~Baseline();

  bool Create();
  void Run();
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  void CreateSprite();
  void CreateLabels();
  void Frame();
  void SetLabel(int index, const wchar_t* text);

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HDC surface_ = nullptr;
  HDC sprite_dc_ = nullptr;
  HBITMAP sprite_ = nullptr;
  HGDIOBJ sprite_before_ = nullptr;
  HWND labels_[kLabels] = {};
  HFONT fonts_[kLabels] = {};
  wchar_t shown_[kLabels][64] = {};
  int width_ = 0;
  int height_ = 0;
  int ys_[kSprites] = {};
  int xs_[kSprites] = {};
  DWORD start_tick_ = 0;
  unsigned frames_ = 0;
  bool running_ = true;
};

LRESULT CALLBACK Route(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* owner = reinterpret_cast<Baseline*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (owner == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return owner->HandleMessage(window, message, wparam, lparam);
}

Baseline::~Baseline() {
  for (HFONT font : fonts_) {
    if (font != nullptr) DeleteObject(font);
  }
  if (sprite_dc_ != nullptr) {
    SelectObject(sprite_dc_, sprite_before_);
    DeleteDC(sprite_dc_);
  }
  if (sprite_ != nullptr) DeleteObject(sprite_);
}

bool Baseline::Create() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = CS_OWNDC;
  window_class.lpfnWndProc = &Route;
  window_class.hInstance = instance_;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  window_class.lpszClassName = kClassName;
  if (RegisterClassExW(&window_class) == 0) return false;
  width_ = GetSystemMetrics(SM_CXSCREEN);
  height_ = GetSystemMetrics(SM_CYSCREEN);
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, L"KorvixBaseline",
                            WS_POPUP | WS_CLIPCHILDREN, 0, 0, width_, height_, nullptr, nullptr,
                            instance_, this);
  if (window_ == nullptr) return false;
  surface_ = GetDC(window_);
  CreateSprite();
  CreateLabels();
  // Lanes between three and four fifths of the width, the field spread
  // evenly over the height so that all 22 are always in view.
  for (int i = 0; i < kSprites; ++i) {
    xs_[i] = width_ * 3 / 5 + (i * 37) % (width_ / 5);
    ys_[i] = height_ - i * (height_ + kSpriteHeight) / kSprites;
  }
  ShowCursor(FALSE);
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  start_tick_ = GetTickCount();
  return true;
}

void Baseline::CreateSprite() {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kSpriteWidth;
  info.bmiHeader.biHeight = -kSpriteHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  sprite_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
  sprite_dc_ = CreateCompatibleDC(nullptr);
  sprite_before_ = SelectObject(sprite_dc_, sprite_);
  const RECT all{0, 0, kSpriteWidth, kSpriteHeight};
  FillRect(sprite_dc_, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HBRUSH body = CreateSolidBrush(RGB(200, 30, 30));
  const RECT car{8, 1, kSpriteWidth - 8, kSpriteHeight - kTailRows};
  FillRect(sprite_dc_, &car, body);
  DeleteObject(body);
}

void Baseline::CreateLabels() {
  const int dpi = GetDeviceCaps(surface_, LOGPIXELSY);
  for (int i = 0; i < kLabels; ++i) {
    const LabelPlace& place = kLabelPlaces[i];
    labels_[i] =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, place.x,
                        place.y, place.width, place.height, window_, nullptr, instance_, nullptr);
    fonts_[i] = CreateFontW(
        -MulDiv(place.points, dpi, 72), 0, 0, 0, place.fixed_pitch ? FW_NORMAL : FW_BOLD, FALSE,
        FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
        place.fixed_pitch ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS),
        place.fixed_pitch ? L"ＭＳ ゴシック" : L"ＭＳ Ｐゴシック");
    SendMessageW(labels_[i], WM_SETFONT, reinterpret_cast<WPARAM>(fonts_[i]), FALSE);
  }
}

// A label's text is set only when it changes, as any display would do.
void Baseline::SetLabel(int index, const wchar_t* text) {
  if (lstrcmpW(shown_[index], text) == 0) return;
  lstrcpynW(shown_[index], text, 64);
  SetWindowTextW(labels_[index], text);
}

void Baseline::Frame() {
  const DWORD ms = GetTickCount() - start_tick_;
  wchar_t text[64];
  std::swprintf(text, 64, L"%lu:%02lu:%02lu:%03lu", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                ms % 1000);
  SetLabel(0, text);
  std::swprintf(text, 64, L"LAP : %02lu", ms / 10000 % 100);
  SetLabel(1, text);
  std::swprintf(text, 64, L"01-%lu:%02lu:%03lu    CAR", ms / 60000 % 60, ms / 1000 % 60,
                ms / 100 % 10 * 100);
  SetLabel(2, text);
  for (int i = 0; i < kSprites; ++i) {
    BitBlt(surface_, xs_[i], ys_[i], kSpriteWidth, kSpriteHeight, sprite_dc_, 0, 0, SRCCOPY);
    ys_[i] -= kRisePerFrame;
    if (ys_[i] <= -kSpriteHeight) ys_[i] += height_ + kSpriteHeight;
  }
  ++frames_;
}

void Baseline::Run() {
  korvix::win32::FramePacer pacer;
  while (running_) {
    if (korvix::AwaitFrame(pacer, pacer.deadlines())) break;
    if (window_ != nullptr) Frame();
  }
}

LRESULT Baseline::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
      ShowCursor(TRUE);
      ExitProcess(0);
    case WM_DESTROY:
      window_ = nullptr;
      running_ = false;
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  Baseline baseline(instance);
  if (!baseline.Create()) return 1;
  baseline.Run();
  return 0;
}
