#!/usr/bin/env python3
"""Runs the end-to-end tests of the native korvix, each lane with its own Xvfb
display.  The runner (runner.py) prints a line per test and closes with
"e2e-native: N passed, N failed, N skipped".
"""

from __future__ import annotations

import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import harness_native  # noqa: E402
import runner  # noqa: E402


class NativeBackend(runner.Backend):
    prefix = "e2e-native"
    description = __doc__
    setup_name = "Xvfb setup"
    default_jobs = 4
    tools = ("Xvfb", "xdotool", "import")

    def add_options(self, parser):
        parser.add_argument("--program", default=str(harness_native.DEFAULT_PROGRAM), help="the korvix to test")
        parser.add_argument("--helpers", default=str(harness_native.DEFAULT_HELPERS),
                            help="folder of x11_probe etc.")

    def needed_files(self, options, tests):
        return [Path(options.program), Path(options.helpers) / "x11_probe", Path(options.helpers) / "x11_host"]

    def worker(self, name, options):
        return harness_native.NativeWorker(name, options.program, options.helpers, options.artifacts)

    def session(self, worker, test_name):
        return harness_native.NativeSession(worker, test_name)


if __name__ == "__main__":
    sys.exit(runner.main(NativeBackend(), HERE))
