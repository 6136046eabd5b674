// The floor korvix.scr is measured against: a bare Win32 program that
// shows the race's picture (bench/bare_race.h: the lights, the grid start
// in its two columns, the later lanes drawn at each pass, the clock every
// frame, the banner and the tower rows as often as the saver changes them)
// and does nothing else. A black full-screen topmost window, a 45 x 100
// sprite in a memory DC copied with one BitBlt a car, and plain STATIC
// controls for the texts, one for the clock, one for the banner and one a
// tower row, each set only when its text changes: the least GDI and user32
// must do for this picture (a static control cuts a text too wide for it
// where the saver squeezes it in: the clock's last digit, the same glyph
// drawn either way). The frames are paced by the saver's own pacer.
// A key ends it at once; WM_CLOSE ends it the plain way (DestroyWindow,
// then the loop sees WM_QUIT).
#include <windows.h>

#include <memory>
#include <string>

#include "bare_race.h"
#include "platform/win32/frame_pacer.h"
#include "platform/win32/message_queue.h"

namespace {

using korvix::bench::TextPlace;

constexpr wchar_t kClassName[] = L"KorvixBaseline";
constexpr int kTailRows = 15;  // black rows at the sprite's foot, as the cars have
constexpr int kTexts = 2 + korvix::bench::kTowerRows;

COLORREF ColourOf(std::uint32_t rgb) { return RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); }

class Baseline {
 public:
  explicit Baseline(HINSTANCE instance) : instance_(instance) {}
  ~Baseline();

  bool Create();
  void Run();
  LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ before = nullptr;
  };

  static Picture CreatePicture(int width, int height, COLORREF body, int tail_rows);
  static void DeletePicture(Picture& picture);
  void CreateTexts();
  HWND CreateText(int x, int y, int width, int height, HFONT font);
  void Frame();
  void SetText(int index, const std::string& text);
  const TextPlace& PlaceOf(int index) const;

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HDC surface_ = nullptr;
  Picture car_;
  Picture light_;
  HWND texts_[kTexts] = {};
  HFONT fonts_[3] = {};
  int width_ = 0;
  int height_ = 0;
  DWORD start_tick_ = 0;
  std::unique_ptr<korvix::bench::BareRace> race_;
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
  DeletePicture(car_);
  DeletePicture(light_);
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
  car_ = CreatePicture(korvix::bench::kCarWidth, korvix::bench::kCarHeight, RGB(200, 30, 30),
                       kTailRows);
  light_ = CreatePicture(korvix::bench::kLightSize, korvix::bench::kLightSize, RGB(230, 0, 0), 0);
  CreateTexts();
  race_ = std::make_unique<korvix::bench::BareRace>(width_, height_);
  ShowCursor(FALSE);
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
  start_tick_ = GetTickCount();
  return true;
}

Baseline::Picture Baseline::CreatePicture(int width, int height, COLORREF body, int tail_rows) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  Picture picture;
  picture.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
  picture.dc = CreateCompatibleDC(nullptr);
  picture.before = SelectObject(picture.dc, picture.bitmap);
  const RECT all{0, 0, width, height};
  FillRect(picture.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  HBRUSH brush = CreateSolidBrush(body);
  const RECT inside{width / 6, 1, width - width / 6, height - tail_rows};
  FillRect(picture.dc, &inside, brush);
  DeleteObject(brush);
  return picture;
}

void Baseline::DeletePicture(Picture& picture) {
  if (picture.dc != nullptr) {
    SelectObject(picture.dc, picture.before);
    DeleteDC(picture.dc);
  }
  if (picture.bitmap != nullptr) DeleteObject(picture.bitmap);
  picture = {};
}

const TextPlace& Baseline::PlaceOf(int index) const {
  if (index == 0) return korvix::bench::kClockPlace;
  if (index == 1) return korvix::bench::kBannerPlace;
  return korvix::bench::kTowerPlace;
}

HWND Baseline::CreateText(int x, int y, int width, int height, HFONT font) {
  HWND text = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, x,
                              y, width, height, window_, nullptr, instance_, nullptr);
  SendMessageW(text, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return text;
}

void Baseline::CreateTexts() {
  const int dpi = GetDeviceCaps(surface_, LOGPIXELSY);
  for (int i = 0; i < 3; ++i) {
    const TextPlace& place = PlaceOf(i);
    fonts_[i] =
        CreateFontW(-MulDiv(static_cast<int>(place.points), dpi, 72), 0, 0, 0,
                    place.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                    place.fixed_pitch ? (FIXED_PITCH | FF_MODERN) : (VARIABLE_PITCH | FF_SWISS),
                    place.fixed_pitch ? L"ＭＳ ゴシック" : L"ＭＳ Ｐゴシック");
  }
  for (int i = 0; i < 2; ++i) {
    const TextPlace& place = PlaceOf(i);
    texts_[i] = CreateText(place.x, place.y, place.width, place.height, fonts_[i]);
  }
  HGDIOBJ before = SelectObject(surface_, fonts_[2]);
  TEXTMETRICW metrics{};
  GetTextMetricsW(surface_, &metrics);
  SelectObject(surface_, before);
  const int line = metrics.tmHeight > 0 ? metrics.tmHeight : 12;
  const TextPlace& tower = korvix::bench::kTowerPlace;
  for (int r = 0; r < korvix::bench::kTowerRows; ++r) {
    texts_[2 + r] = CreateText(tower.x + korvix::bench::kTowerIndent, tower.y + r * line,
                               tower.width - korvix::bench::kTowerIndent, line, fonts_[2]);
  }
}

// The texts are ASCII: each byte is its character.
void Baseline::SetText(int index, const std::string& text) {
  wchar_t wide[64];
  const std::size_t length = text.size() < 63 ? text.size() : 63;
  for (std::size_t i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(text[i]);
  wide[length] = L'\0';
  SetWindowTextW(texts_[index], wide);
}

void Baseline::Frame() {
  korvix::bench::BareRace& race = *race_;
  race.Frame(GetTickCount() - start_tick_);
  if (race.cleared()) RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  if (race.light()) {
    BitBlt(surface_, race.light_x(), korvix::bench::BareRace::kLightTop, korvix::bench::kLightSize,
           korvix::bench::kLightSize, light_.dc, 0, 0, SRCCOPY);
  }
  for (const korvix::bench::CarBlit& car : race.blits()) {
    BitBlt(surface_, car.x, car.y, korvix::bench::kCarWidth, korvix::bench::kCarHeight, car_.dc, 0,
           0, SRCCOPY);
  }
  if (race.TakeClockChanged()) SetText(0, race.clock());
  if (race.TakeBannerChanged()) SetText(1, race.banner());
  for (int r = 0; r < korvix::bench::kTowerRows; ++r) {
    if (race.TakeRowChanged(r)) SetText(2 + r, race.row(r));
  }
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
    case WM_CTLCOLORSTATIC: {
      const HWND text = reinterpret_cast<HWND>(lparam);
      const int index = text == texts_[0] ? 0 : text == texts_[1] ? 1 : 2;
      SetTextColor(reinterpret_cast<HDC>(wparam), ColourOf(PlaceOf(index).rgb));
      SetBkColor(reinterpret_cast<HDC>(wparam), RGB(0, 0, 0));
      return reinterpret_cast<LRESULT>(GetStockObject(BLACK_BRUSH));
    }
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
