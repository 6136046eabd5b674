"""What korvix.scr may touch, read from its import table: no network, no
registry writing, no file writing and no process creation beyond what the C
runtime needs for its own start-up and error reports. Names it could load
at run time (LoadLibrary, GetProcAddress) are checked in its strings."""

import re
import struct

from harness import check, e2e

NETWORK_DLLS = {"ws2_32.dll", "wsock32.dll", "mswsock.dll", "wininet.dll", "winhttp.dll", "urlmon.dll",
                "iphlpapi.dll", "dnsapi.dll", "netapi32.dll", "rasapi32.dll", "wsnmp32.dll", "mpr.dll"}
DENIED = [
    ("network", r"(WSA\w*|socket|connect|bind|listen|accept|send|sendto|recv|recvfrom|gethostbyname|getaddrinfo"
                r"|GetAddrInfo\w*|Internet\w*|Http\w*|WinHttp\w*|URLDownload\w*|URLOpen\w*)"),
    ("registry writing", r"(Reg(Set|Create|Delete|Save|Restore|Replace|Load|UnLoad|Copy|Rename|Override)\w*"
                         r"|SHSetValue\w*|SHDelete\w*|SHRegSet\w*|Write(Private)?ProfileString\w*"
                         r"|Write(Private)?ProfileSection\w*)"),
    ("file writing", r"(CreateFile\w*|OpenFile|OpenFileById|_lcreat|_lopen|_lwrite|_hwrite|WriteFile\w*"
                     r"|CopyFile\w*|MoveFile\w*|DeleteFile\w*|CreateDirectory\w*|RemoveDirectory\w*|SetFile\w*"
                     r"|ReplaceFile\w*|CreateHardLink\w*|CreateSymbolicLink\w*|SetEndOfFile"
                     r"|_?w?fopen(_s)?|_?w?freopen(_s)?|_w?open|_w?sopen(_s)?|_w?creat|_write|fwrite|fputs|fputc"
                     r"|fputws|fputwc|fprintf|fwprintf|vfprintf|vfwprintf|_?w?remove|_w?unlink|_?w?rename"
                     r"|_w?mkdir|_w?rmdir|tmpfile|_w?tempnam)"),
    ("process creating", r"(CreateProcess\w*|WinExec|ShellExecute\w*|CreateRemoteThread\w*|_?w?system"
                         r"|_w?spawn\w*|_w?exec\w*|_w?popen)"),
]
# The C runtime's start-up and its error reports (abort, an uncaught
# exception) print to the standard error stream, which is already open.
RUNTIME_NEEDS = {"msvcrt.dll!fwrite", "msvcrt.dll!fputs", "msvcrt.dll!fputc", "msvcrt.dll!fprintf",
                 "msvcrt.dll!vfprintf"}
# DLLs the image names as text: its imports, ntdll.dll (the frame pacer's
# short sleep, NtDelayExecution, which neither writes nor reaches out) and
# advapi32.dll (the C++ runtime's random source, SystemFunction036).
LOADABLE_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "ntdll.dll", "advapi32.dll"}


def pe_imports(data):
    """['dll!function' or 'dll!#ordinal'] of a PE32+ image's import table."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    check(data[pe:pe + 4] == b"PE\0\0", "korvix.scr is not a PE image")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    check(struct.unpack_from("<H", data, optional)[0] == 0x20B, "korvix.scr is not a 64-bit image")
    import_rva = struct.unpack_from("<I", data, optional + 112 + 8)[0]
    table = []
    for i in range(sections):
        at = optional + optional_size + 40 * i
        virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, at + 8)
        table.append((virtual_address, max(virtual_size, raw_size), raw_pointer))

    def offset(rva):
        for start, size, raw in table:
            if start <= rva < start + size:
                return raw + rva - start
        raise AssertionError(f"RVA {rva:#x} outside every section")

    def text(rva):
        at = offset(rva)
        return data[at:data.index(b"\0", at)].decode("ascii")

    imports = []
    descriptor = offset(import_rva)
    while True:
        lookup, _, _, name_rva, first = struct.unpack_from("<IIIII", data, descriptor)
        if name_rva == 0:
            break
        dll = text(name_rva).lower()
        thunk = offset(lookup or first)
        while True:
            entry = struct.unpack_from("<Q", data, thunk)[0]
            if entry == 0:
                break
            imports.append(f"{dll}!#{entry & 0xFFFF}" if entry >> 63 else f"{dll}!{text((entry & 0x7FFFFFFF) + 2)}")
            thunk += 8
        descriptor += 20
    return imports


def denied_kind(dll, function):
    if dll in NETWORK_DLLS:
        return "network"
    for kind, pattern in DENIED:
        if re.fullmatch(pattern, function):
            return kind
    return None


def violations(imports):
    found = []
    for entry in imports:
        dll, function = entry.split("!", 1)
        kind = denied_kind(dll, function)
        if kind and entry not in RUNTIME_NEEDS:
            found.append(f"{entry} ({kind})")
    return found


@e2e(cost=1, group="imports")
def test_saver_imports_nothing_that_writes_or_reaches_out(s):
    data = s.worker.saver.read_bytes()
    imports = pe_imports(data)
    with s.part("table_read"):
        for expected in ("user32.dll!CreateWindowExW", "gdi32.dll!BitBlt", "kernel32.dll!GetTickCount"):
            check(expected in imports, f"{expected} not found among {len(imports)} imports: the table was misread")
    with s.part("rules_catch_each_kind"):
        made_up = ["ws2_32.dll!connect", "advapi32.dll!RegSetValueExW", "kernel32.dll!CreateFileW",
                   "kernel32.dll!WriteFile", "msvcrt.dll!_wfopen", "kernel32.dll!CreateProcessW",
                   "shell32.dll!ShellExecuteW", "msvcrt.dll!system"]
        check(len(violations(made_up)) == len(made_up), f"the rules let through {made_up}: {violations(made_up)}")
    with s.part("no_denied_import"):
        found = violations(imports)
        check(not found, f"korvix.scr imports {found}")
    with s.part("nothing_denied_loadable_by_name"):
        ascii_names = {m.group().decode() for m in re.finditer(rb"(?<=\0)[A-Za-z_][A-Za-z0-9_]{2,63}(?=\0)", data)}
        imported = {entry.split("!", 1)[1] for entry in imports}
        by_name = sorted(n for n in ascii_names - imported if denied_kind("", n))
        check(not by_name, f"korvix.scr holds the names {by_name}, which it could resolve at run time")
        dlls = {m.group().decode().lower() for m in re.finditer(rb"[A-Za-z0-9_.\-]{1,64}\.dll", data, re.I)}
        dlls |= {m.group().decode("utf-16-le").lower()
                 for m in re.finditer(rb"(?:[A-Za-z0-9_.\-]\0){1,64}\.\0[dD]\0[lL]\0[lL]\0", data)}
        check(dlls <= LOADABLE_DLLS, f"korvix.scr names the DLLs {sorted(dlls - LOADABLE_DLLS)}")
    s.note(f"{len(imports)} imports from {len({e.split('!')[0] for e in imports})} DLLs; "
           f"runtime writers allowed: {sorted(e for e in imports if e in RUNTIME_NEEDS)}")
