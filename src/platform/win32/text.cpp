/*
 * Converts text between UTF-8 and UTF-16 and reads window texts. The conversions ask for the
 * length first, then fill a string of that size; StoredWindowText tries a fixed buffer and falls
 * back to WindowText.
 */
#include "platform/win32/text.h"

#include <array>

namespace korvix::win32 {

std::wstring Widen(std::string_view utf8) {
  // The system call fails on a source size of 0.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // With an explicit source size the count includes no terminating null.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring utf16(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, utf16.data(), length);
  return utf16;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int length =
      WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  // The extra place takes the null GetWindowTextW writes; the resize below drops it.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

std::wstring StoredWindowText(HWND window) {
  std::array<wchar_t, 128> buffer{};
  const int room = static_cast<int>(buffer.size());
  // At most 127 characters fit beside the null: 126 copied is a whole text, 127 may be a cut one.
  const int copied = InternalGetWindowText(window, buffer.data(), room);
  // A text that fills the buffer may go on beyond it.
  if (copied >= room - 1) return WindowText(window);
  return std::wstring(buffer.data(), static_cast<std::size_t>(copied > 0 ? copied : 0));
}

}  // namespace korvix::win32
