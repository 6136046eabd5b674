// probe.exe: looks at the windows of a running desktop and pokes them.
//
// Every answer is one JSON document (UTF-8) on stdout, so that the Python
// harness can read it.  Commands:
//
//   probe list [--children] [--title T] [--pid N] [--visible]
//       Top-level windows, optionally filtered, optionally with their
//       whole child tree (list-box rows included).
//   probe tree --hwnd H
//       One window (top-level or child) and its child tree.
//   probe find --title T
//       Handles of the top-level windows whose title is exactly T.
//   probe close (--hwnd H | --title T) [--syscommand] [--seconds S]
//       Posts WM_CLOSE, or WM_SYSCOMMAND SC_CLOSE with --syscommand; with
//       --seconds, waits up to S seconds for the window's process to end
//       and says how many milliseconds that took.
//   probe flood --hwnd H --kind K --seconds S
//       For S seconds, as fast as it can, from this process: repaints of the
//       window (K invalidate, InvalidateRect), or posted WM_TIMER (timer),
//       WM_SETTINGCHANGE (setting) or WM_MOUSEMOVE at the pointer's present
//       place (mousemove). Says how many it made.
//   probe repaint --hwnd H --seconds S
//       Invalidates the window once and waits up to S seconds for its
//       process to repaint it (its update region empty again); says whether
//       and after how many milliseconds.
//   probe click (--hwnd H | --title T) --button TEXT
//       Sends BM_CLICK to the first descendant button whose text is TEXT.
//   probe cursor
//       The cursor position and whether the cursor is showing.
//   probe version --file PATH
//       The file's VERSIONINFO: its fixed file and product versions and the
//       strings of its first translation.
//   probe registry --key ROOT\PATH --value NAME
//       One value of the 64-bit registry view (ROOT is HKLM or HKCU):
//       whether the key and the value exist, and its text or number.
//   probe hold-mark --seconds S
//       Holds the named mutex a full-screen saver marks itself with for S
//       seconds, as a full-screen start that has not set its caption yet.
//   probe mark
//       Whether that mutex exists, held by anyone.
//   probe resources --pid N
//       The process's kernel handle count, its GDI objects counted in its
//       GDI handle table, and what GetGuiResources says (0 under Wine).
//   probe monitors
//       SM_CMONITORS, the virtual screen and each monitor's rectangle.
//   probe displaychange --hwnd H
//       Sends WM_DISPLAYCHANGE with the screen's present size, as the system
//       does after a display change.
//
// Window handles are printed and read as decimal numbers.

#include <windows.h>

#include "json_output.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

using e2e::Bool;
using e2e::Emit;

// The saver's own name for the mutex that marks a full-screen start.
constexpr wchar_t kFullScreenMark[] = L"Local\\KorvixFullScreenSaver";
using e2e::HandleText;
using e2e::JsonString;

std::wstring ClassOf(HWND window) {
  wchar_t buffer[256] = {};
  GetClassNameW(window, buffer, 256);
  return buffer;
}

// Reads a window's text through WM_GETTEXT with a timeout, so a hung owner
// cannot hang the probe.  Works across processes (the system copies it).
std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length)) {
    wchar_t buffer[1024] = {};
    GetWindowTextW(window, buffer, 1024);
    return buffer;
  }
  std::vector<wchar_t> buffer(length + 2, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()),
                      SMTO_ABORTIFHUNG, 1000, &copied);
  return std::wstring(buffer.data());
}

std::string RectJson(const RECT& rect) {
  return "[" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
         std::to_string(rect.right) + "," + std::to_string(rect.bottom) + "]";
}

std::string StyleJson(LONG_PTR style, LONG_PTR exstyle) {
  std::string out = "{";
  auto add = [&out](const char* name, bool value) {
    if (out.size() > 1) out += ",";
    out += "\"";
    out += name;
    out += "\":" + Bool(value);
  };
  add("child", style & WS_CHILD);
  add("popup", style & WS_POPUP);
  add("caption", (style & WS_CAPTION) == WS_CAPTION);
  add("border", style & WS_BORDER);
  add("dlgframe", style & WS_DLGFRAME);
  add("thickframe", style & WS_THICKFRAME);
  add("sysmenu", style & WS_SYSMENU);
  add("minimizebox", style & WS_MINIMIZEBOX);
  add("maximizebox", style & WS_MAXIMIZEBOX);
  add("disabled", style & WS_DISABLED);
  add("topmost", exstyle & WS_EX_TOPMOST);
  add("appwindow", exstyle & WS_EX_APPWINDOW);
  add("toolwindow", exstyle & WS_EX_TOOLWINDOW);
  add("dlgmodalframe", exstyle & WS_EX_DLGMODALFRAME);
  out += "}";
  return out;
}

std::string FontJson(HWND window) {
  DWORD_PTR font = 0;
  if (!SendMessageTimeoutW(window, WM_GETFONT, 0, 0, SMTO_ABORTIFHUNG, 1000, &font) || font == 0) {
    return "null";
  }
  LOGFONTW logfont = {};
  if (GetObjectW(reinterpret_cast<HFONT>(font), sizeof logfont, &logfont) == 0) {
    return "{\"readable\":false}";
  }
  return "{\"readable\":true,\"face\":" + JsonString(logfont.lfFaceName) +
         ",\"height\":" + std::to_string(logfont.lfHeight) +
         ",\"weight\":" + std::to_string(logfont.lfWeight) +
         ",\"charset\":" + std::to_string(logfont.lfCharSet) + "}";
}

bool IsListBox(const std::wstring& cls) {
  return _wcsicmp(cls.c_str(), L"ListBox") == 0 || _wcsicmp(cls.c_str(), L"ComboLBox") == 0;
}

// LB_GETTEXT has no buffer size: the row may change between LB_GETTEXTLEN
// and the read. The buffer is far larger than any row the saver writes, a
// row longer than the cap is not read at all, and a read whose length does
// not match the lengths around it is tried again.
constexpr std::size_t kRowCap = 4096;
constexpr std::size_t kRowBuffer = 16 * kRowCap;
constexpr int kRowTries = 5;

LRESULT RowLength(HWND window, DWORD_PTR row) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, LB_GETTEXTLEN, row, 0, SMTO_ABORTIFHUNG, 1000, &length)) {
    return LB_ERR;
  }
  return static_cast<LRESULT>(length);
}

std::wstring ListRow(HWND window, DWORD_PTR row, std::vector<wchar_t>& buffer) {
  for (int attempt = 0; attempt < kRowTries; ++attempt) {
    const LRESULT before = RowLength(window, row);
    if (before < 0 || static_cast<std::size_t>(before) > kRowCap) return {};
    std::fill(buffer.begin(), buffer.end(), L'\0');
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(window, LB_GETTEXT, row, reinterpret_cast<LPARAM>(buffer.data()),
                        SMTO_ABORTIFHUNG, 1000, &copied);
    const LRESULT after = RowLength(window, row);
    if (static_cast<LRESULT>(copied) == before && after == before) {
      return std::wstring(buffer.data(), static_cast<std::size_t>(before));
    }
  }
  return {};
}

std::string ListRowsJson(HWND window) {
  DWORD_PTR count = 0;
  if (!SendMessageTimeoutW(window, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 1000, &count))
    return "null";
  if (static_cast<LRESULT>(count) < 0) return "null";
  std::vector<wchar_t> buffer(kRowBuffer + 1, L'\0');
  std::string out = "[";
  for (DWORD_PTR row = 0; row < count; ++row) {
    if (row) out += ",";
    out += JsonString(ListRow(window, row, buffer));
  }
  out += "]";
  return out;
}

// BM_GETCHECK: 0 unchecked (and every push button), 1 checked, 2 indeterminate.
std::string CheckStateJson(HWND button) {
  DWORD_PTR state = 0;
  if (!SendMessageTimeoutW(button, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 1000, &state))
    return "null";
  return std::to_string(state);
}

std::string ChildJson(HWND child, HWND parent);

std::string ChildrenJson(HWND window) {
  std::string out = "[";
  bool first = true;
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!first) out += ",";
    first = false;
    out += ChildJson(child, window);
  }
  out += "]";
  return out;
}

std::string CommonJson(HWND window) {
  std::wstring cls = ClassOf(window);
  LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  LONG_PTR exstyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  RECT window_rect = {};
  GetWindowRect(window, &window_rect);
  RECT client = {};
  GetClientRect(window, &client);
  DWORD pid = 0;
  DWORD tid = GetWindowThreadProcessId(window, &pid);
  std::string out = "\"hwnd\":" + HandleText(window);
  out += ",\"class\":" + JsonString(cls);
  out += ",\"text\":" + JsonString(TextOf(window));
  out += ",\"rect\":" + RectJson(window_rect);
  out += ",\"client\":[" + std::to_string(client.right - client.left) + "," +
         std::to_string(client.bottom - client.top) + "]";
  POINT origin = {0, 0};
  ClientToScreen(window, &origin);
  out += ",\"client_origin\":[" + std::to_string(origin.x) + "," + std::to_string(origin.y) + "]";
  out += ",\"visible\":" + Bool(IsWindowVisible(window));
  out += ",\"enabled\":" + Bool(IsWindowEnabled(window));
  out += ",\"style\":" + std::to_string(static_cast<unsigned long>(style));
  out += ",\"exstyle\":" + std::to_string(static_cast<unsigned long>(exstyle));
  out += ",\"flags\":" + StyleJson(style, exstyle);
  out += ",\"parent\":" + HandleText(GetAncestor(window, GA_PARENT));
  out += ",\"owner\":" + HandleText(GetWindow(window, GW_OWNER));
  out += ",\"pid\":" + std::to_string(pid);
  out += ",\"tid\":" + std::to_string(tid);
  out += ",\"font\":" + FontJson(window);
  if (IsListBox(cls)) out += ",\"rows\":" + ListRowsJson(window);
  if (_wcsicmp(cls.c_str(), L"Button") == 0) out += ",\"checked\":" + CheckStateJson(window);
  return out;
}

std::string ChildJson(HWND child, HWND parent) {
  RECT rect = {};
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  std::string out = "{" + CommonJson(child);
  out += ",\"pos\":" + RectJson(rect);
  out += ",\"children\":" + ChildrenJson(child);
  out += "}";
  return out;
}

std::string WindowJson(HWND window, bool with_children) {
  std::string out = "{" + CommonJson(window);
  out += ",\"title\":" + JsonString(TextOf(window));
  if (with_children) out += ",\"children\":" + ChildrenJson(window);
  out += "}";
  return out;
}

struct Options {
  std::wstring command;
  std::wstring file;
  std::wstring key;
  std::wstring value_name;
  std::wstring title;
  bool has_title = false;
  HWND hwnd = nullptr;
  DWORD pid = 0;
  bool children = false;
  bool visible_only = false;
  bool syscommand = false;
  std::wstring button;
  std::wstring kind;
  DWORD seconds = 0;
};

std::vector<HWND> TopLevelWindows() {
  std::vector<HWND> windows;
  EnumWindows(
      [](HWND window, LPARAM param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}

// "[a,b,...]" of each window's JSON.
template <typename ToJson>
std::string JsonArray(const std::vector<HWND>& windows, ToJson to_json) {
  std::string out = "[";
  for (std::size_t i = 0; i < windows.size(); ++i) out += (i > 0 ? "," : "") + to_json(windows[i]);
  return out + "]";
}

std::vector<HWND> Matching(const Options& options) {
  std::vector<HWND> found;
  for (HWND window : TopLevelWindows()) {
    if (options.has_title && TextOf(window) != options.title) continue;
    if (options.pid) {
      DWORD pid = 0;
      GetWindowThreadProcessId(window, &pid);
      if (pid != options.pid) continue;
    }
    if (options.visible_only && !IsWindowVisible(window)) continue;
    found.push_back(window);
  }
  return found;
}

HWND Target(const Options& options) {
  if (options.hwnd) return options.hwnd;
  if (options.has_title) {
    std::vector<HWND> found = Matching(options);
    if (!found.empty()) return found.front();
  }
  return nullptr;
}

HWND FindButton(HWND window, const std::wstring& text) {
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (_wcsicmp(ClassOf(child).c_str(), L"Button") == 0 && TextOf(child) == text) return child;
    if (HWND deeper = FindButton(child, text)) return deeper;
  }
  return nullptr;
}

std::string VersionNumbersJson(DWORD high, DWORD low) {
  return "[" + std::to_string(HIWORD(high)) + "," + std::to_string(LOWORD(high)) + "," +
         std::to_string(HIWORD(low)) + "," + std::to_string(LOWORD(low)) + "]";
}

// The answer of "probe version": {"ok":false} when the file has no readable
// VERSIONINFO.
std::string VersionJson(const std::wstring& file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return "{\"ok\":false}";
  std::vector<unsigned char> data(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return "{\"ok\":false}";
  void* block = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(data.data(), L"\\", &block, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
    return "{\"ok\":false}";
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(block);
  std::string out = "{\"ok\":true,\"file_version\":" +
                    VersionNumbersJson(fixed->dwFileVersionMS, fixed->dwFileVersionLS) +
                    ",\"product_version\":" +
                    VersionNumbersJson(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
  std::string strings = "{";
  if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &block, &length) && length >= 4) {
    const auto* translation = static_cast<const WORD*>(block);
    wchar_t prefix[64] = {};
    swprintf(prefix, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    for (const wchar_t* name :
         {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
          L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
      if (!VerQueryValueW(data.data(), (std::wstring(prefix) + name).c_str(), &block, &length)) {
        continue;
      }
      if (strings.size() > 1) strings += ",";
      strings += JsonString(name) + ":" + JsonString(static_cast<const wchar_t*>(block));
    }
  }
  return out + ",\"strings\":" + strings + "}}";
}

// The answer of "probe registry".
std::string RegistryJson(const std::wstring& key, const std::wstring& name) {
  const size_t slash = key.find(L'\\');
  const std::wstring root = key.substr(0, slash);
  const std::wstring path = slash == std::wstring::npos ? L"" : key.substr(slash + 1);
  HKEY root_key = root == L"HKLM"   ? HKEY_LOCAL_MACHINE
                  : root == L"HKCU" ? HKEY_CURRENT_USER
                                    : nullptr;
  if (!root_key) return "{\"error\":\"unknown root\"}";
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root_key, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened) !=
      ERROR_SUCCESS) {
    return "{\"key\":false,\"exists\":false}";
  }
  DWORD type = 0;
  DWORD size = 0;
  std::string out = "{\"key\":true,\"exists\":false}";
  if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::vector<unsigned char> data(size + sizeof(wchar_t), 0);
    RegQueryValueExW(opened, name.c_str(), nullptr, &type, data.data(), &size);
    std::string value = "null";
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      value = JsonString(reinterpret_cast<const wchar_t*>(data.data()));
    } else if (type == REG_DWORD && size >= sizeof(DWORD)) {
      value = std::to_string(*reinterpret_cast<const DWORD*>(data.data()));
    }
    out = "{\"key\":true,\"exists\":true,\"type\":" + std::to_string(type) + ",\"value\":" + value +
          "}";
  }
  RegCloseKey(opened);
  return out;
}

std::string MonitorsJson() {
  std::vector<std::string> monitors;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM found) -> BOOL {
        MONITORINFO info = {};
        info.cbSize = sizeof info;
        if (!GetMonitorInfoW(monitor, &info)) return TRUE;
        reinterpret_cast<std::vector<std::string>*>(found)->push_back(
            "{\"rect\":" + RectJson(info.rcMonitor) +
            ",\"primary\":" + Bool(info.dwFlags & MONITORINFOF_PRIMARY) + "}");
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&monitors));
  std::string list = "[";
  for (std::size_t i = 0; i < monitors.size(); ++i) list += (i > 0 ? "," : "") + monitors[i];
  const RECT virtual_screen = {
      GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
      GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
      GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  return "{\"count\":" + std::to_string(GetSystemMetrics(SM_CMONITORS)) +
         ",\"virtual\":" + RectJson(virtual_screen) + ",\"monitors\":" + list + "]}";
}

LONGLONG PerformanceCount() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

double MillisecondsSince(LONGLONG start) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(PerformanceCount() - start) * 1000.0 /
         static_cast<double>(frequency.QuadPart);
}

int Close(HWND window, bool syscommand, DWORD wait_seconds) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE process = wait_seconds > 0 ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
  const LONGLONG posted = PerformanceCount();
  BOOL sent = syscommand ? PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0)
                         : PostMessageW(window, WM_CLOSE, 0, 0);
  std::string out = "{\"sent\":" + Bool(sent) + ",\"hwnd\":" + HandleText(window);
  if (process != nullptr) {
    const bool ended = WaitForSingleObject(process, wait_seconds * 1000) == WAIT_OBJECT_0;
    out +=
        ",\"ended\":" + Bool(ended) + ",\"close_ms\":" + std::to_string(MillisecondsSince(posted));
    CloseHandle(process);
  }
  Emit(out + "}");
  return sent ? 0 : 1;
}

// One message of the flood; false when the window is gone.
bool FloodOnce(HWND window, const std::wstring& kind, LPARAM pointer) {
  if (kind == L"invalidate") return InvalidateRect(window, nullptr, TRUE) != FALSE;
  if (kind == L"timer") return PostMessageW(window, WM_TIMER, 1, 0) != FALSE || IsWindow(window);
  if (kind == L"setting") {
    return PostMessageW(window, WM_SETTINGCHANGE, 0, 0) != FALSE || IsWindow(window);
  }
  return PostMessageW(window, WM_MOUSEMOVE, 0, pointer) != FALSE || IsWindow(window);
}

// A full queue refuses a post; the flood goes on while the window lives.
int Flood(HWND window, const std::wstring& kind, DWORD seconds) {
  if (kind != L"invalidate" && kind != L"timer" && kind != L"setting" && kind != L"mousemove") {
    Emit("{\"sent\":0,\"reason\":\"unknown kind\"}");
    return 2;
  }
  POINT place = {};
  GetCursorPos(&place);
  ScreenToClient(window, &place);
  const LPARAM pointer = MAKELPARAM(place.x, place.y);
  const LONGLONG start = PerformanceCount();
  std::uint64_t sent = 0;
  while (MillisecondsSince(start) < seconds * 1000.0 && FloodOnce(window, kind, pointer)) ++sent;
  const double took = MillisecondsSince(start);
  Emit("{\"sent\":" + std::to_string(sent) +
       ",\"per_second\":" + std::to_string(took > 0 ? sent * 1000.0 / took : 0.0) + "}");
  return 0;
}

// Another process's window is repainted when the system no longer holds
// an update region for it.
int AwaitRepaint(HWND window, DWORD seconds) {
  constexpr DWORD kLookEveryMs = 5;
  const bool asked = InvalidateRect(window, nullptr, TRUE) != FALSE;
  const LONGLONG start = PerformanceCount();
  bool repainted = false;
  while (asked && !repainted && MillisecondsSince(start) < seconds * 1000.0 && IsWindow(window)) {
    repainted = GetUpdateRect(window, nullptr, FALSE) == FALSE;
    if (!repainted) Sleep(kLookEveryMs);
  }
  Emit("{\"asked\":" + Bool(asked) + ",\"repainted\":" + Bool(repainted) +
       ",\"ms\":" + std::to_string(MillisecondsSince(start)) + "}");
  return repainted ? 0 : 1;
}

int Usage() {
  Emit(
      "{\"error\":\"usage: probe "
      "list|tree|find|close|click|cursor|version|registry|monitors|displaychange|resources|"
      "hold-mark|mark|flood|repaint [options]\"}");
  return 2;
}

// The process's GDI handle table, as its PEB points to it: one entry per
// possible handle, a non-zero type marking a live object. Null when it
// cannot be read.
struct GdiHandleEntry {
  std::uint64_t object;
  std::uint32_t owner;
  std::uint16_t unique;
  std::uint8_t type;
  std::uint8_t flags;
  std::uint64_t user_pointer;
};
constexpr std::size_t kGdiHandleEntries = 0x10000;
constexpr std::size_t kPebGdiSharedHandleTable = 0xF8;  // 64-bit PEB

struct ProcessBasics {
  LONG_PTR exit_status;
  std::uintptr_t peb;
  ULONG_PTR affinity;
  LONG_PTR priority;
  ULONG_PTR pid;
  ULONG_PTR parent_pid;
};
using QueryInformationProcess = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);

std::string GdiTableCount(HANDLE process) {
  const auto query = reinterpret_cast<QueryInformationProcess>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  ProcessBasics basics = {};
  if (query == nullptr || query(process, 0, &basics, sizeof basics, nullptr) != 0) return "null";
  std::uintptr_t table = 0;
  SIZE_T read = 0;
  if (!ReadProcessMemory(process, reinterpret_cast<void*>(basics.peb + kPebGdiSharedHandleTable),
                         &table, sizeof table, &read) ||
      table == 0) {
    return "null";
  }
  std::vector<GdiHandleEntry> entries(kGdiHandleEntries);
  if (!ReadProcessMemory(process, reinterpret_cast<void*>(table), entries.data(),
                         entries.size() * sizeof(GdiHandleEntry), &read)) {
    return "null";
  }
  std::size_t live = 0;
  for (std::size_t i = 0; i < read / sizeof(GdiHandleEntry); ++i) live += entries[i].type != 0;
  return std::to_string(live);
}

// The system's handle table, for where GetProcessHandleCount answers 0
// (Wine): the entries that the process owns.
struct SystemHandleEntry {
  ULONG owner_pid;
  BYTE object_type;
  BYTE flags;
  USHORT value;
  void* object;
  ACCESS_MASK access;
};
using QuerySystemInformation = LONG(WINAPI*)(int, void*, ULONG, ULONG*);
constexpr int kSystemHandleInformation = 16;
constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);

std::string SystemTableHandles(DWORD pid) {
  const auto query = reinterpret_cast<QuerySystemInformation>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (query == nullptr) return "null";
  std::vector<unsigned char> buffer(1 << 20);
  LONG status = kInfoLengthMismatch;
  for (int tries = 0; tries < 8 && status == kInfoLengthMismatch; ++tries) {
    ULONG needed = 0;
    status =
        query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
    if (status == kInfoLengthMismatch)
      buffer.resize(std::max<std::size_t>(needed, buffer.size() * 2));
  }
  if (status != 0) return "null";
  ULONG count = 0;
  std::memcpy(&count, buffer.data(), sizeof count);
  const std::size_t first = sizeof(ULONG_PTR);  // the count, padded to the entries' alignment
  const std::size_t fits = (buffer.size() - first) / sizeof(SystemHandleEntry);
  std::size_t owned = 0;
  for (std::size_t i = 0; i < std::min<std::size_t>(count, fits); ++i) {
    SystemHandleEntry entry;
    std::memcpy(&entry, buffer.data() + first + i * sizeof entry, sizeof entry);
    owned += entry.owner_pid == pid;
  }
  return std::to_string(owned);
}

int Resources(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
  if (process == nullptr) {
    Emit("{\"ok\":false}");
    return 1;
  }
  DWORD handles = 0;
  const BOOL counted = GetProcessHandleCount(process, &handles);
  Emit("{\"ok\":true,\"handles\":" + (counted ? std::to_string(handles) : "null") +
       ",\"handle_table\":" + SystemTableHandles(pid) + ",\"gdi_table\":" + GdiTableCount(process) +
       ",\"gui_gdi\":" + std::to_string(GetGuiResources(process, GR_GDIOBJECTS)) + "}");
  CloseHandle(process);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Usage();
  Options options;
  options.command = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::wstring arg = argv[i];
    auto value = [&]() -> std::wstring {
      return i + 1 < argc ? std::wstring(argv[++i]) : std::wstring();
    };
    if (arg == L"--title") {
      options.title = value();
      options.has_title = true;
    } else if (arg == L"--hwnd") {
      options.hwnd =
          reinterpret_cast<HWND>(static_cast<uintptr_t>(_wcstoui64(value().c_str(), nullptr, 10)));
    } else if (arg == L"--pid") {
      options.pid = static_cast<DWORD>(_wcstoui64(value().c_str(), nullptr, 10));
    } else if (arg == L"--children") {
      options.children = true;
    } else if (arg == L"--visible") {
      options.visible_only = true;
    } else if (arg == L"--syscommand") {
      options.syscommand = true;
    } else if (arg == L"--kind") {
      options.kind = value();
    } else if (arg == L"--seconds") {
      options.seconds = static_cast<DWORD>(_wtoi(value().c_str()));
    } else if (arg == L"--button") {
      options.button = value();
    } else if (arg == L"--file") {
      options.file = value();
    } else if (arg == L"--key") {
      options.key = value();
    } else if (arg == L"--value") {
      options.value_name = value();
    } else {
      return Usage();
    }
  }

  if (options.command == L"list") {
    const std::string windows = JsonArray(
        Matching(options), [&](HWND window) { return WindowJson(window, options.children); });
    Emit("{\"windows\":" + windows + ",\"screen\":[" +
         std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "," +
         std::to_string(GetSystemMetrics(SM_CYSCREEN)) + "]}");
    return 0;
  }
  if (options.command == L"find") {
    Emit("{\"hwnds\":" + JsonArray(Matching(options), HandleText) + "}");
    return 0;
  }
  if (options.command == L"tree") {
    if (!options.hwnd || !IsWindow(options.hwnd)) {
      Emit("{\"exists\":false}");
      return 1;
    }
    Emit("{\"exists\":true,\"window\":" + WindowJson(options.hwnd, true) + "}");
    return 0;
  }
  if (options.command == L"close") {
    HWND window = Target(options);
    if (!window || !IsWindow(window)) {
      Emit("{\"sent\":false,\"reason\":\"no such window\"}");
      return 1;
    }
    return Close(window, options.syscommand, options.seconds);
  }
  if (options.command == L"flood") {
    if (!options.hwnd || !IsWindow(options.hwnd)) {
      Emit("{\"sent\":0,\"reason\":\"no such window\"}");
      return 1;
    }
    return Flood(options.hwnd, options.kind, options.seconds);
  }
  if (options.command == L"repaint") {
    if (!options.hwnd || !IsWindow(options.hwnd)) {
      Emit("{\"asked\":false,\"reason\":\"no such window\"}");
      return 1;
    }
    return AwaitRepaint(options.hwnd, options.seconds);
  }
  if (options.command == L"click") {
    HWND window = Target(options);
    HWND button = window ? FindButton(window, options.button) : nullptr;
    if (!button) {
      Emit("{\"sent\":false,\"reason\":\"no such button\"}");
      return 1;
    }
    // Posted, not sent: the click may end the owner's process, and the probe
    // must not wait on a window that is going away.
    BOOL sent = PostMessageW(button, BM_CLICK, 0, 0);
    Emit("{\"sent\":" + Bool(sent) + ",\"hwnd\":" + HandleText(button) + "}");
    return sent ? 0 : 1;
  }
  if (options.command == L"resources") return Resources(options.pid);
  if (options.command == L"hold-mark") {
    HANDLE mark = CreateMutexW(nullptr, TRUE, kFullScreenMark);
    const bool created = mark != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
    Emit("{\"held\":" + Bool(created) + "}");
    Sleep(options.seconds * 1000);
    if (mark != nullptr) CloseHandle(mark);
    return created ? 0 : 1;
  }
  if (options.command == L"mark") {
    HANDLE mark = OpenMutexW(SYNCHRONIZE, FALSE, kFullScreenMark);
    Emit("{\"exists\":" + Bool(mark != nullptr) + "}");
    if (mark != nullptr) CloseHandle(mark);
    return 0;
  }
  if (options.command == L"cursor") {
    CURSORINFO info = {};
    info.cbSize = sizeof info;
    BOOL ok = GetCursorInfo(&info);
    Emit("{\"ok\":" + Bool(ok) + ",\"showing\":" + Bool(info.flags & CURSOR_SHOWING) +
         ",\"pos\":[" + std::to_string(info.ptScreenPos.x) + "," +
         std::to_string(info.ptScreenPos.y) + "]}");
    return 0;
  }
  if (options.command == L"version") {
    Emit(VersionJson(options.file));
    return 0;
  }
  if (options.command == L"registry") {
    Emit(RegistryJson(options.key, options.value_name));
    return 0;
  }
  if (options.command == L"monitors") {
    Emit(MonitorsJson());
    return 0;
  }
  if (options.command == L"displaychange") {
    if (!options.hwnd || !IsWindow(options.hwnd)) {
      Emit("{\"sent\":false,\"reason\":\"no such window\"}");
      return 1;
    }
    const LPARAM size = MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    DWORD_PTR result = 0;
    const LRESULT sent = SendMessageTimeoutW(options.hwnd, WM_DISPLAYCHANGE, 32, size,
                                             SMTO_ABORTIFHUNG, 5000, &result);
    Emit("{\"sent\":" + Bool(sent != 0) + "}");
    return sent ? 0 : 1;
  }
  return Usage();
}
