"""End-to-end harness of the native program: korvix on a virtual X display,
no Wine.  Builds on the .scr's harness (displays, screenshots, sessions,
checks); a worker here owns one Xvfb and nothing else, and the windows are
read through x11_probe instead of the Win32 probe.
"""

from __future__ import annotations

import json
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))

from harness import (DESIGN_CAPTION, PASSWORD_CAPTION, PREVIEW_CAPTION, REPO, SAVER_CAPTION,  # noqa: E402,F401
                     SETTINGS_CAPTION, DisplayWorker, Image, Process, ProgramSession, Session, Skip, TestFailure,
                     as_nobody, check, e2e, near, px, running, size_of, wait_for)

DEFAULT_PROGRAM = REPO / "build" / "x11" / "src" / "app" / "korvix"
DEFAULT_HELPERS = REPO / "build" / "x11" / "tests" / "e2e" / "native"


class NativeWorker(DisplayWorker):
    """A lane of the native program's tests: the display and nothing else."""

    def __init__(self, name, program, helpers, artifacts):
        super().__init__(name, helpers, artifacts, "native")
        self.program = Path(program)

    def env(self):
        env = super().env()
        # On a Wayland desk the program would choose Wayland: these are X11's tests.
        for name in ("XSCREENSAVER_WINDOW", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"):
            env.pop(name, None)
        return env


class NativeSession(ProgramSession):
    def host(self, x, y, width, height):
        """x11_host's window at x, y of width x height; returns the process
        with its window id in `window`."""
        process = self.start_native([str(self.worker.helpers / "x11_host"), str(x), str(y), str(width),
                                     str(height)], "x11_host", stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        line = process.popen.stdout.readline().decode()
        check(line.startswith("{"), f"the test host did not open its window ({line!r})")
        process.window = json.loads(line)["id"]
        return process

    def destroy_host(self, host):
        host.popen.stdin.write(b"destroy\n")
        host.popen.stdin.flush()
        line = host.popen.stdout.readline().decode()
        check("destroyed" in line, f"the test host did not destroy its window ({line!r})")

    def place_pointer(self, x, y):
        """Puts the pointer at x, y, as the program started next finds it.
        Xvfb puts its pointer back in the screen's centre whenever its last
        mapped window goes: a window of one pixel in the bottom-right corner
        stays for the session."""
        if getattr(self, "pointer_keeper", None) is None:
            width, height = self.screen
            self.pointer_keeper = self.host(width - 1, height - 1, 1, 1)
        seen = self.probe_native("pointer", str(x), str(y))["pointer"]
        check(seen == [x, y], f"the pointer put at {x},{y} is at {seen}")

    def probe_native(self, *args):
        result = self.worker.run([str(self.worker.helpers / "x11_probe"), *args], timeout=30,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        text = result.stdout.decode("utf-8", "replace").strip()
        check(text.startswith("{"), f"x11_probe {' '.join(args)} gave no answer")
        return json.loads(text)

    def root(self):
        return self.probe_native()["root"]

    def top_windows(self, name=None, mapped=True):
        return [w for w in self.root()["children"]
                if (name is None or w["name"] == name) and (not mapped or w["viewable"])]

    def find(self, window_id):
        """The window with this id anywhere in the tree, or None."""
        return self.find_first(lambda window: window["id"] == window_id)

    def find_first(self, matches):
        """A window anywhere in the tree for which `matches(window)` holds, or None."""
        pending = [self.root()]
        while pending:
            window = pending.pop()
            if matches(window):
                return window
            pending.extend(window["children"])
        return None

    def wait_child(self, window_id, timeout):
        """The first child of window `window_id` once it is viewable, or None."""

        def viewable_child():
            window = self.find(window_id)
            if window and window["children"] and window["children"][0]["viewable"]:
                return window["children"][0]
            return None

        return wait_for(viewable_child, timeout, every=0.05)

    def wait_top_window(self, name, timeout=10):
        found = wait_for(lambda: self.top_windows(name), timeout, every=0.05)
        return found[0] if found else None

    def require_top_window(self, name, timeout=10):
        window = self.wait_top_window(name, timeout)
        check(window is not None, f"no mapped top-level window named {name!r} within {timeout} s")
        return window

    def cursor_pixels(self):
        return self.probe_native("cursor")["cursor_pixels"]

    def keyboard_taken(self):
        return self.probe_native("grab")["keyboard_taken"]


def children_by_class(window, cls):
    return [c for c in window.get("children", []) if c["class"] == cls]


def displays_of(window):
    """(clock, banner, tower rows) of a race window record."""
    labels = sorted(children_by_class(window, "KorvixLabel"), key=lambda c: c["pos"][1])
    lists = children_by_class(window, "KorvixList")
    check(len(labels) == 2 and len(lists) == 1,
          f"the race window holds {[c['class'] for c in window['children']]}, expected 2 labels and a list")
    return labels[0]["name"], labels[1]["name"], lists[0]["rows"] or []
