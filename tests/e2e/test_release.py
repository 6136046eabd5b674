"""The release packages as a user gets them: the installer run silently under
Wine and removed again, the zip's contents, the version the files carry, the
installer script's refusal of values that could steer it, and the release
script run in a clean clone."""

import hashlib
import os
import re
import shutil
import subprocess
import tempfile
import time
import xml.etree.ElementTree as ET
import zipfile
from pathlib import Path

from harness import REPO, SAVER_CAPTION, TestFailure, check, e2e, wait_for

UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvix"
DESKTOP_KEY = r"HKCU\Control Panel\Desktop"
INSTALLED_SAVER = r"C:\windows\system32\korvix.scr"
UNINSTALLER = r"C:\Program Files\Korvix\Uninstall.exe"
SETTLE = 1.0  # as in the dismissal tests: let a synthetic pointer move pass


def project_version():
    text = (REPO / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"project\(\s*korvix\s+VERSION\s+([0-9]+\.[0-9]+\.[0-9]+)", text)
    check(found is not None, "no project(korvix VERSION x.y.z) in CMakeLists.txt")
    return found.group(1)


def package(s, name):
    path = s.worker.packages / name.format(version=project_version())
    check(path.is_file(), f"{path} is missing; build it with `cmake --build --preset mingw --target package`")
    return path


def installer(s):
    """Copies the installer onto the prefix's C: drive; returns its Windows path."""
    source = package(s, "korvix-{version}-win64-setup.exe")
    shutil.copy2(source, s.worker.bin / source.name)
    return s.windows_path(source.name)


def drive_c(s, *parts):
    return s.worker.prefix.joinpath("drive_c", *parts)


def installed_state(s):
    """What an install leaves behind, as the tests look at it."""
    saver_value = s.registry(DESKTOP_KEY, "SCRNSAVE.EXE")
    return {
        "system32": drive_c(s, "windows", "system32", "korvix.scr").exists(),
        "syswow64": drive_c(s, "windows", "syswow64", "korvix.scr").exists(),
        "program_folder": drive_c(s, "Program Files", "Korvix").exists(),
        "entry": s.registry(UNINSTALL_KEY, "DisplayName")["key"],
        "current_saver": saver_value["value"] if saver_value["exists"] else None,
    }


def check_nothing_installed(s, when):
    state = installed_state(s)
    check(not state["system32"] and not state["syswow64"], f"{when}: korvix.scr is in the system folder")
    check(not state["program_folder"], f"{when}: the Korvix program folder is there")
    check(not state["entry"], f"{when}: the uninstaller entry is there")
    current = state["current_saver"] or ""
    check("korvix" not in current.lower(), f"{when}: the current saver is {current!r}")


def install_silently(s):
    result = s.worker.run(["wine", installer(s), "/S"], timeout=120, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, cwd=str(s.worker.bin))
    check(result.returncode == 0, f"the silent install exited with {result.returncode}")


def uninstall_silently(s, timeout=60):
    """Runs the entry's quiet uninstall command in the form that can be
    waited for (_?=, as README tells): the uninstaller runs in place instead
    of copying itself away, and leaves itself and its folder, which the
    caller deletes. Returns what is left installed."""
    quiet = s.registry(UNINSTALL_KEY, "QuietUninstallString")
    check(quiet["exists"], "the uninstaller entry has no QuietUninstallString")
    check(quiet["value"] == f'"{UNINSTALLER}" /S', f"QuietUninstallString is {quiet['value']!r}")
    folder = UNINSTALLER.rsplit("\\", 1)[0]
    events = s.launch(f'{quiet["value"]} _?={folder}', wait=timeout, program=UNINSTALLER)
    results = [e for e in events if e.get("event") == "result"]
    check(results and results[0]["ended"], f"the uninstaller had not ended after {timeout} s: {events}")
    state = installed_state(s)
    check(not (state["system32"] or state["entry"]), f"the uninstaller ended before it was done: {state}")
    left = drive_c(s, "Program Files", "Korvix")
    check(sorted(p.name for p in left.iterdir()) == ["Uninstall.exe"],
          f"the uninstaller run in place left {sorted(p.name for p in left.iterdir())}, not itself alone")
    (left / "Uninstall.exe").unlink()
    left.rmdir()
    return installed_state(s)


@e2e(cost=35, fresh_prefix=True)
def test_installer_installs_runs_and_uninstalls(s):
    version = project_version()
    check_nothing_installed(s, "before the install")
    install_silently(s)

    with s.part("saver_in_64_bit_system_folder"):
        installed = drive_c(s, "windows", "system32", "korvix.scr")
        check(installed.is_file(), "korvix.scr is not in C:\\windows\\system32")
        check(installed.read_bytes() == s.worker.saver.read_bytes(),
              "the installed korvix.scr differs from the build")
        check(not drive_c(s, "windows", "syswow64", "korvix.scr").exists(), "korvix.scr landed in SysWOW64")
        for name in ("README", "LICENSE", "Uninstall.exe"):
            check(drive_c(s, "Program Files", "Korvix", name).is_file(), f"{name} is not in the program folder")

    with s.part("uninstaller_entry"):
        expected = {
            "DisplayName": "Korvix",
            "DisplayVersion": version,
            "Publisher": "Korvix Works",
            "DisplayIcon": INSTALLED_SAVER + ",0",
            "UninstallString": f'"{UNINSTALLER}"',
        }
        for name, value in expected.items():
            found = s.registry(UNINSTALL_KEY, name)
            check(found["exists"] and found["value"] == value,
                  f"uninstaller entry {name} is {found.get('value')!r}, expected {value!r}")

    with s.part("current_saver"):
        for name, value in (("SCRNSAVE.EXE", INSTALLED_SAVER), ("ScreenSaveActive", "1")):
            found = s.registry(DESKTOP_KEY, name)
            check(found["exists"] and str(found["value"]).lower() == value.lower(),
                  f"{name} is {found.get('value')!r}, expected {value!r}")

    with s.part("installed_saver_runs_full_screen"):
        s.place_pointer(5, 5)
        saver = s.start(["wine", INSTALLED_SAVER, "/s"], "installed korvix.scr /s")
        s.require_window(SAVER_CAPTION)
        time.sleep(SETTLE)
        check(saver.running(), "the installed saver ended before any input")
        s.key("Escape", title=SAVER_CAPTION)
        check(saver.wait_end(10), "a key did not end the installed saver")

    with s.part("uninstaller_removes_all"):
        state = uninstall_silently(s)
        check(state["current_saver"] is None, f"SCRNSAVE.EXE still names {state['current_saver']!r}")
        active = s.registry(DESKTOP_KEY, "ScreenSaveActive")
        check(not active["exists"], f"ScreenSaveActive is {active.get('value')!r}; the install found none")
        check_nothing_installed(s, "after the uninstall")


def set_desktop_value(s, name, value, kind="REG_SZ"):
    """Sets (or, with None, deletes) a value of the user's desktop settings."""
    if value is None:
        args = ["wine", "reg", "delete", DESKTOP_KEY, "/v", name, "/f"]
    else:
        args = ["wine", "reg", "add", DESKTOP_KEY, "/v", name, "/t", kind, "/d", value, "/f"]
    s.worker.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def desktop_value(s, name):
    """(text, registry type) of a desktop setting; None where it is missing."""
    found = s.registry(DESKTOP_KEY, name)
    return (found["value"], found["type"]) if found["exists"] else None


OTHER_SAVER = r"C:\windows\system32\other.scr"
LATER_SAVER = r"C:\windows\system32\later.scr"
EXPANDABLE_SAVER = r"%SystemRoot%\system32\other.scr"
SZ, EXPAND_SZ = 1, 2
# (case, the saver before the install (text, type) or None, ScreenSaveActive
# before it (None: no value), what the user sets after the install
# {name: text}, the saver and ScreenSaveActive the uninstall leaves)
UNINSTALL_CASES = [
    ("gives_back_the_saver_it_replaced", (OTHER_SAVER, "REG_SZ"), "1", {}, (OTHER_SAVER, SZ), "1"),
    ("keeps_screen_saving_turned_off_since", (OTHER_SAVER, "REG_SZ"), "1", {"ScreenSaveActive": "0"},
     (OTHER_SAVER, SZ), "0"),
    ("turns_screen_saving_off_again_where_it_was_off", (OTHER_SAVER, "REG_SZ"), "0", {}, (OTHER_SAVER, SZ), "0"),
    ("gives_back_an_expandable_saver_as_expandable", (EXPANDABLE_SAVER, "REG_EXPAND_SZ"), "1", {},
     (EXPANDABLE_SAVER, EXPAND_SZ), "1"),
    ("leaves_none_where_there_was_none", None, None, {}, None, None),
    ("keeps_a_saver_chosen_since", None, None, {"SCRNSAVE.EXE": LATER_SAVER}, (LATER_SAVER, SZ), "1"),
    ("keeps_a_saver_chosen_since_over_the_one_replaced", (OTHER_SAVER, "REG_SZ"), "0",
     {"SCRNSAVE.EXE": LATER_SAVER}, (LATER_SAVER, SZ), "1"),
]


@e2e(cost=90, fresh_prefix=True)
def test_uninstaller_leaves_the_saver_the_user_expects(s):
    for case, before, active_before, since, left, active_left in UNINSTALL_CASES:
        with s.part(case):
            check_nothing_installed(s, "before the install")
            if before:
                set_desktop_value(s, "SCRNSAVE.EXE", *before)
            set_desktop_value(s, "ScreenSaveActive", active_before)
            install_silently(s)
            check(desktop_value(s, "SCRNSAVE.EXE") == (INSTALLED_SAVER, SZ),
                  f"the install left SCRNSAVE.EXE {desktop_value(s, 'SCRNSAVE.EXE')}")
            check(desktop_value(s, "ScreenSaveActive") == ("1", SZ),
                  f"the install left ScreenSaveActive {desktop_value(s, 'ScreenSaveActive')}")
            for name, value in since.items():
                set_desktop_value(s, name, value)
            uninstall_silently(s)
            saver = desktop_value(s, "SCRNSAVE.EXE")
            check(saver == left, f"the uninstall left SCRNSAVE.EXE {saver}, expected {left}")
            active = desktop_value(s, "ScreenSaveActive")
            check((active or (None,))[0] == active_left,
                  f"the uninstall left ScreenSaveActive {active}, expected {active_left!r}")
            kept = s.registry(r"HKCU\Software\Korvix", "PreviousSaver")
            check(not kept["key"], "the uninstall left the key HKCU\\Software\\Korvix")
        for name in ("SCRNSAVE.EXE", "ScreenSaveActive"):
            set_desktop_value(s, name, None)


def setup_window(s):
    """The installer's window (its title gains a page caption as it goes)."""
    title = f"Korvix {project_version()} Setup"
    found = [w for w in s.windows(children=True) if w["title"].startswith(title)]
    return found[0] if found else None


def buttons(window):
    found = []
    for child in window.get("children", []):
        if child["class"].lower() == "button" and child["visible"]:
            found.append(child)
        found += buttons(child)
    return found


def wait_button(s, text, timeout=30):
    """Waits until the installer shows a visible button with this text."""
    def shown():
        window = setup_window(s)
        for button in buttons(window) if window else []:
            if button["text"] == text and button["enabled"]:
                return window, button
        return None

    found = wait_for(shown, timeout, every=0.3)
    if found:
        return found
    raise TestFailure(f"the installer showed no {text!r} button within {timeout} s")


def click(s, text):
    window, _ = wait_button(s, text)
    s.probe("click", "--hwnd", str(window["hwnd"]), "--button", text)


@e2e(cost=40, fresh_prefix=True)
def test_finish_page_box_makes_korvix_the_current_saver(s):
    box_text = "Make Korvix my screen saver"
    # (what the user does with the box, whether Korvix is the saver afterwards)
    for untick, becomes_current in ((False, True), (True, False)):
        case = "box_unticked" if untick else "box_left_ticked"
        with s.part(case):
            check_nothing_installed(s, f"{case}: before the install")
            setup = s.start(["wine", installer(s)], "installer", cwd=str(s.worker.bin))
            click(s, "&Next >")
            click(s, "I &Agree")
            _, box = wait_button(s, box_text, timeout=60)
            check(box["checked"] == 1, f"the finish page's box is not ticked by default (state {box['checked']})")
            if untick:
                click(s, box_text)
                wait_for(lambda: wait_button(s, box_text)[1]["checked"] == 0, 10, every=0.2)
            click(s, "&Finish")
            check(setup.wait_end(30), "the installer did not end after Finish")
            current = s.registry(DESKTOP_KEY, "SCRNSAVE.EXE")
            if becomes_current:
                check(current.get("value") == INSTALLED_SAVER, f"SCRNSAVE.EXE is {current.get('value')!r}")
            else:
                check(not current["exists"], f"with the box unticked SCRNSAVE.EXE is {current.get('value')!r}")
            uninstall_silently(s)
            check_nothing_installed(s, f"{case}: after the uninstall")


@e2e(cost=8)
def test_files_carry_the_project_version(s):
    version = project_version()
    numbers = [int(part) for part in version.split(".")] + [0]
    for what, path in (("korvix.scr", s.windows_path("korvix.scr")), ("the installer", installer(s))):
        with s.part(what.replace(" ", "_").replace(".", "_")):
            info = s.version_info(path)
            check(info.get("ok"), f"{what} has no readable VERSIONINFO")
            check(info["file_version"] == numbers and info["product_version"] == numbers,
                  f"{what}'s fixed versions are {info['file_version']} and {info['product_version']}, "
                  f"expected {numbers}")
            for name in ("FileVersion", "ProductVersion"):
                check(info["strings"].get(name) == version,
                      f"{what}'s {name} is {info['strings'].get(name)!r}, expected {version!r}")
            check(info["strings"].get("CompanyName") == "Korvix Works",
                  f"{what}'s CompanyName is {info['strings'].get('CompanyName')!r}")


@e2e(cost=2)
def test_zip_holds_the_saver_readme_and_licence(s):
    with zipfile.ZipFile(package(s, "korvix-{version}-win64.zip")) as archive:
        names = sorted(archive.namelist())
        check(names == ["LICENSE", "README", "korvix.scr"], f"the zip holds {names}")
        for name, source in (("korvix.scr", s.worker.saver), ("LICENSE", REPO / "LICENSE"),
                             ("README", REPO / "packaging" / "README")):
            check(archive.read(name) == source.read_bytes(), f"the zip's {name} differs from {source.name}")


# (what, the values cpack would hand over, whether the installer takes them)
INSTALLER_VALUES = [
    ("the release's own values", {}, True),
    ("a version with a quote and a new line",
     {"CPACK_PACKAGE_VERSION": '1.0.0"\nExec "calc.exe'}, False),
    ("a version with a variable", {"CPACK_PACKAGE_VERSION": "1.$INSTDIR.0"}, False),
    ("a version of two numbers", {"CPACK_PACKAGE_VERSION": "1.0"}, False),
    ("a publisher with a define", {"CPACK_PACKAGE_VENDOR": "Korvix ${KORVIX_SAVER} Works"}, False),
    ("a publisher with a quote", {"CPACK_PACKAGE_VENDOR": 'Korvix" Works'}, False),
    ("a file name with a space", {"CPACK_PACKAGE_FILE_NAME": "korvix 1.0.0"}, False),
]


@e2e(cost=3)
def test_installer_script_refuses_values_that_could_steer_it(s):
    version = project_version()
    with s.part("script_names_no_path_of_this_machine"):
        package(s, "korvix-{version}-win64-setup.exe")
        script = s.worker.packages / "_CPack_Packages" / "win64" / "NSIS" / "project.nsi"
        check(script.is_file(), f"cpack left no installer script at {script}")
        text = script.read_text(encoding="utf-8", errors="replace")
        for path in {str(REPO), str(REPO.resolve()), str(s.worker.packages.resolve())}:
            check(path not in text, f"the installer script names the path {path}")
    with tempfile.TemporaryDirectory() as scratch:
        # Runs the package-time options as cpack does and prints what the
        # installer script would get.
        driver = Path(scratch) / "driver.cmake"
        driver.write_text(
            'include("${OPTIONS}")\n'
            'foreach(name STAGE OUTFILE VERSION FILE_VERSION PUBLISHER)\n'
            '  message(STATUS "${name}=${CPACK_KORVIX_NSIS_${name}}")\n'
            'endforeach()\n', encoding="utf-8")
        for what, values, accepted in INSTALLER_VALUES:
            given = {"CPACK_GENERATOR": "NSIS", "CPACK_PACKAGE_VERSION": version,
                     "CPACK_PACKAGE_VENDOR": "Korvix Works",
                     "CPACK_PACKAGE_FILE_NAME": f"korvix-{version}-win64", **values}
            args = ["cmake", f"-DOPTIONS={REPO / 'cmake' / 'CPackOptions.cmake'}"]
            args += [f"-D{name}={value}" for name, value in given.items()]
            result = subprocess.run(args + ["-P", str(driver)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    timeout=30)
            output = result.stdout.decode("utf-8", "replace")
            with s.part(re.sub(r"\W+", "_", what).strip("_")):
                if not accepted:
                    check(result.returncode != 0 and "CMake Error" in output,
                          f"{what} was let through: {output.strip()}")
                    continue
                check(result.returncode == 0, f"{what} was refused: {output.strip()}")
                expected = {"STAGE": f"korvix-{version}-win64-setup",
                            "OUTFILE": f"korvix-{version}-win64-setup.exe",
                            "VERSION": version, "FILE_VERSION": version + ".0", "PUBLISHER": "Korvix Works"}
                for name, value in expected.items():
                    check(f"-- {name}={value}\n" in output, f"{name} is not {value!r}: {output.strip()}")


def release_artefacts():
    return sorted([f"korvix-{project_version()}-win64-setup.exe", f"korvix-{project_version()}-win64.zip",
                   debian_package().name, "korvix.html"])


def release_in_a_clean_clone(scratch, folder, *options, env=None, umask=None):
    """Clones the repository into `scratch`/`folder`, runs scripts/release
    there (the clone and the build under `umask` when given) and returns its
    build/release folder. A clone has only what is committed: nothing built,
    nothing left over."""
    builder_umask = (lambda: os.umask(umask)) if umask is not None else None
    clone = Path(scratch) / folder / "korvix"
    clone.parent.mkdir(parents=True)
    subprocess.run(["git", "clone", "--quiet", str(REPO), str(clone)], check=True, timeout=120,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=builder_umask)
    # Two compile jobs, so the build does not starve the timing of tests beside it.
    env = dict(os.environ, KORVIX_JOBS="2", **(env or {}))
    env.pop("SOURCE_DATE_EPOCH", None)
    started = time.monotonic()
    result = subprocess.run([str(clone / "scripts" / "release"), *options], cwd=str(clone), stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=900, env=env,
                            preexec_fn=builder_umask)
    output = result.stdout.decode("utf-8", "replace")
    check(result.returncode == 0, f"scripts/release {' '.join(options)} exited with {result.returncode}: "
                                  f"{output[-2000:]}")
    return clone / "build" / "release", output, time.monotonic() - started


@e2e(cost=220)
def test_release_script_builds_every_artefact_from_a_clean_clone_and_again_the_same(s):
    artefacts = release_artefacts()
    with tempfile.TemporaryDirectory(prefix="korvix-release-") as scratch:
        out, output, took = release_in_a_clean_clone(scratch, "first")
        s.note(f"scripts/release took {took:.0f} s with two compile jobs")
        with s.part("artefacts_and_checksums"):
            names = sorted(path.name for path in out.iterdir())
            check(names == sorted(artefacts + ["SHA256SUMS"]), f"build/release holds {names}")
            sums = {}
            for line in (out / "SHA256SUMS").read_text(encoding="utf-8").splitlines():
                digest, name = line.split(maxsplit=1)
                sums[name.lstrip("*")] = digest
            check(sorted(sums) == artefacts, f"SHA256SUMS lists {sorted(sums)}")
            for name, digest in sums.items():
                check(hashlib.sha256((out / name).read_bytes()).hexdigest() == digest,
                      f"SHA256SUMS is wrong for {name}")
                check(f"{digest}  {name}" in output, f"scripts/release did not print the checksum of {name}")
            with zipfile.ZipFile(out / f"korvix-{project_version()}-win64.zip") as archive:
                check(sorted(archive.namelist()) == ["LICENSE", "README", "korvix.scr"],
                      f"the released zip holds {sorted(archive.namelist())}")
        with s.part("a_second_build_elsewhere_later_is_byte_identical"):
            # Another folder, of another length, and a later second: neither may show.
            time.sleep(2)
            again, _, _ = release_in_a_clean_clone(scratch, "second-build-elsewhere")
            for name in artefacts + ["SHA256SUMS"]:
                check((out / name).read_bytes() == (again / name).read_bytes(),
                      f"{name} differs between two builds of one commit")
            with zipfile.ZipFile(out / f"korvix-{project_version()}-win64.zip") as archive:
                scr = archive.read("korvix.scr")
            pe = int.from_bytes(scr[0x3C:0x40], "little")
            check(scr[pe + 8:pe + 12] == bytes(4), "korvix.scr carries a link time in its PE header")
        with s.part("a_build_under_umask_077_in_another_time_zone_is_byte_identical"):
            strict, _, _ = release_in_a_clean_clone(scratch, "strict", env={"TZ": "Pacific/Kiritimati"},
                                                    umask=0o077)
            for name in artefacts + ["SHA256SUMS"]:
                check((out / name).read_bytes() == (strict / name).read_bytes(),
                      f"{name} differs when built under umask 077 at UTC+14")
            listing = subprocess.run(["dpkg-deb", "-c", str(strict / debian_package().name)], stdout=subprocess.PIPE,
                                     check=True, timeout=60).stdout.decode().splitlines()
            wrong = [line for line in listing if not re.match(
                r"^(drwxr-xr-x .*/$|-rw-r--r-- .*[^/]$|-rwxr-xr-x .*/korvix$|lrwxrwxrwx .*/korvix -> )", line)]
            check(not wrong, f"the .deb built under umask 077 has modes other than 0755 and 0644: {wrong}")


def osslsigncode_verify(path, certificate):
    result = subprocess.run(["osslsigncode", "verify", "-CAfile", str(certificate), "-in", str(path)],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return result.returncode == 0, result.stdout.decode("utf-8", "replace")


def tampered_copy(path, scratch):
    """A copy of `path` with one byte of its code changed."""
    data = bytearray(path.read_bytes())
    data[len(data) // 3] ^= 0x01
    copy = Path(scratch) / ("tampered-" + path.name)
    copy.write_bytes(bytes(data))
    return copy


@e2e(cost=90, fresh_prefix=True)
def test_release_script_signs_the_saver_the_installer_and_its_uninstaller(s):
    version = project_version()
    with tempfile.TemporaryDirectory(prefix="korvix-signed-release-") as scratch:
        key, certificate = Path(scratch) / "key.pem", Path(scratch) / "certificate.pem"
        made = subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                               "-subj", "/CN=Korvix throwaway test signer", "-addext", "extendedKeyUsage=codeSigning",
                               "-keyout", str(key), "-out", str(certificate)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, timeout=60)
        check(made.returncode == 0, "openssl could not make a throwaway certificate")
        out, _, _ = release_in_a_clean_clone(scratch, "signed", "--sign",
                                             env={"KORVIX_SIGN_CERT": str(certificate), "KORVIX_SIGN_KEY": str(key)})
        setup = out / f"korvix-{version}-win64-setup.exe"
        saver = Path(scratch) / "korvix.scr"
        with zipfile.ZipFile(out / f"korvix-{version}-win64.zip") as archive:
            saver.write_bytes(archive.read("korvix.scr"))
        for what, path in (("saver", saver), ("installer", setup)):
            with s.part(f"{what}_signed"):
                ok, said = osslsigncode_verify(path, certificate)
                check(ok, f"the released {path.name} does not verify: {said[-800:]}")
            with s.part(f"{what}_tampered_fails"):
                ok, said = osslsigncode_verify(tampered_copy(path, scratch), certificate)
                check(not ok, f"{path.name} with one byte changed still verifies: {said[-400:]}")
        with s.part("installed_uninstaller_and_saver_signed"):
            shutil.copy2(setup, s.worker.bin / setup.name)
            result = s.worker.run(["wine", s.windows_path(setup.name), "/S"], timeout=120, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, cwd=str(s.worker.bin))
            check(result.returncode == 0, f"the signed installer exited with {result.returncode}")
            for path in (drive_c(s, "Program Files", "Korvix", "Uninstall.exe"),
                         drive_c(s, "windows", "system32", "korvix.scr")):
                check(path.is_file(), f"the signed installer left no {path.name}")
                ok, said = osslsigncode_verify(path, certificate)
                check(ok, f"the installed {path.name} does not verify: {said[-800:]}")


NATIVE_BUILD = REPO / "build" / "x11"
HACK = Path("usr/libexec/xscreensaver/korvix")
HACK_DESCRIPTION = Path("usr/share/xscreensaver/config/korvix.xml")
MANUAL_PAGE = Path("usr/share/man/man6/korvix.6.gz")
DESKTOP_ENTRY = Path("usr/share/applications/screensavers/korvix.desktop")
DOCUMENTS = Path("usr/share/doc/korvix")
PATH_LINK = Path("usr/bin/korvix")  # the program on the PATH, for a Wayland desk's idle daemon
# Every file the package installs, as Debian's own hacks lay them out.
PACKAGE_FILES = [HACK, HACK_DESCRIPTION, MANUAL_PAGE, DESKTOP_ENTRY, DOCUMENTS / "copyright",
                 DOCUMENTS / "changelog.gz", DOCUMENTS / "README.Debian"]
# The options XScreenSaver hands its hacks; the manual page documents each.
XSCREENSAVER_OPTIONS = ["-root", "-window", "-window-id", "-install", "-visual", "-mono", "-delay", "-nice",
                        "-geometry", "-fps"]
DEP5_FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


def debian_package():
    """The native X11 build's .deb."""
    check((NATIVE_BUILD / "CPackConfig.cmake").exists(),
          f"{NATIVE_BUILD} has no package configuration; configure it with `cmake --preset x11`")
    architecture = subprocess.run(["dpkg", "--print-architecture"], stdout=subprocess.PIPE,
                                  check=True).stdout.decode().strip()
    path = NATIVE_BUILD / "packages" / f"korvix_{project_version()}_{architecture}.deb"
    check(path.is_file(), f"{path} is missing; build it with `cmake --build --preset x11 --target package`")
    return path


def dpkg_root(root, *args):
    """dpkg on a throwaway root; the root has none of the package's dependencies."""
    return subprocess.run(["dpkg", f"--root={root}", "--force-depends", *args], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=120)


def package_files():
    """What the package installs: the Wayland backend adds the program's link on the PATH."""
    cache = (NATIVE_BUILD / "CMakeCache.txt").read_text(encoding="utf-8")
    wayland = re.search(r"^KORVIX_WAYLAND:BOOL=(ON|TRUE|1)$", cache, re.M | re.I) is not None
    return sorted(PACKAGE_FILES + ([PATH_LINK] if wayland else []))


def unpacked_package(scratch):
    """The package's files unpacked under `scratch`, which it returns."""
    subprocess.run(["dpkg-deb", "-x", str(debian_package()), str(scratch)], check=True, timeout=60)
    return Path(scratch)


def run_man(*args):
    """man's plain-text rendering, in UTF-8 and 80 columns; (exit code, text,
    groff's and man's warnings)."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MANPAGER="cat", PAGER="cat")
    result = subprocess.run(["man", "--warnings", *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, env=env, timeout=60)
    return result.returncode, result.stdout.decode("utf-8", "replace"), result.stderr.decode("utf-8", "replace")


def hack_description(root):
    """The hack description's label, program name, command arguments and the
    arguments its settings can add."""
    hack = ET.parse(root / HACK_DESCRIPTION).getroot()
    commands = [c.get("arg") for c in hack.iter("command")]
    settings = [b.get("arg-set") for b in hack.iter("boolean") if b.get("arg-set")]
    return hack.get("_label"), hack.get("name"), commands, settings


@e2e(cost=5)
def test_debian_package_installs_where_xscreensaver_looks_and_removes(s):
    deb = debian_package()
    with tempfile.TemporaryDirectory(prefix="korvix-dpkg-root-") as scratch:
        root = Path(scratch)
        (root / "var" / "lib" / "dpkg" / "updates").mkdir(parents=True)
        (root / "var" / "lib" / "dpkg" / "info").mkdir()
        (root / "var" / "lib" / "dpkg" / "status").touch()
        installed = dpkg_root(root, "-i", str(deb))
        check(installed.returncode == 0, f"dpkg -i failed: {installed.stdout.decode(errors='replace')}")
        with s.part("installed"):
            files = sorted(p.relative_to(root) for p in (root / "usr").rglob("*") if not p.is_dir())
            check(files == package_files(), f"the install put {[str(p) for p in files]}, "
                                            f"not {[str(p) for p in package_files()]}")
            if PATH_LINK in files:
                check((root / PATH_LINK).resolve() == (root / HACK).resolve(), f"/{PATH_LINK} is not the program")
            check((root / HACK).stat().st_mode & 0o111, f"/{HACK} is not executable")
            check(b'<screensaver name="korvix"' in (root / HACK_DESCRIPTION).read_bytes(),
                  "the XScreenSaver description does not describe the hack korvix")
            answer = subprocess.run([str(root / HACK), "--version"], stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, timeout=30)
            said = answer.stdout.decode(errors="replace").strip()
            check(answer.returncode == 0 and said == f"korvix {project_version()}",
                  f"the installed hack's --version said {said!r} (exit {answer.returncode})")
        with s.part("man_6_korvix"):
            code, text, warnings = run_man("-M", str(root / "usr" / "share" / "man"), "6", "korvix")
            check(code == 0, f"man 6 korvix failed ({code}): {warnings.strip()}")
            check(re.search(r"^NAME\n\s+korvix - \S", text, re.M), f"man 6 korvix shows no NAME line: {text[:300]!r}")
        with s.part("removed"):
            removed = dpkg_root(root, "-r", "korvix")
            check(removed.returncode == 0, f"dpkg -r failed: {removed.stdout.decode(errors='replace')}")
            left = sorted(str(p.relative_to(root)) for p in (root / "usr").rglob("*") if not p.is_dir()) \
                if (root / "usr").exists() else []
            check(not left, f"dpkg -r left {left}")


def manual_section(text, title):
    """The body of one section of a rendered manual page."""
    found = re.search(rf"^{re.escape(title)}\n(.*?)(?=^[A-Z][A-Z ]+\n|\Z)", text, re.M | re.S)
    check(found is not None, f"the manual page has no {title} section")
    return found.group(1)


def option_words(text):
    """The options a text names, -word or --word (as one, since the program
    takes both), and the Windows switches."""
    found = re.findall(r"(?<![\w/-])(--?[a-z][a-z-]*[a-z]|/[scpa])(?![\w-])", text)
    return {re.sub(r"^--", "-", word) for word in found}


def xscreensaver_line(text, where):
    """The one line that a text tells the user to add to ~/.xscreensaver."""
    lines = [line.strip() for line in text.splitlines() if line.strip().startswith('"Korvix"')]
    check(len(lines) == 1, f"{where} gives {len(lines)} lines for ~/.xscreensaver: {lines}")
    return lines[0]


@e2e(cost=3)
def test_debian_manual_page_renders_and_documents_the_program(s):
    with tempfile.TemporaryDirectory() as scratch:
        root = unpacked_package(scratch)
        code, text, warnings = run_man("-l", str(root / MANUAL_PAGE))
        check(code == 0 and text.strip(), f"man -l failed ({code}): {warnings.strip()}")
        with s.part("renders_without_warnings"):
            check(not warnings.strip(), f"man -l warns: {warnings.strip()}")
            check("\u2010" not in text, "a hyphen renders as U+2010, which a shell does not take as a dash")
        with s.part("sections"):
            for title in ("NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "HOSTED MODES", "WINDOWS SWITCHES",
                          "XSCREENSAVER", "ENVIRONMENT", "FILES", "EXIT STATUS", "SEE ALSO"):
                manual_section(text, title)
        documented = option_words(manual_section(text, "OPTIONS") + manual_section(text, "WINDOWS SWITCHES"))
        with s.part("every_option_of_help"):
            helped = subprocess.run([str(root / HACK), "--help"], stdout=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                    timeout=30).stdout.decode()
            missing = sorted(option_words(helped) - documented)
            check(option_words(helped), f"--help names no option: {helped!r}")
            check(not missing, f"--help lists {missing}, which the manual page's options leave out")
        with s.part("xscreensaver_options"):
            _, _, commands, settings = hack_description(root)
            for option in XSCREENSAVER_OPTIONS + commands + settings:
                check("-" + option.lstrip("-") in documented, f"the manual page does not document {option}")
        with s.part("hosted_modes"):
            hosted = manual_section(text, "HOSTED MODES")
            for word in ("-root", "-window-id", "XSCREENSAVER_WINDOW", "SIGTERM"):
                check(word in hosted, f"the hosted modes do not mention {word}")
        with s.part("files"):
            files = manual_section(text, "FILES")
            for path in package_files():
                if path != MANUAL_PAGE and path.parent != DOCUMENTS:
                    check(f"/{path}" in files, f"FILES does not name /{path}")
        with s.part("the_same_line_for_xscreensaver_everywhere"):
            label, name, commands, _ = hack_description(root)
            line = xscreensaver_line(manual_section(text, "XSCREENSAVER"), "the manual page")
            expected = re.compile(rf'^"{re.escape(label)}"\s+{re.escape(name)}\s+{re.escape(" ".join(commands))}'
                                  r'\s+\\n\\$')
            check(expected.match(line), f"the manual page's line {line!r} is not the hack description's "
                                        f"{label!r}, {name!r} and {commands}")
            for where, document in (("README.md", (REPO / "README.md").read_text(encoding="utf-8")),
                                    ("README.Debian", (root / DOCUMENTS / "README.Debian").read_text())):
                check(xscreensaver_line(document, where) == line, f"{where} gives another line than the manual page")


def deb822(text):
    """The paragraphs of a Debian control-style file, each as {field: value};
    continuation lines keep their leading space and " ." stays as it is."""
    paragraphs = []
    for block in re.split(r"\n\s*\n", text.strip("\n")):
        fields, name = {}, None
        for line in block.splitlines():
            if line.startswith((" ", "\t")):
                check(name is not None, f"a continuation line opens a paragraph: {line!r}")
                fields[name] += "\n" + line
            else:
                name, _, value = line.partition(":")
                check(_, f"not a field: {line!r}")
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


@e2e(cost=2)
def test_debian_copyright_is_machine_readable_and_says_what_license_says(s):
    with tempfile.TemporaryDirectory() as scratch:
        text = (unpacked_package(scratch) / DOCUMENTS / "copyright").read_text(encoding="utf-8")
    header, *files = deb822(text)
    check(header.get("Format") == DEP5_FORMAT, f"the copyright's Format is {header.get('Format')!r}")
    check(header.get("Upstream-Name") == "Korvix", f"Upstream-Name is {header.get('Upstream-Name')!r}")
    every = [p for p in files if p.get("Files") == "*"]
    check(len(every) == 1, f"the copyright has {len(every)} paragraphs for Files: *")
    licence = (REPO / "LICENSE").read_text(encoding="utf-8")
    holder = re.search(r"^Copyright \(c\) (.+)$", licence, re.M).group(1)
    check(every[0].get("Copyright") == holder, f"Copyright is {every[0].get('Copyright')!r}, LICENSE says {holder!r}")
    name, _, body = every[0].get("License", "").partition("\n")
    check(name == "Expat", f"the licence is named {name!r}, not Expat (Debian's name for the MIT licence)")
    terms = "\n".join("" if line == " ." else line[1:] for line in body.splitlines())
    check(terms.strip() == licence[licence.index("Permission is hereby granted"):].strip(),
          "the copyright's licence text is not LICENSE's")


def desktop_entry(text):
    lines = [line for line in text.splitlines() if line and not line.startswith("#")]
    check(lines and lines[0] == "[Desktop Entry]", f"not a desktop entry: {lines[:1]}")
    return dict(line.split("=", 1) for line in lines[1:])


@e2e(cost=2)
def test_debian_desktop_entry_is_like_xscreensaver_data_ones(s):
    debian_entries = sorted(Path("/usr/share/applications/screensavers").glob("*.desktop"))
    check(debian_entries, "xscreensaver-data's screen-saver entries are not installed (scripts/setup-deps)")
    theirs = desktop_entry(debian_entries[0].read_text(encoding="utf-8"))
    with tempfile.TemporaryDirectory() as scratch:
        root = unpacked_package(scratch)
        ours = desktop_entry((root / DESKTOP_ENTRY).read_text(encoding="utf-8"))
        label, _, commands, _ = hack_description(root)
    check(sorted(ours) == sorted(theirs), f"our entry has {sorted(ours)}, {debian_entries[0].name} {sorted(theirs)}")
    for key in ("Type", "Terminal", "StartupNotify", "Categories", "OnlyShowIn"):
        check(ours[key] == theirs[key], f"{key} is {ours[key]!r}, xscreensaver-data's is {theirs[key]!r}")
    check(ours["Name"] == label, f"Name is {ours['Name']!r}, the hack description's label {label!r}")
    check(ours["Exec"].split() == [f"/{HACK}", *commands], f"Exec is {ours['Exec']!r}")
    check(ours["TryExec"] == f"/{HACK}", f"TryExec is {ours['TryExec']!r}")
    check(re.search(r"\. Written by Korvix Works\.$", ours["Comment"]), f"Comment is {ours['Comment']!r}")


# (what, readelf's arguments, what its output shows of it, whether the program must have it)
HARDENING = [
    ("binding at start (-z now)", ["-d"], r"\(FLAGS(_1)?\)\s+Flags:.*\bNOW\b", True),
    ("a read-only relocation table (-z relro)", ["-l"], r"\bGNU_RELRO\b", True),
    ("stack protectors", ["--dyn-syms", "-W"], r"\b__stack_chk_fail\b", True),
    ("fortified libc calls", ["--dyn-syms", "-W"], r"\b__\w+_chk\b", True),
    ("the compilers' .comment", ["-S", "-W"], r"\s\.comment\s", False),
]


@e2e(cost=2)
def test_debian_package_program_is_hardened(s):
    with tempfile.TemporaryDirectory() as scratch:
        program = unpacked_package(scratch) / HACK
        for what, args, pattern, present in HARDENING:
            with s.part(re.sub(r"\W+", "_", what).strip("_")):
                shown = subprocess.run(["readelf", *args, str(program)], stdout=subprocess.PIPE, check=True,
                                       timeout=30).stdout.decode()
                found = bool(re.search(pattern, shown))
                check(found == present, f"the program {'lacks' if present else 'still carries'} {what}")


@e2e(cost=15)
def test_debian_package_depends_on_what_the_hack_links_and_passes_lintian(s):
    deb = debian_package()
    with s.part("depends"):
        control = subprocess.run(["dpkg-deb", "--field", str(deb), "Depends"], stdout=subprocess.PIPE,
                                 check=True).stdout.decode()
        depends = {item.split("(")[0].strip() for item in control.replace("|", ",").split(",") if item.strip()}
        with tempfile.TemporaryDirectory() as scratch:
            subprocess.run(["dpkg-deb", "-x", str(deb), scratch], check=True)
            dynamic = subprocess.run(["objdump", "-p", str(Path(scratch) / HACK)], stdout=subprocess.PIPE,
                                     check=True).stdout.decode()
        needed = re.findall(r"^\s*NEEDED\s+(\S+)", dynamic, re.M)
        check(needed, "the hack links no shared library at all")
        for library in needed:
            owners = subprocess.run(["dpkg", "-S", f"*/{library}"], stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL).stdout.decode()
            packages = {line.split(":")[0].strip() for line in owners.splitlines() if ":" in line}
            check(packages & depends, f"the hack links {library} (from {sorted(packages)}) but the package "
                                      f"depends only on {sorted(depends)}")
    with s.part("maintainer"):
        maintainer = subprocess.run(["dpkg-deb", "--field", str(deb), "Maintainer"], stdout=subprocess.PIPE,
                                    check=True).stdout.decode().strip()
        address = re.fullmatch(r"Korvix Works <[\w.+-]+@([\w-]+\.)+([a-z]+)>", maintainer)
        check(address and address.group(2) not in ("example", "invalid", "test", "localhost"),
              f"the maintainer is {maintainer!r}, not Korvix Works at a real address")
    with s.part("lintian"):
        # Every tag counts, down to the pedantic and the informational ones.
        result = subprocess.run(["lintian", "--pedantic", "--display-info", str(deb)], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=300)
        tags = result.stdout.decode(errors="replace").strip()
        s.note(f"lintian --pedantic --display-info: {tags or 'no tag'}")
        check(result.returncode == 0 and not tags,
              f"lintian exited {result.returncode} and reports: {tags} {result.stderr.decode(errors='replace')}")
