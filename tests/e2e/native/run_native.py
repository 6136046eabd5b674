#!/usr/bin/env python3
"""Runs the end-to-end tests of the native korvix on virtual X displays.

Prints one line per test (PASS name / FAIL name: reason / SKIP name: reason)
and a closing line "e2e-native: N passed, N failed, N skipped".  Exit status
0 only when nothing failed.  Test groups (one per test module by default)
are spread over parallel workers, each with its own Xvfb display.
"""

from __future__ import annotations

import argparse
import os
import shutil
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))

import harness_native  # noqa: E402
from harness_native import harness  # noqa: E402
import runner  # noqa: E402


def run_lane(index, tests, options, results):
    worker = harness_native.NativeWorker(f"w{index}", options.program, options.helpers, options.artifacts)
    try:
        worker.setup()
        for test in sorted(tests, key=lambda t: (t.e2e_monitors, t.e2e_screen)):
            worker.use_screen(*test.e2e_screen, test.e2e_monitors, getattr(test, "e2e_randr", False))
            session = harness_native.NativeSession(worker, test.__name__)
            reports, took = runner.run_test(test, session, options.verbose)
            runner.record(results, reports, took, index, options.verbose)
    except Exception as error:  # a lane that cannot start fails what it has left
        done = {r[1] for r in results}
        for test in tests:
            if test.__name__ not in done:
                results.append(("FAIL", test.__name__, f"Xvfb setup failed: {error}", 0.0))
                runner.say(f"FAIL {test.__name__}: Xvfb setup failed: {error}")
    finally:
        worker.teardown()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--program", default=str(harness_native.DEFAULT_PROGRAM), help="the korvix to test")
    parser.add_argument("--helpers", default=str(harness_native.DEFAULT_HELPERS), help="folder of x11_probe etc.")
    parser.add_argument("--artifacts", default=str(harness.REPO / "build" / "e2e-native-artifacts"),
                        help="where screenshots of failed tests go")
    parser.add_argument("-k", dest="pattern", default="", help="run tests whose name contains one of these (a,b)")
    parser.add_argument("-j", "--jobs", type=int, default=min(4, max(1, (os.cpu_count() or 2) - 1)))
    parser.add_argument("-v", "--verbose", action="store_true")
    options = parser.parse_args()

    tests = runner.load_tests(HERE, options.pattern)
    missing = [p for p in (Path(options.program), Path(options.helpers) / "x11_probe",
                           Path(options.helpers) / "x11_host") if not p.exists()]
    missing += [Path(tool) for tool in ("Xvfb", "xdotool", "import") if not shutil.which(tool)]
    if missing:
        return runner.fail_all(tests, f"missing {', '.join(str(m) for m in missing)}", "e2e-native")
    return runner.run_lanes(tests, options.jobs, lambda i, lane, results: run_lane(i, lane, options, results),
                            "e2e-native", options.verbose)


if __name__ == "__main__":
    sys.exit(main())
