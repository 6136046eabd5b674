// preview_host.exe: stands in for the display-properties window that hosts a
// screen saver's preview.
//
//   preview_host [--title T] [--pane-size W H] [--close-after SECONDS]
//                [--wait SECONDS] [--arg TEXT] SAVER
//
// Opens a top-level window (default title "画面のﾌﾟﾛﾊﾟﾃｨ") with a preview pane
// child, starts SAVER with "/p <pane handle>" (or with TEXT given by --arg,
// in which "{pane}" stands for the pane handle) and pumps messages.  When the
// window receives WM_CLOSE, or --close-after has passed, it destroys its
// window (the pane and anything inside it go with it) and waits up to --wait
// seconds for the saver process to end.  It reports, one JSON object a line
// on stdout:
//   {"event":"pane","host":H,"pane":P,"pane_screen":[x,y],"pane_size":[w,h]}
//   {"event":"started","pid":N,"command":"..."}
//   {"event":"saver_ended","while":"hosting","ms":N,"exit_code":C}
//   {"event":"closed","saver_ended":true|false,"wait_ms":N,"exit_code":C,"killed":bool}
// A saver still running after the wait is terminated, so none is left behind.

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

HWND g_host = nullptr;
bool g_close_requested = false;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                 nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                      nullptr);
  return out;
}

std::string JsonString(const std::wstring& text) {
  std::string out = "\"";
  for (char ch : Utf8(text)) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

void Emit(const std::string& line) {
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CLOSE:
      g_close_requested = true;
      return 0;
    case WM_DESTROY:
      g_host = nullptr;
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

std::wstring Replace(std::wstring text, const std::wstring& from, const std::wstring& to) {
  for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring title = L"画面のﾌﾟﾛﾊﾟﾃｨ";
  int pane_width = 152;
  int pane_height = 112;
  double close_after = -1;
  double wait_seconds = 5;
  std::wstring arg_template = L"/p {pane}";
  std::wstring saver;
  for (int i = 1; i < argc; ++i) {
    std::wstring arg = argv[i];
    auto value = [&]() -> std::wstring { return i + 1 < argc ? std::wstring(argv[++i]) : std::wstring(); };
    if (arg == L"--title") {
      title = value();
    } else if (arg == L"--pane-size") {
      pane_width = _wtoi(value().c_str());
      pane_height = _wtoi(value().c_str());
    } else if (arg == L"--close-after") {
      close_after = _wtof(value().c_str());
    } else if (arg == L"--wait") {
      wait_seconds = _wtof(value().c_str());
    } else if (arg == L"--arg") {
      arg_template = value();
    } else {
      saver = arg;
    }
  }
  if (saver.empty()) {
    Emit("{\"event\":\"error\",\"reason\":\"no saver given\"}");
    return 2;
  }

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW host_class = {};
  host_class.lpfnWndProc = HostProc;
  host_class.hInstance = instance;
  host_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  host_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  host_class.lpszClassName = L"KorvixTestPreviewHost";
  RegisterClassW(&host_class);

  const int pane_x = 40;
  const int pane_y = 30;
  g_host = CreateWindowExW(0, host_class.lpszClassName, title.c_str(),
                           WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_VISIBLE, 100, 100,
                           pane_width + 2 * pane_x, pane_height + 2 * pane_y + 40, nullptr, nullptr, instance,
                           nullptr);
  HWND pane = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT | WS_CLIPCHILDREN, pane_x,
                              pane_y, pane_width, pane_height, g_host, nullptr, instance, nullptr);
  POINT origin = {0, 0};
  ClientToScreen(pane, &origin);
  RECT pane_rect = {};
  GetClientRect(pane, &pane_rect);
  std::wstring pane_text = std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pane)));
  Emit("{\"event\":\"pane\",\"host\":" +
       std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(g_host))) +
       ",\"pane\":" + Utf8(pane_text) + ",\"pane_screen\":[" + std::to_string(origin.x) + "," +
       std::to_string(origin.y) + "],\"pane_size\":[" + std::to_string(pane_rect.right) + "," +
       std::to_string(pane_rect.bottom) + "]}");

  std::wstring command = L"\"" + saver + L"\" " + Replace(arg_template, L"{pane}", pane_text);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    Emit("{\"event\":\"error\",\"reason\":\"CreateProcess failed\",\"code\":" + std::to_string(GetLastError()) +
         "}");
    DestroyWindow(g_host);
    return 3;
  }
  CloseHandle(process.hThread);
  Emit("{\"event\":\"started\",\"pid\":" + std::to_string(process.dwProcessId) +
       ",\"command\":" + JsonString(command) + "}");

  const ULONGLONG started = GetTickCount64();
  bool saver_running = true;
  while (!g_close_requested) {
    if (close_after >= 0 && GetTickCount64() - started >= static_cast<ULONGLONG>(close_after * 1000)) break;
    DWORD woke = MsgWaitForMultipleObjects(saver_running ? 1 : 0, &process.hProcess, FALSE, 50, QS_ALLINPUT);
    if (saver_running && woke == WAIT_OBJECT_0) {
      saver_running = false;
      DWORD code = 0;
      GetExitCodeProcess(process.hProcess, &code);
      Emit("{\"event\":\"saver_ended\",\"while\":\"hosting\",\"ms\":" +
           std::to_string(GetTickCount64() - started) + ",\"exit_code\":" + std::to_string(code) + "}");
    }
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  if (g_host) DestroyWindow(g_host);
  const ULONGLONG closed = GetTickCount64();
  bool ended = !saver_running;
  // Keep pumping while waiting: the saver's child window lived in our pane,
  // and its destruction is carried out through messages.
  while (!ended && GetTickCount64() - closed < static_cast<ULONGLONG>(wait_seconds * 1000)) {
    DWORD woke = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 20, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) ended = true;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  const ULONGLONG waited = GetTickCount64() - closed;
  bool killed = false;
  if (!ended) {
    killed = TerminateProcess(process.hProcess, 1) != 0;
    WaitForSingleObject(process.hProcess, 2000);
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  Emit(std::string("{\"event\":\"closed\",\"saver_ended\":") + (ended ? "true" : "false") +
       ",\"wait_ms\":" + std::to_string(saver_running ? waited : 0) + ",\"exit_code\":" + std::to_string(code) +
       ",\"killed\":" + (killed ? "true" : "false") + "}");
  return 0;
}
