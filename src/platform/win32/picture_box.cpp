/*
 * Shows one bitmap in a child window and keeps it selected in a memory DC, from which OnPaint and
 * the race form copy it. The constructor loads the bitmap, measures it and sizes the window to
 * match. The destructor undoes this in reverse, window first and bitmap last.
 */
#include "platform/win32/picture_box.h"

#include "platform/win32/window_class.h"

namespace korvix::win32 {
namespace {

constexpr wchar_t kPictureClass[] = L"KorvixPicture";

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof(info), &info) == 0) return {0, 0};
  return {info.bmWidth, info.bmHeight};
}

}  // namespace

// Members are initialised in the order declared, so bitmap_ is loaded before size_ is read from
// it.
PictureBox::PictureBox(HINSTANCE instance, HWND parent, int control_id, int bitmap_id, POINT at,
                       bool visible)
    : bitmap_(static_cast<HBITMAP>(
          LoadImageW(instance, MAKEINTRESOURCEW(bitmap_id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR))),
      surface_(CreateCompatibleDC(nullptr)),
      size_(BitmapSize(bitmap_.get())) {
  if (surface_ != nullptr && bitmap_.get() != nullptr) {
    bitmap_before_ = SelectObject(surface_, bitmap_.get());
  }
  if (!RegisterClassOnce(instance)) return;
  const DWORD style = WS_CHILD | (visible ? WS_VISIBLE : 0);
  window_ =
      CreateWindowExW(0, kPictureClass, L"", style, at.x, at.y, size_.cx, size_.cy, parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)), instance, this);
}

PictureBox::~PictureBox() {
  if (window_ != nullptr && IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (surface_ == nullptr) return;
  // A bitmap still selected into a DC cannot be deleted, so it comes out before bitmap_ is
  // destroyed after this body.
  if (bitmap_before_ != nullptr) SelectObject(surface_, bitmap_before_);
  DeleteDC(surface_);
}

bool PictureBox::RegisterClassOnce(HINSTANCE instance) {
  return EnsureClassRegistered(OwnedWindowClass<PictureBox>(instance, kPictureClass));
}

LRESULT PictureBox::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // the mouse belongs to the window the box sits on
    case WM_ERASEBKGND:
      return TRUE;  // the picture covers the whole box
    case WM_PAINT:
      return OnPaint(window);
    case WM_NCDESTROY:
      // The parent can take the box down with it; null keeps the destructor from touching a dead
      // handle.
      window_ = nullptr;
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT PictureBox::OnPaint(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  ::BitBlt(dc, 0, 0, size_.cx, size_.cy, surface_, 0, 0, SRCCOPY);
  EndPaint(window, &paint);
  return 0;
}

}  // namespace korvix::win32
