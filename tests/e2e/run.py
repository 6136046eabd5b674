#!/usr/bin/env python3
"""Runs the end-to-end tests of korvix.scr under Wine.

Prints one line per test (PASS name / FAIL name: reason / SKIP name: reason)
and a closing line "e2e: N passed, N failed, N skipped".  Exit status 0 only
when nothing failed.  Test groups (one per test module by default) are spread
over parallel workers, each with its own Xvfb display and Wine prefix.
"""

from __future__ import annotations

import argparse
import os
import shutil
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import harness  # noqa: E402
import runner  # noqa: E402


def run_lane(index, tests, options, results):
    worker = harness.Worker(f"w{index}", options.saver, options.helpers, options.artifacts, options.packages)
    try:
        worker.setup()
    except Exception as error:  # a lane that cannot start fails all its tests
        for test in tests:
            results.append(("FAIL", test.__name__, f"Wine/Xvfb setup failed: {error}", 0.0))
            runner.say(f"FAIL {test.__name__}: Wine/Xvfb setup failed: {error}")
        worker.teardown()
        return
    try:
        # Tests of one screen size together, so the display restarts rarely.
        for test in sorted(tests, key=lambda t: (t.e2e_monitors, t.e2e_screen)):
            worker.use_screen(*test.e2e_screen, test.e2e_monitors)

            def prepare(test=test):
                fonts_differ = worker.fonts_mapped != test.e2e_fonts_mapped
                if fonts_differ or (test.e2e_fresh_prefix and worker.prefix_used):
                    worker.renew_prefix(test.e2e_fonts_mapped)
                worker.prefix_used = True

            session = harness.Session(worker, test.__name__)
            reports, took = runner.run_test(test, session, options.verbose, prepare)
            runner.record(results, reports, took, index, options.verbose)
    finally:
        worker.teardown()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--saver", default=str(harness.DEFAULT_SAVER), help="korvix.scr to test")
    parser.add_argument("--helpers", default=str(harness.DEFAULT_HELPERS), help="folder of probe.exe etc.")
    parser.add_argument("--packages", default=str(harness.DEFAULT_PACKAGES),
                        help="folder of the release packages (cpack's output)")
    parser.add_argument("--artifacts", default=str(harness.REPO / "build" / "e2e-artifacts"),
                        help="where screenshots of failed tests go")
    parser.add_argument("-k", dest="pattern", default="", help="run tests whose name contains one of these (a,b)")
    parser.add_argument("-j", "--jobs", type=int, default=min(5, max(1, (os.cpu_count() or 2) - 1)))
    parser.add_argument("-v", "--verbose", action="store_true")
    options = parser.parse_args()

    tests = runner.load_tests(HERE, options.pattern)
    missing = [p for p in [Path(options.saver)] + [Path(options.helpers) / h for h in harness.HELPERS]
               if not p.exists()]
    tools = ["wine", "wineserver", "wineboot", "Xvfb", "xdotool", "import"]
    if any(t.e2e_monitors for t in tests):
        tools.append("Xephyr")
    missing += [Path(tool) for tool in tools if not shutil.which(tool)]
    if missing:
        return runner.fail_all(tests, f"missing {', '.join(str(m) for m in missing)}", "e2e")
    return runner.run_lanes(tests, options.jobs, lambda i, lane, results: run_lane(i, lane, options, results),
                            "e2e", options.verbose)


if __name__ == "__main__":
    sys.exit(main())
