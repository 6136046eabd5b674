// The benchmark's hands inside Wine.
//
//   wine_helper hold
//       Keeps a hidden top-level window open until it is killed, so that
//       Wine's desktop process is up before a measured program starts.
//   wine_helper close CLASS
//       Waits for a top-level window of that class, posts WM_CLOSE to it and
//       prints, as JSON, the milliseconds until its process has ended.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr wchar_t kHolderClass[] = L"KorvixBenchHolder";
constexpr DWORD kFindTimeoutMs = 20000;
constexpr DWORD kExitTimeoutMs = 10000;

int Hold(HINSTANCE instance) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &DefWindowProcW;
  window_class.hInstance = instance;
  window_class.lpszClassName = kHolderClass;
  RegisterClassExW(&window_class);
  HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, kHolderClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr,
                                nullptr, instance, nullptr);
  std::printf("{\"holding\":%s}\n", window != nullptr ? "true" : "false");
  std::fflush(stdout);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

double Milliseconds(LONGLONG ticks) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

LONGLONG Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

int Close(const wchar_t* window_class) {
  const DWORD give_up = GetTickCount() + kFindTimeoutMs;
  HWND window = nullptr;
  while ((window = FindWindowW(window_class, nullptr)) == nullptr && GetTickCount() < give_up) {
    Sleep(10);
  }
  DWORD process_id = 0;
  if (window != nullptr) GetWindowThreadProcessId(window, &process_id);
  HANDLE process = process_id != 0 ? OpenProcess(SYNCHRONIZE, FALSE, process_id) : nullptr;
  if (process == nullptr) {
    std::printf("{\"error\":\"no window of that class\"}\n");
    return 1;
  }
  const LONGLONG posted = Now();
  PostMessageW(window, WM_CLOSE, 0, 0);
  const bool ended = WaitForSingleObject(process, kExitTimeoutMs) == WAIT_OBJECT_0;
  const double ms = Milliseconds(Now() - posted);
  CloseHandle(process);
  std::printf("{\"ended\":%s,\"close_ms\":%.2f}\n", ended ? "true" : "false", ms);
  return ended ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 2 && std::wcscmp(argv[1], L"hold") == 0) return Hold(GetModuleHandleW(nullptr));
  if (argc >= 3 && std::wcscmp(argv[1], L"close") == 0) return Close(argv[2]);
  std::printf("{\"error\":\"usage: wine_helper hold | close CLASS\"}\n");
  return 2;
}
