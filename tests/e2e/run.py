#!/usr/bin/env python3
"""Runs the end-to-end tests of korvix.scr under Wine, each lane with its own
Xvfb display and Wine prefix.  The runner (runner.py) prints a line per test
and closes with "e2e: N passed, N failed, N skipped".
"""

from __future__ import annotations

import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import harness  # noqa: E402
import runner  # noqa: E402


class WineBackend(runner.Backend):
    prefix = "e2e"
    description = __doc__
    setup_name = "Wine/Xvfb setup"
    default_jobs = 5
    tools = ("wine", "wineserver", "wineboot", "Xvfb", "xdotool", "import")

    def add_options(self, parser):
        parser.add_argument("--saver", default=str(harness.DEFAULT_SAVER), help="korvix.scr to test")
        parser.add_argument("--helpers", default=str(harness.DEFAULT_HELPERS), help="folder of probe.exe etc.")
        parser.add_argument("--packages", default=str(harness.DEFAULT_PACKAGES),
                            help="folder of the release packages (cpack's output)")

    def needed_files(self, options, tests):
        return [Path(options.saver)] + [Path(options.helpers) / helper for helper in harness.HELPERS]

    def needed_tools(self, tests):
        # A desk of several monitors runs on a nested Xephyr.
        return list(self.tools) + (["Xephyr"] if any(t.e2e_monitors for t in tests) else [])

    def worker(self, name, options):
        return harness.Worker(name, options.saver, options.helpers, options.artifacts, options.packages)

    def session(self, worker, test_name):
        return harness.Session(worker, test_name)


if __name__ == "__main__":
    sys.exit(runner.main(WineBackend(), HERE))
