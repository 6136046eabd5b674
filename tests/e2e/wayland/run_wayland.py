#!/usr/bin/env python3
"""Runs the end-to-end tests of korvix on Wayland, each on a headless sway
of its own (or on test_compositor, for what sway cannot do).

Prints one line per test (PASS name / FAIL name: reason / SKIP name: reason)
and a closing line "e2e-wayland: N passed, N failed, N skipped".  Exit
status 0 only when nothing failed.  Test groups are spread over parallel
workers.
"""

from __future__ import annotations

import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import harness_wayland  # noqa: E402
import runner  # noqa: E402


class WaylandBackend(runner.Backend):
    prefix = "e2e-wayland"
    description = __doc__
    setup_name = "sway setup"
    default_jobs = 3
    tools = ("sway", "swaymsg", "grim", "wtype", "swayidle", "setpriv", "kwin_wayland", "weston",
             "dbus-run-session", "Xvfb", "xdotool")

    def add_options(self, parser):
        parser.add_argument("--program", default=str(harness_wayland.DEFAULT_PROGRAM), help="the korvix to test")
        parser.add_argument("--helpers", default=str(harness_wayland.DEFAULT_HELPERS),
                            help="folder of virtual_pointer and test_compositor")

    def needed_files(self, options, tests):
        return [Path(options.program), Path(options.helpers) / "virtual_pointer",
                Path(options.helpers) / "test_compositor"]

    def worker(self, name, options):
        return harness_wayland.WaylandWorker(name, options.program, options.helpers, options.artifacts)

    def session(self, worker, test_name):
        return harness_wayland.WaylandSession(worker, test_name)


if __name__ == "__main__":
    sys.exit(runner.main(WaylandBackend(), HERE))
