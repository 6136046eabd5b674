#!/usr/bin/env python3
"""Runs the end-to-end tests of one backend: korvix.scr under Wine (the
default), the native program on X11 or on Wayland, or korvix.html in a
browser.

  --backend wine     tests/e2e/test_*.py, each lane with its own Xvfb
                     display and Wine prefix; closes with "e2e: ..."
  --backend x11      tests/e2e/native/test_*.py, each lane with its own Xvfb
                     display; closes with "e2e-native: ..."
  --backend wayland  tests/e2e/wayland/test_*.py, each test on a headless
                     sway of its own (or on test_compositor, for what sway
                     cannot do); closes with "e2e-wayland: ..."
  --backend web      tests/e2e/web/test_*.py in headless Chromium, each lane
                     with a browser of its own and each test in a page of
                     its own; closes with "e2e-web: ..."

The runner (runner.py) prints one line per test (PASS name / FAIL name:
reason / SKIP name: reason) and the closing line "<prefix>: N passed,
N failed, N skipped"; the exit status is 0 only when nothing failed. What
differs between the backends is an adapter below: its test folder and
harness, its options, what it needs installed, and the worker and session
it makes for a lane.
"""

from __future__ import annotations

import argparse
import importlib
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import runner  # noqa: E402


class Adapter(runner.Backend):
    """A backend whose tests and harness live in `folder`."""

    folder = HERE
    harness_module = "harness"

    def __init__(self):
        sys.path.insert(0, str(self.folder))
        self.harness = importlib.import_module(self.harness_module)


class WineBackend(Adapter):
    prefix = "e2e"
    setup_name = "Wine/Xvfb setup"
    default_jobs = 5
    tools = ("wine", "wineserver", "wineboot", "Xvfb", "xdotool", "import")

    def add_options(self, parser):
        parser.add_argument("--saver", default=str(self.harness.DEFAULT_SAVER), help="korvix.scr to test")
        parser.add_argument("--helpers", default=str(self.harness.DEFAULT_HELPERS), help="folder of probe.exe etc.")
        parser.add_argument("--packages", default=str(self.harness.DEFAULT_PACKAGES),
                            help="folder of the release packages (cpack's output)")

    def needed_files(self, options, tests):
        return [Path(options.saver)] + [Path(options.helpers) / helper for helper in self.harness.HELPERS]

    def needed_tools(self, tests):
        # A desk of several monitors runs on a nested Xephyr.
        return list(self.tools) + (["Xephyr"] if any(t.e2e_monitors for t in tests) else [])

    def worker(self, name, options):
        return self.harness.Worker(name, options.saver, options.helpers, options.artifacts, options.packages)

    def session(self, worker, test_name):
        return self.harness.Session(worker, test_name)


class X11Backend(Adapter):
    prefix = "e2e-native"
    folder = HERE / "native"
    harness_module = "harness_native"
    setup_name = "Xvfb setup"
    default_jobs = 4
    tools = ("Xvfb", "xdotool", "import")
    helpers = ("x11_probe", "x11_host")
    worker_class, session_class = "NativeWorker", "NativeSession"

    def add_options(self, parser):
        parser.add_argument("--program", default=str(self.harness.DEFAULT_PROGRAM), help="the korvix to test")
        parser.add_argument("--helpers", default=str(self.harness.DEFAULT_HELPERS), help="folder of x11_probe etc.")

    def needed_files(self, options, tests):
        return [Path(options.program)] + [Path(options.helpers) / helper for helper in self.helpers]

    def worker(self, name, options):
        worker_class = getattr(self.harness, self.worker_class)
        return worker_class(name, options.program, options.helpers, options.artifacts)

    def session(self, worker, test_name):
        return getattr(self.harness, self.session_class)(worker, test_name)


class WaylandBackend(X11Backend):
    prefix = "e2e-wayland"
    folder = HERE / "wayland"
    harness_module = "harness_wayland"
    setup_name = "sway setup"
    default_jobs = 3
    tools = ("sway", "swaymsg", "grim", "wtype", "swayidle", "setpriv", "kwin_wayland", "weston",
             "dbus-run-session", "Xvfb", "xdotool")
    helpers = ("virtual_pointer", "test_compositor")
    worker_class, session_class = "WaylandWorker", "WaylandSession"


class WebBackend(Adapter):
    prefix = "e2e-web"
    folder = HERE / "web"
    harness_module = "harness_web"
    setup_name = "Chromium setup"
    default_jobs = 2

    def add_options(self, parser):
        parser.add_argument("--page", default=str(self.harness.DEFAULT_PAGE), help="the korvix.html to test")

    def needed_files(self, options, tests):
        return [Path(options.page)]

    def needed_tools(self, tests):
        return [self.harness.BROWSER, "convert"]

    def worker(self, name, options):
        return self.harness.WebWorker(name, options.page, options.artifacts)

    def session(self, worker, test_name):
        return self.harness.WebSession(worker, test_name)


BACKENDS = {"wine": WineBackend, "x11": X11Backend, "wayland": WaylandBackend, "web": WebBackend}


def main(arguments):
    chooser = argparse.ArgumentParser(add_help=False)
    chooser.add_argument("--backend", choices=BACKENDS, default="wine")
    name = chooser.parse_known_args(arguments)[0].backend
    backend = BACKENDS[name]()
    backend.description = __doc__
    return runner.main(backend, backend.folder, arguments,
                       lambda parser: parser.add_argument("--backend", choices=BACKENDS, default="wine",
                                                          help="whose tests to run (default wine)"))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
