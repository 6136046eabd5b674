"""cmake --install puts the program where XScreenSaver looks for hacks and a
hack description where its settings read them."""

import subprocess
import xml.etree.ElementTree as ET

from harness_native import check, e2e


@e2e(cost=3, group="install")
def test_native_install_layout(s):
    build = next(folder for folder in s.worker.program.parents if (folder / "CMakeCache.txt").is_file())
    prefix = s.worker.root / "prefix"
    result = subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=60)
    check(result.returncode == 0, f"cmake --install failed: {result.stdout.decode()[-400:]}")
    program = prefix / "libexec" / "xscreensaver" / "korvix"
    check(program.is_file(), f"no {program.relative_to(prefix)} after the install")
    version = subprocess.run([str(program), "--version"], stdout=subprocess.PIPE, timeout=10)
    check(version.returncode == 0 and version.stdout.startswith(b"korvix "), "the installed program does not run")
    config = prefix / "share" / "xscreensaver" / "config" / "korvix.xml"
    check(config.is_file(), f"no {config.relative_to(prefix)} after the install")
    hack = ET.parse(config).getroot()
    check(hack.tag == "screensaver" and hack.get("name") == "korvix" and hack.get("_label") == "Korvix",
          f"the hack description is <{hack.tag} {hack.attrib}>")
    commands = [c.get("arg") for c in hack.iter("command")]
    check(commands == ["-root"], f"the description's command arguments are {commands}")
    description = (hack.findtext("_description") or "").strip()
    check(description, "the hack description has no description text")
    check(description.splitlines()[-1].startswith("Written by Korvix Works"),
          f"the description does not end with a \"Written by\" line: {description.splitlines()[-1]!r}")
    settings = {b.get("_label"): b.get("arg-set") for b in hack.iter("boolean")}
    check(settings.get("Show frame rate") == "--fps", f"the description's check boxes are {settings}")
    # The program reads every argument before --version: it takes all that the settings can hand it.
    every = [*commands, *settings.values(), "--version"]
    answer = subprocess.run([str(program), *every], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=10)
    check(answer.returncode == 0 and answer.stdout.startswith(b"korvix "),
          f"korvix {' '.join(every)} exited {answer.returncode}: {answer.stdout.decode(errors='replace').strip()}")
