// launch.exe: starts a program with an exact command line, as a screen-saver
// host or a hostile user would, where `wine PROGRAM ARGS` would quote.
//
//   launch [--count N] [--wait MS] PROGRAM COMMAND_FILE
//
// COMMAND_FILE holds the whole command line, program name included, as
// UTF-16LE without a byte-order mark, so any text (blanks, tabs, lone
// surrogates, any length) reaches the program unchanged. PROGRAM is the
// file that runs. The program is started N times back to back (default 1),
// with no wait between the CreateProcess calls; then each is waited for up
// to MS milliseconds (default 0). Processes still running are left running.
// One JSON object a line on stdout:
//   {"event":"launched","index":i,"ok":true,"pid":N} (or "ok":false,"code":E)
//   {"event":"result","index":i,"ended":bool,"exit_code":C}

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "json_output.h"

namespace {

using e2e::Bool;
using e2e::Emit;

std::wstring ReadCommandFile(const std::wstring& path) {
  std::wstring text;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return text;
  LARGE_INTEGER size = {};
  GetFileSizeEx(file, &size);
  text.resize(static_cast<std::size_t>(size.QuadPart) / sizeof(wchar_t));
  DWORD read = 0;
  ReadFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
  CloseHandle(file);
  text.resize(read / sizeof(wchar_t));
  return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int count = 1;
  DWORD wait_ms = 0;
  std::vector<std::wstring> positional;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--count" && i + 1 < argc) {
      count = _wtoi(argv[++i]);
    } else if (arg == L"--wait" && i + 1 < argc) {
      wait_ms = static_cast<DWORD>(_wtoi(argv[++i]));
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2 || count < 1) {
    Emit("{\"event\":\"error\",\"reason\":\"usage: launch [--count N] [--wait MS] PROGRAM FILE\"}");
    return 2;
  }
  const std::wstring command = ReadCommandFile(positional[1]);
  std::vector<PROCESS_INFORMATION> started;
  std::vector<int> indexes;
  for (int i = 0; i < count; ++i) {
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(positional[0].c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
      Emit("{\"event\":\"launched\",\"index\":" + std::to_string(i) +
           ",\"ok\":false,\"code\":" + std::to_string(GetLastError()) + "}");
      continue;
    }
    CloseHandle(process.hThread);
    started.push_back(process);
    indexes.push_back(i);
    Emit("{\"event\":\"launched\",\"index\":" + std::to_string(i) +
         ",\"ok\":true,\"pid\":" + std::to_string(process.dwProcessId) + "}");
  }
  const ULONGLONG begun = GetTickCount64();
  for (std::size_t k = 0; k < started.size(); ++k) {
    const ULONGLONG spent = GetTickCount64() - begun;
    const DWORD left = spent >= wait_ms ? 0 : static_cast<DWORD>(wait_ms - spent);
    const bool ended = WaitForSingleObject(started[k].hProcess, left) == WAIT_OBJECT_0;
    DWORD code = 0;
    GetExitCodeProcess(started[k].hProcess, &code);
    CloseHandle(started[k].hProcess);
    Emit("{\"event\":\"result\",\"index\":" + std::to_string(indexes[k]) +
         ",\"ended\":" + Bool(ended) + ",\"exit_code\":" + std::to_string(code) + "}");
  }
  return 0;
}
