// Text and JSON output shared by the end-to-end helper programs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "json_string.h"

namespace e2e {

inline std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

inline std::string JsonString(const std::wstring& text) { return JsonString(Utf8(text)); }

inline std::string HandleText(HWND window) {
  return std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
}

inline std::string Bool(bool value) { return value ? "true" : "false"; }

// One line on stdout, unbuffered, so the harness sees it at once.
inline void Emit(const std::string& text) {
  const std::string line = text + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
}

}  // namespace e2e
