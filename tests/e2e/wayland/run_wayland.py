#!/usr/bin/env python3
"""Runs the end-to-end tests of korvix on Wayland, each on a headless sway
of its own.

Prints one line per test (PASS name / FAIL name: reason / SKIP name: reason)
and a closing line "e2e-wayland: N passed, N failed, N skipped".  Exit
status 0 only when nothing failed.  Test groups are spread over parallel
workers.
"""

from __future__ import annotations

import argparse
import os
import shutil
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import harness_wayland  # noqa: E402
from harness_wayland import harness  # noqa: E402
import runner  # noqa: E402


def run_lane(index, tests, options, results):
    worker = harness_wayland.WaylandWorker(f"w{index}", options.program, options.helpers, options.artifacts)
    try:
        for test in tests:
            session = harness_wayland.WaylandSession(worker, test.__name__)
            reports, took = runner.run_test(test, session, options.verbose,
                                            prepare=lambda: worker.start_compositor(*test.e2e_screen))
            runner.record(results, reports, took, index, options.verbose)
    finally:
        worker.teardown()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", default=str(harness_wayland.DEFAULT_PROGRAM), help="the korvix to test")
    parser.add_argument("--helpers", default=str(harness_wayland.DEFAULT_HELPERS), help="folder of virtual_pointer and test_compositor")
    parser.add_argument("--artifacts", default=str(harness.REPO / "build" / "e2e-wayland-artifacts"),
                        help="where screenshots of failed tests go")
    parser.add_argument("-k", dest="pattern", default="", help="run tests whose name contains one of these (a,b)")
    parser.add_argument("-j", "--jobs", type=int, default=min(3, max(1, (os.cpu_count() or 2) - 1)))
    parser.add_argument("-v", "--verbose", action="store_true")
    options = parser.parse_args()

    tests = runner.load_tests(HERE, options.pattern)
    missing = [p for p in (Path(options.program), Path(options.helpers) / "virtual_pointer",
                           Path(options.helpers) / "test_compositor") if not p.exists()]
    missing += [Path(tool) for tool in ("sway", "swaymsg", "grim", "wtype", "swayidle") if not shutil.which(tool)]
    if missing:
        return runner.fail_all(tests, f"missing {', '.join(str(m) for m in missing)}", "e2e-wayland")
    return runner.run_lanes(tests, options.jobs, lambda i, lane, results: run_lane(i, lane, options, results),
                            "e2e-wayland", options.verbose)


if __name__ == "__main__":
    sys.exit(main())
