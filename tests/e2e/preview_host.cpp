// preview_host.exe: stands in for the display-properties window that hosts a
// screen saver's preview.
//
//   preview_host [--title T] [--pane-size W H] [--close-after SECONDS]
//                [--wait SECONDS] [--arg TEXT] [--inactive] SAVER
//
// Opens a top-level window (default title "画面のﾌﾟﾛﾊﾟﾃｨ") with a preview pane
// child, starts SAVER with "/p <pane handle>" (or with TEXT given by --arg)
// and pumps messages. In TEXT these stand for window handles: "{pane}",
// "{host}" (the top-level window), "{desktop}", "{message}" (a message-only
// window of the host), "{hidden}" (a hidden 0 x 0 window of the host),
// "{pane_wide}" (the pane plus 2^32) and "{pane_negative}" (minus the pane).
// With --inactive the host's window opens without taking the activation, so
// that only the saver could move the keyboard focus.  When the
// window receives WM_CLOSE, or --close-after has passed, it destroys its
// window (the pane and anything inside it go with it) and waits up to --wait
// seconds for the saver process to end.  It reports, one JSON object a line
// on stdout:
//   {"event":"pane","host":H,"pane":P,"pane_screen":[x,y],"pane_size":[w,h],
//    "message":M,"hidden":D}
//   {"event":"started","pid":N,"command":"..."}
//   {"event":"saver_ended","while":"hosting","ms":N,"exit_code":C}
//   {"event":"closed","saver_ended":true|false,"wait_ms":N,"exit_code":C,"killed":bool}
// A saver still running after the wait is terminated, so none is left behind.

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "json_output.h"

namespace {

using e2e::Emit;
using e2e::HandleText;
using e2e::JsonString;

struct Options {
  std::wstring title = L"画面のﾌﾟﾛﾊﾟﾃｨ";
  int pane_width = 152;
  int pane_height = 112;
  double close_after = -1;
  double wait_seconds = 5;
  std::wstring arg_template = L"/p {pane}";
  bool inactive = false;
  std::wstring saver;
};

// The host window's state, reached from its window procedure.
struct Host {
  HWND window = nullptr;
  HWND pane = nullptr;
  HWND message_only = nullptr;
  HWND hidden = nullptr;
  bool close_requested = false;
};

struct Saver {
  PROCESS_INFORMATION process = {};
  bool running = true;
};

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* host = reinterpret_cast<Host*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (host != nullptr && message == WM_CLOSE) {
    host->close_requested = true;
    return 0;
  }
  if (host != nullptr && message == WM_DESTROY) {
    host->window = nullptr;
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

std::wstring Replace(std::wstring text, const std::wstring& from, const std::wstring& to) {
  for (size_t at = text.find(from); at != std::wstring::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

Options ParseOptions(int argc, wchar_t** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    auto value = [&]() -> std::wstring {
      return i + 1 < argc ? std::wstring(argv[++i]) : std::wstring();
    };
    if (arg == L"--title") {
      options.title = value();
    } else if (arg == L"--pane-size") {
      options.pane_width = _wtoi(value().c_str());
      options.pane_height = _wtoi(value().c_str());
    } else if (arg == L"--close-after") {
      options.close_after = _wtof(value().c_str());
    } else if (arg == L"--wait") {
      options.wait_seconds = _wtof(value().c_str());
    } else if (arg == L"--arg") {
      options.arg_template = value();
    } else if (arg == L"--inactive") {
      options.inactive = true;
    } else {
      options.saver = arg;
    }
  }
  return options;
}

void CreateHost(const Options& options, Host& host) {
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
  host.window = CreateWindowExW(
      options.inactive ? WS_EX_NOACTIVATE : 0, host_class.lpszClassName, options.title.c_str(),
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 100, 100,
      options.pane_width + 2 * pane_x, options.pane_height + 2 * pane_y + 40, nullptr, nullptr,
      instance, &host);
  host.pane = CreateWindowExW(
      0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_BLACKRECT | WS_CLIPCHILDREN, pane_x, pane_y,
      options.pane_width, options.pane_height, host.window, nullptr, instance, nullptr);
  ShowWindow(host.window, options.inactive ? SW_SHOWNA : SW_SHOW);
  host.message_only = CreateWindowExW(0, L"STATIC", L"message-only", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                      nullptr, instance, nullptr);
  host.hidden = CreateWindowExW(0, L"STATIC", L"hidden", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                instance, nullptr);
}

void ReportPane(const Host& host) {
  POINT origin = {0, 0};
  ClientToScreen(host.pane, &origin);
  RECT pane_rect = {};
  GetClientRect(host.pane, &pane_rect);
  Emit("{\"event\":\"pane\",\"host\":" + HandleText(host.window) +
       ",\"pane\":" + HandleText(host.pane) + ",\"pane_screen\":[" + std::to_string(origin.x) +
       "," + std::to_string(origin.y) + "],\"pane_size\":[" + std::to_string(pane_rect.right) +
       "," + std::to_string(pane_rect.bottom) + "],\"message\":" + HandleText(host.message_only) +
       ",\"hidden\":" + HandleText(host.hidden) + "}");
}

std::wstring Number(HWND window) {
  return std::to_wstring(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)));
}

bool StartSaver(const Options& options, const Host& host, Saver& saver) {
  const auto pane = static_cast<long long>(reinterpret_cast<uintptr_t>(host.pane));
  std::wstring arguments = options.arg_template;
  arguments = Replace(arguments, L"{pane_wide}", std::to_wstring(pane + (1LL << 32)));
  arguments = Replace(arguments, L"{pane_negative}", std::to_wstring(-pane));
  arguments = Replace(arguments, L"{pane}", Number(host.pane));
  arguments = Replace(arguments, L"{host}", Number(host.window));
  arguments = Replace(arguments, L"{desktop}", Number(GetDesktopWindow()));
  arguments = Replace(arguments, L"{message}", Number(host.message_only));
  arguments = Replace(arguments, L"{hidden}", Number(host.hidden));
  std::wstring command = L"\"" + options.saver + L"\" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &saver.process)) {
    Emit("{\"event\":\"error\",\"reason\":\"CreateProcess failed\",\"code\":" +
         std::to_string(GetLastError()) + "}");
    return false;
  }
  CloseHandle(saver.process.hThread);
  Emit("{\"event\":\"started\",\"pid\":" + std::to_string(saver.process.dwProcessId) +
       ",\"command\":" + JsonString(command) + "}");
  return true;
}

void PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Hosts the preview until asked to close, noting when the saver ends by itself.
void HostUntilClosed(const Options& options, const Host& host, Saver& saver) {
  const ULONGLONG started = GetTickCount64();
  while (!host.close_requested) {
    if (options.close_after >= 0 &&
        GetTickCount64() - started >= static_cast<ULONGLONG>(options.close_after * 1000)) {
      return;
    }
    const DWORD woke = MsgWaitForMultipleObjects(saver.running ? 1 : 0, &saver.process.hProcess,
                                                 FALSE, 50, QS_ALLINPUT);
    if (saver.running && woke == WAIT_OBJECT_0) {
      saver.running = false;
      DWORD code = 0;
      GetExitCodeProcess(saver.process.hProcess, &code);
      Emit("{\"event\":\"saver_ended\",\"while\":\"hosting\",\"ms\":" +
           std::to_string(GetTickCount64() - started) + ",\"exit_code\":" + std::to_string(code) +
           "}");
    }
    PumpMessages();
  }
}

// Destroys the host window, as the system's window does when it closes, and
// waits for the saver to follow; a saver still running is terminated.
void CloseAndReport(const Options& options, Host& host, Saver& saver) {
  if (host.window) DestroyWindow(host.window);
  const ULONGLONG closed = GetTickCount64();
  bool ended = !saver.running;
  // Keep pumping while waiting: the saver's child window lived in our pane,
  // and its destruction is carried out through messages.
  while (!ended &&
         GetTickCount64() - closed < static_cast<ULONGLONG>(options.wait_seconds * 1000)) {
    if (MsgWaitForMultipleObjects(1, &saver.process.hProcess, FALSE, 20, QS_ALLINPUT) ==
        WAIT_OBJECT_0) {
      ended = true;
    }
    PumpMessages();
  }
  const ULONGLONG waited = GetTickCount64() - closed;
  bool killed = false;
  if (!ended) {
    killed = TerminateProcess(saver.process.hProcess, 1) != 0;
    WaitForSingleObject(saver.process.hProcess, 2000);
  }
  DWORD code = 0;
  GetExitCodeProcess(saver.process.hProcess, &code);
  CloseHandle(saver.process.hProcess);
  Emit(std::string("{\"event\":\"closed\",\"saver_ended\":") + e2e::Bool(ended) +
       ",\"wait_ms\":" + std::to_string(saver.running ? waited : 0) +
       ",\"exit_code\":" + std::to_string(code) + ",\"killed\":" + e2e::Bool(killed) + "}");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const Options options = ParseOptions(argc, argv);
  if (options.saver.empty()) {
    Emit("{\"event\":\"error\",\"reason\":\"no saver given\"}");
    return 2;
  }
  Host host;
  CreateHost(options, host);
  ReportPane(host);
  Saver saver;
  if (!StartSaver(options, host, saver)) {
    DestroyWindow(host.window);
    return 3;
  }
  HostUntilClosed(options, host, saver);
  CloseAndReport(options, host, saver);
  return 0;
}
